// The boolean rule for the run-time's environment switches (vex_env_true in diags.hpp reads
// the variable and applies it).
#pragma once

// True for a value beginning with t, T, y or Y, or made of decimal digits only with a
// non-zero value (of any length); false for nullptr, empty and everything else.
bool vex_env_value_true(const char* value);
