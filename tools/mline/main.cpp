// mline: the scriptable line tool.
#include <cstdio>
#include <exception>
#include <new>

#include "tools/mline/cli/cli.hpp"

int main(int argc, char** argv) {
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
