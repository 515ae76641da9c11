// Reads one integer item and then one real item from arbitrary bytes, once for each way the
// console input unit can take them from a regular file: one byte per request, blocks with
// read-ahead (a VEX_READ file), and blocks with the offset moved back (standard input).
// Besides what the sanitizers catch, the three must agree on every value and report, and
// the offset left by block reads with seek-back must be the one that one-byte reads leave.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/list_read.hpp"
#include "console/test_control.hpp"
#include "console/units.hpp"
#include "runtime/exit_door.hpp"

namespace {

struct exit_called {
    int status;
};
[[noreturn]] void throw_exit(int status) {
    throw exit_called{status};
}

struct outcome {
    int status[2];
    std::int32_t integer;
    std::uint32_t real_bits;
    off_t offset;
};

template <class T>
int run(void (*statement)(T&), T& item) {
    try {
        statement(item);
        return 0;
    } catch (const exit_called& e) {
        return e.status;
    }
}

outcome read_both(int fd, bool block_reads, bool seek_back) {
    ::lseek(fd, 0, SEEK_SET);
    vex_reconnect_console_input_for_test(fd, block_reads, seek_back);
    outcome o{};
    std::int32_t integer = 17;
    float real = 17.5f;
    o.status[0] = run(vex_list_read_integer, integer);
    o.status[1] = run(vex_list_read_real, real);
    o.integer = integer;
    std::memcpy(&o.real_bits, &real, sizeof real);
    o.offset = ::lseek(fd, 0, SEEK_CUR);
    if (vex_console_input().busy()) std::abort(); // every statement releases the unit
    return o;
}

bool same_results(const outcome& a, const outcome& b) {
    return a.status[0] == b.status[0] && a.status[1] == b.status[1] && a.integer == b.integer &&
           a.real_bits == b.real_bits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Reports are composed in full but not displayed: the fuzzer's output stays readable.
    ::setenv("VEX_DISABLE_DIAGNOSTIC_DISPLAY", "1", 1);
    ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
    vex_set_exit_door(throw_exit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("reply", 0);
    if (::ftruncate(fd, 0) != 0) std::abort();
    if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    const outcome bytes = read_both(fd, false, false);
    const outcome blocks = read_both(fd, true, false);
    const outcome seek = read_both(fd, true, true);
    if (!same_results(bytes, blocks) || !same_results(bytes, seek)) std::abort();
    if (seek.offset != bytes.offset) std::abort();
    return 0;
}
