// The row loop stops at the first failed write, on one thread and on several; the default
// thread count follows the processors the process may run on.
#include "tools/mline/commands/row_loop.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/mline/commands/thread_count.hpp"

namespace {

// A frequency sweep of a microstrip: rows of about 300 bytes of CSV.
mline::run_inputs frequency_sweep(std::size_t points) {
    mline::run_inputs in;
    for (std::size_t i = 0; i < mline::input_count; ++i)
        in.values[i] = {mline::traits_of(static_cast<mline::input_id>(i)).fallback};
    auto set = [&](mline::input_id i, double v) { in.values[static_cast<std::size_t>(i)] = {v}; };
    set(mline::input_id::er, 4.4);
    set(mline::input_id::h, 1.6e-3);
    set(mline::input_id::h_above, 1.6e-3);
    set(mline::input_id::w, 3e-3);
    std::vector<double>& f = in.values[static_cast<std::size_t>(mline::input_id::f)];
    f.clear();
    for (std::size_t i = 0; i < points; ++i)
        f.push_back(1e8 + 1e3 * static_cast<double>(i));
    for (std::size_t i = 0; i < mline::input_count; ++i)
        in.order.push_back(static_cast<mline::input_id>(i));
    return in;
}

} // namespace

// Into /dev/full: the first flush fails, and only the rows in flight by then are made, not
// the run's hundreds of thousands.
TEST(RowLoop, StopsAtTheFirstFailedWrite) {
    constexpr std::size_t total = 50 * mline::rows_per_block;
    const mline::run_inputs in = frequency_sweep(total);
    for (unsigned threads : {1u, 4u}) {
        mline::run_settings s;
        s.format = mline::output_format::csv;
        s.threads = threads;
        const mline::run_columns columns = mline::columns_of_run(in, s, false);
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        mline::output_sink sink(fd);
        mline::row_writer out(s.format, columns, sink);
        mline::run_warnings warn;
        mline::plot_collector collect(nullptr, in, columns.records, s, "Analysis");
        std::atomic<std::size_t> made{0};
        auto make_row = [&](const mline::input_point& p, mline::solver_cache& cache,
                            mline::run_warnings& w) {
            ++made;
            return mline::analyze_row(s, p, cache, w);
        };
        out.header();
        mline::write_all_rows(in, s, columns, out, sink, warn, collect, false, make_row);
        ::close(fd);
        EXPECT_TRUE(sink.failed());
        // One thread: the rows of one 64 KiB buffer. Several: the blocks begun before the
        // first one was written, at most two per thread and the one written.
        const std::size_t bound = threads == 1 ? 1000 : (2 * threads + 1) * mline::rows_per_block;
        EXPECT_LT(made.load(), bound) << threads << " threads";
    }
}

// Confined to one processor (taskset -c 0), the process uses one thread.
TEST(ThreadCount, FollowsTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&all));
    EXPECT_EQ(mline::default_thread_count(), std::min(allowed, 8u));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(2);
        ::_exit(mline::default_thread_count() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
