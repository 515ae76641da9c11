#include "tools/mline/commands/thread_count.hpp"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace mline {

unsigned default_thread_count() {
#ifdef MLINE_ONE_THREAD
    // A build that can start no thread (the web page's): every run is made on one.
    return 1;
#else
    unsigned n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
    if (n == 0) n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 8u);
#endif
}

} // namespace mline
