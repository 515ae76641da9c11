// The boolean rule for the run-time's environment switches.
#pragma once

// True for a value beginning with t, T, y or Y, or made of decimal digits only with a
// non-zero value (of any length); false for nullptr, empty and everything else.
bool vex_env_value_true(const char* value);

// The boolean rule for environment switches: set, and beginning with t/T/y/Y, or all
// decimal digits with a non-zero value.
bool vex_env_true(const char* name);
