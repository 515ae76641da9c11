#include "runtime/fpenv.hpp"
#include "runtime/test_control.hpp"

#include <cfenv>

#include "runtime/machine.hpp"

namespace {

// The operands of the classic faulty-divider case: a flawed divider gets the quotient
// wrong in the fifth significant digit, a correct one leaves no residue at all.
double check_dividend = 4195835.0;
double check_divisor = 3145727.0;

} // namespace

void vex_clear_fp_flags() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void vex_set_fp_environment() {
    std::fesetround(FE_TONEAREST);
    vex_machine_mask_fp_traps();
}

double vex_fdiv_residue(double dividend, double divisor) {
    // volatile: the compiler would otherwise fold the whole check to a constant 0 and test
    // its own arithmetic instead of the processor's.
    volatile double n = dividend;
    volatile double d = divisor;
    volatile double quotient = n / d;
    volatile double product = quotient * d;
    volatile double residue = n - product;
    return residue;
}

double vex_fdiv_check_residue() {
    return vex_fdiv_residue(check_dividend, check_divisor);
}

void vex_set_fdiv_operands_for_test(double dividend, double divisor) {
    check_dividend = dividend;
    check_divisor = divisor;
}
