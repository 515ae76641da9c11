// The row engine stops at the first failed write, on one thread and on several; a failed
// allocation fails its row, on any thread, and the rows are the same for any thread count;
// the default thread count follows the processors the process may run on.
#include "engine/row_stream.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lines/microstrip/microstrip_solver.hpp"
#include "tools/mline/commands/row_output.hpp"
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

// The command line's row output, counting the rows made.
class counted_output : public mline::row_output {
  public:
    using mline::row_output::row_output;
    void row_done() override { ++made; }
    std::atomic<std::size_t> made{0};
};

// The rows of a run as CSV, made on the threads given.
std::string csv_rows(const mline::run_inputs& in, const mline::run_settings& s, unsigned threads,
                     mline::run_warnings& warn) {
    const mline::run_columns columns = mline::columns_of_run(in, s, false);
    std::string text;
    {
        mline::output_sink sink(text);
        mline::plot_collector collect(nullptr, in, columns.records, s, "Analysis");
        mline::row_output out(s.format, columns, sink, collect, false);
        mline::stream_rows({in, s, mline::row_command::analyze, threads}, out, warn);
        sink.flush();
    }
    return text;
}

// A microstrip whose every allocation above 1 THz fails.
class starved_solver : public lines::line_solver {
  public:
    explicit starved_solver(std::unique_ptr<lines::line_solver> inner) : inner_(std::move(inner)) {}
    lines::line_result at(double f_hz) const override {
        if (f_hz > 1e12) throw std::bad_alloc();
        return inner_->at(f_hz);
    }
    std::vector<lines::range_note> out_of_range(double f_hz) const override {
        return inner_->out_of_range(f_hz);
    }

  private:
    std::unique_ptr<lines::line_solver> inner_;
};

std::unique_ptr<lines::line_solver> starved_microstrip(const lines::line_section& section,
                                                       const lines::model_options& options) {
    return std::make_unique<starved_solver>(lines::make_microstrip_solver(section, options));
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
        const mline::run_columns columns = mline::columns_of_run(in, s, false);
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        mline::output_sink sink(fd);
        mline::run_warnings warn;
        mline::plot_collector collect(nullptr, in, columns.records, s, "Analysis");
        counted_output out(s.format, columns, sink, collect, false);
        mline::row_writer(s.format, columns, sink).header();
        mline::stream_rows({in, s, mline::row_command::analyze, threads}, out, warn);
        ::close(fd);
        EXPECT_TRUE(sink.failed());
        // One thread: the rows of one 64 KiB buffer. Several: the blocks begun before the
        // first one was written, at most two per thread and the one written.
        const std::size_t bound = threads == 1 ? 1000 : (2 * threads + 1) * mline::rows_per_block;
        EXPECT_LT(out.made.load(), bound) << threads << " threads";
    }
}

// A failed allocation while a row is made, on the calling thread or on a worker, fails that
// row with the cause and the run goes on; the rows and warnings are those of one thread.
TEST(RowStream, AFailedAllocationFailsItsRowOnAnyThread) {
    mline::run_inputs in = frequency_sweep(4 * mline::rows_per_block);
    std::vector<double>& f = in.values[static_cast<std::size_t>(mline::input_id::f)];
    for (std::size_t i = 0; i < f.size(); i += 1000)
        f[i] = 2e12;
    mline::line_type_entry starved = mline::line_type_of(lines::line_type::microstrip);
    starved.closed = starved_microstrip;
    mline::run_settings s;
    s.line = &starved;
    s.format = mline::output_format::csv;
    std::vector<mline::recorded_warning> one_said, many_said;
    mline::run_warnings one_warn(&one_said), many_warn(&many_said);
    const std::string one = csv_rows(in, s, 1, one_warn);
    const std::string many = csv_rows(in, s, 4, many_warn);
    EXPECT_EQ(one, many);
    ASSERT_EQ(one_said.size(), many_said.size());
    for (std::size_t i = 0; i < one_said.size(); ++i)
        EXPECT_EQ(one_said[i].text, many_said[i].text) << i;
    const std::size_t starved_rows = (f.size() + 999) / 1000;
    std::vector<std::string> failures; // the warnings of failed rows (the others have a key)
    for (const mline::recorded_warning& w : one_said)
        if (w.key.empty()) failures.push_back(w.text);
    ASSERT_EQ(failures.size(), starved_rows);
    EXPECT_EQ(failures[1], "row 1001 has no values: not enough memory to compute this row");
    std::size_t failed = 0;
    for (std::size_t at = 0;
         (at = one.find(",not enough memory to compute this row\n", at)) != std::string::npos; ++at)
        ++failed;
    EXPECT_EQ(failed, starved_rows);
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
