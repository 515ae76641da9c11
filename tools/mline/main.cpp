// mline: the scriptable line tool.
#include <cstdio>
#include <exception>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/mline/cli/cli.hpp"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A field solve makes and frees dense matrices of megabytes. Left to the allocator's
    // defaults, each is mapped and unmapped again (and the heap trimmed after it), and with
    // several threads solving at once the kernel's page mapping took longer than the solves:
    // blocks up to 32 MiB (the largest a thread's heap serves) come from the heap, which
    // keeps up to 512 MiB free for the next solve.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
    // An exception that reaches here unwinds the run first, so that its temporary file goes.
    try {
        return mline::run_command_line(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("mline: not enough memory for this run\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mline: %s\n", e.what());
    }
    return 1;
}
