// How many threads a long run uses.
#pragma once

namespace mline {

// The processors this process may run on (its affinity mask, so that taskset and cgroup
// limits are honoured), at most 8: the rows are written in order by one thread, which more
// workers than that only keep waiting.
unsigned default_thread_count();

// The most --threads accepts.
inline constexpr unsigned max_thread_count = 256;

} // namespace mline
