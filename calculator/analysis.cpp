// Line analysis with the run-time's elementary functions.
#include "calculator/analysis.hpp"

#include "calculator/run_time_math.hpp"
#include "classic/closed_forms.hpp"

void analyze_microstrip(const float& er, const float& h, const float& w, float& eeff_out,
                        float& zc_out) {
    run_time_math math;
    classic::analyze_microstrip(math, er, h, w, eeff_out, zc_out);
}
