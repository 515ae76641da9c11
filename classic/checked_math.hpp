// Elementary functions for the closed forms that never end anything: an argument outside a
// function's domain, or an exponential that overflows, is recorded (the first one only) and
// the computation goes on with the value the dialog's run-time would have returned. The
// caller looks at fault() when the closed form is done. Results of regular arguments are
// those of the C library, bit for bit the dialog's.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

namespace classic {

struct math_fault {
    const char* function; // "sqrt", "log", "exp"
    const char* kind;     // "DOMAIN", "SING" (log of zero), "OVERFLOW"
    double argument;
};

class checked_math {
  public:
    double sqrt(double x) {
        if (std::isnan(x) || x < 0.0) return note({"sqrt", "DOMAIN", x}, quiet_nan);
        return std::sqrt(x);
    }
    double log(double x) {
        if (std::isnan(x) || x < 0.0) return note({"log", "DOMAIN", x}, quiet_nan);
        if (x == 0.0) return note({"log", "SING", x}, -infinity);
        return std::log(x);
    }
    double exp(double x) {
        if (std::isnan(x)) return note({"exp", "DOMAIN", x}, quiet_nan);
        if (std::isinf(x)) return x > 0.0 ? infinity : 0.0;
        if (x == 0.0) return 1.0;
        const double result = std::exp(x);
        if (std::isinf(result)) return note({"exp", "OVERFLOW", x}, infinity);
        return result; // an underflow is an ordinary result, as in the dialog
    }
    const std::optional<math_fault>& fault() const { return fault_; }

  private:
    static constexpr double quiet_nan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    double note(math_fault f, double result) {
        if (!fault_) fault_ = f;
        return result;
    }
    std::optional<math_fault> fault_;
};

} // namespace classic
