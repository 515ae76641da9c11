// The elementary functions the dialog gives the closed forms: the run-time's checked ones,
// which end the run with the math report on an argument outside a function's domain.
#pragma once

#include "runtime/mathfn.hpp"

struct run_time_math {
    double sqrt(double x) { return vex_sqrt(x); }
    double log(double x) { return vex_log(x); }
    double exp(double x) { return vex_exp(x); }
};
