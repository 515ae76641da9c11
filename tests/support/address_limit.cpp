#include "support/address_limit.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "support/run_program.hpp"

const char* address_limit_unavailable() {
#if defined(__SANITIZE_ADDRESS__)
    return "AddressSanitizer needs more address space than the limit leaves";
#elif defined(__SANITIZE_THREAD__)
    return "ThreadSanitizer's allocator ends the process when memory runs out";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "AddressSanitizer needs more address space than the limit leaves";
#elif __has_feature(thread_sanitizer)
    return "ThreadSanitizer's allocator ends the process when memory runs out";
#endif
#endif
    if (under_emulator())
        return "the emulator applies no address-space limit to the program it runs";
    return nullptr;
}

bool limit_address_space(std::size_t headroom) {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return false;
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
    const rlimit rl{limit, limit};
    return ::setrlimit(RLIMIT_AS, &rl) == 0;
}
