// Elementary functions with the run-time's argument and result checks.
#include "runtime/mathfn.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include "runtime/ending.hpp"
#include "runtime/signal_safe_format.hpp"

namespace {

constexpr double quiet_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct kind_entry {
    int kind;
    const char* word;
    int message;
};

// The report of each fatal kind; UNDERFLOW has none and is accepted.
constexpr kind_entry kinds[] = {
    {VEX_MATH_DOMAIN, "DOMAIN", 6201},
    {VEX_MATH_SING, "SING", 6202},
    {VEX_MATH_OVERFLOW, "OVERFLOW", 6203},
};

double irregular(int kind, const char* name, double x, double result) {
    vex_math_exception record{kind, name, x, result};
    vex_math_error(record);
    return record.result;
}

} // namespace

double vex_sqrt(double x) {
    if (std::isnan(x) || x < 0.0) return irregular(VEX_MATH_DOMAIN, "sqrt", x, quiet_nan);
    return std::sqrt(x); // sqrt(-0) is -0, sqrt(+inf) is +inf
}

double vex_log(double x) {
    if (std::isnan(x)) return irregular(VEX_MATH_DOMAIN, "log", x, quiet_nan);
    if (x == 0.0) return irregular(VEX_MATH_SING, "log", x, -infinity);
    if (x < 0.0) return irregular(VEX_MATH_DOMAIN, "log", x, quiet_nan);
    return std::log(x); // log(+inf) is +inf; subnormal arguments are ordinary ones
}

double vex_exp(double x) {
    if (std::isnan(x)) return irregular(VEX_MATH_DOMAIN, "exp", x, quiet_nan);
    if (std::isinf(x)) return x > 0.0 ? infinity : 0.0;
    if (x == 0.0) return 1.0;
    double result = std::exp(x);
    if (std::isinf(result)) return irregular(VEX_MATH_OVERFLOW, "exp", x, infinity);
    if (result < DBL_MIN) return irregular(VEX_MATH_UNDERFLOW, "exp", x, result);
    return result;
}

void vex_math_error(vex_math_exception& record) {
    if (record.kind == VEX_MATH_UNDERFLOW) return;
    for (const kind_entry& entry : kinds) {
        if (entry.kind != record.kind) continue;
        char text[64];
        vex_format(text, sizeof text, "%s: %s error", record.name, entry.word);
        vex_fatal_math(entry.message, text);
    }
    // A record no elementary function builds: a broken caller, not a math error.
    vex_fatal_internal_check("mathfn.cpp", __LINE__);
}
