// A child process kept from getting more memory: its address space limited to what it maps
// now and a little more, so that the next large allocation fails.
#pragma once

#include <cstddef>

// Why such a limit cannot show a failed allocation in this build, or nullptr when it can.
const char* address_limit_unavailable();

// Limits the address space to what the process maps now plus headroom bytes. False when the
// size or the limit cannot be had.
bool limit_address_space(std::size_t headroom);
