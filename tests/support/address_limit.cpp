/*
 * Reads the mapped size from /proc and sets it, plus the headroom, as the address-space limit.
 */
#include "support/address_limit.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "support/run_program.hpp"

const char* address_limit_unavailable() {
    if (built_with_address_sanitizer())
        return "AddressSanitizer needs more address space than the limit leaves";
    if (built_with_thread_sanitizer())
        return "ThreadSanitizer's allocator ends the process when memory runs out";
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
    // An unopened or unparsed statm leaves pages at 0, and no limit is set.
    if (pages <= 0) return false;
    // statm counts pages: 1000 pages of 4096 bytes with a headroom of 1048576 give 5144576 bytes.
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
    const rlimit rl{limit, limit};
    return ::setrlimit(RLIMIT_AS, &rl) == 0;
}
