// Placeholder elementary functions, replaced by the checked ones.
#include "runtime/mathfn.hpp"

#include <cmath>

#include "runtime/diags.hpp"

double vex_sqrt(double x) {
    return std::sqrt(x);
}
double vex_log(double x) {
    return std::log(x);
}
double vex_exp(double x) {
    return std::exp(x);
}
void vex_math_error(vex_math_exception&) {}
