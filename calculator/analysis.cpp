// Placeholder, replaced by the analysis formulas.
#include "calculator/analysis.hpp"

void analyze_microstrip(const float&, const float&, const float&, float& eeff_out, float& zc_out) {
    eeff_out = 0;
    zc_out = 0;
}
