// The end-of-run pause on standard input and output.
#pragma once

#include <cstdint>

// Shows the prompt and runs every non-empty answer as a command until an empty answer
// (or the end of the input).
void vex_pause(const char* text, std::int32_t length);
