// Elementary functions with the argument and result checks of the run-time. Every
// irregular case goes to vex_math_error; only an underflow comes back.
#pragma once

enum vex_math_kind : int {
    VEX_MATH_DOMAIN = 1,
    VEX_MATH_SING = 2,
    VEX_MATH_OVERFLOW = 3,
    VEX_MATH_UNDERFLOW = 4,
};

struct vex_math_exception {
    int kind;
    const char* name;
    double arg; // the argument of the one-argument function named
    double result;
};

double vex_sqrt(double x);
double vex_log(double x);
double vex_exp(double x);

// Returns only for VEX_MATH_UNDERFLOW; every other kind is a fatal report (status 3).
void vex_math_error(vex_math_exception& record);
