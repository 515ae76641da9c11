// The floating-point environment of a run: round to nearest, every exception masked (IEEE
// default results, never a trap), subnormals neither flushed nor treated as zero.
#pragma once

// Clears the pending exception status flags.
void vex_clear_fp_flags();

// Puts the environment in place explicitly rather than trusting what the process inherited.
void vex_set_fp_environment();

// What the divide check computes: dividend - (dividend / divisor) * divisor, every step
// rounded to double and kept out of the compiler's reach. 0 on a correct divider.
double vex_fdiv_residue(double dividend, double divisor);

// The residue for the operands the divide check uses: 4195835 and 3145727, unless a test
// has put in operands of its own to make the check fail (runtime/test_control.hpp).
double vex_fdiv_check_residue();
