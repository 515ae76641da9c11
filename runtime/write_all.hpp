// Whole writes on a descriptor: the one place that finishes a partial write with further
// requests and retries a request that a signal interrupted. Allocates nothing, so the fault
// handler and the console-event thread can use it.
#pragma once

#include <cstddef>

// Writes size bytes to fd. False when the descriptor refuses the bytes.
bool vex_write_all(int fd, const char* data, std::size_t size);
