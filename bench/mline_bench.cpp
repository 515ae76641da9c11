// The line tool's speed: analysis with Kirschning-Jansen dispersion and both losses over a
// million frequency points, the same run written as CSV by the analyze command, the CSV
// formatting alone on one thread, and width synthesis over 100 000 targets.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include "lines/microstrip/line_analysis.hpp"
#include "lines/microstrip/microstrip_solver.hpp"
#include "lines/microstrip/synthesis.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace {

// Times the microstrip tool layer by layer: the line models alone, the analyze command with its
// CSV output, the CSV row writer alone, and the width synthesis. The first two use the same
// geometry, materials and frequency grid, so their difference shows what the command adds to the
// models. Output goes through a sink on /dev/null, which leaves the formatting and the write calls
// in the time but no disk. Each benchmark also reports seconds per point or per solve, so runs of
// different sizes can be compared.
constexpr std::size_t points = 1'000'000;

const lines::line_geometry geometry{4.413, 1.55e-3, 3e-3, 35e-6};
const lines::line_materials materials{0.0182, 1.72e-8, 0.15e-6};

std::vector<double> frequencies() {
    std::vector<double> f(points);
    // Even steps of about 39.9 kHz from 0.1 GHz to 40 GHz, both ends included. The 1.0 makes the
    // division floating-point; in integers the quotient would be 0 for every i but the last.
    for (std::size_t i = 0; i < points; ++i)
        f[i] = 1e8 + (40e9 - 1e8) * (i / (points - 1.0));
    return f;
}

// The models alone: every value the tool prints for a point, kept from being optimised away.
void BM_AnalysisKjBothLosses(benchmark::State& state) {
    const std::vector<double> f = frequencies();
    for (auto _ : state) {
        // Prepared once per iteration inside the timed loop, so its cost is spread over a million
        // points.
        const lines::prepared_line line(geometry, materials,
                                        lines::dispersion_model::kirschning_jansen);
        double sum = 0;
        for (double fi : f) {
            const lines::line_values v = line.at(fi);
            sum += v.at_f.z0_ohm + v.at_f.eeff + v.alpha_c_np_per_m + v.alpha_d_np_per_m +
                   v.wavelength_m + v.delay_s_per_m + v.rlgc.r_ohm_per_m + v.rlgc.l_h_per_m +
                   v.rlgc.g_s_per_m + v.rlgc.c_f_per_m;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
    // The invariant rate multiplies the value by the iterations and divides by the time, and
    // kInvert turns that into seconds per point: 10 iterations in 2 s give 5e6 points per second,
    // shown as 2e-7 s.
    state.counters["s_per_point"] = benchmark::Counter(
        static_cast<double>(points),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalysisKjBothLosses)->Unit(benchmark::kMillisecond);

// The whole analyze command over the same points as CSV, written to /dev/null.
void BM_AnalysisKjBothLossesCsv(benchmark::State& state) {
    mline::run_inputs in;
    // Gives every input one zero value first, so that those not set below still hold a value.
    for (std::size_t i = 0; i < mline::input_count; ++i)
        in.values[i] = {0};
    auto set = [&](mline::input_id i, double v) { in.values[static_cast<std::size_t>(i)] = {v}; };
    set(mline::input_id::er, geometry.er);
    set(mline::input_id::h, geometry.h_m);
    set(mline::input_id::w, geometry.w_m);
    set(mline::input_id::t, geometry.t_m);
    set(mline::input_id::tand, materials.tand);
    set(mline::input_id::rho, materials.rho_ohm_m);
    set(mline::input_id::rough, materials.roughness_rms_m);
    set(mline::input_id::len, 0.1);
    // The only input with more than one value, which makes the run a frequency sweep.
    in.values[static_cast<std::size_t>(mline::input_id::f)] = frequencies();
    // Lists all inputs in the numeric order of their ids. The cast relies on the ids running from
    // 0 to input_count - 1 without gaps.
    for (std::size_t i = 0; i < mline::input_count; ++i)
        in.order.push_back(static_cast<mline::input_id>(i));
    mline::run_settings settings;
    settings.format = mline::output_format::csv;
    const int fd = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        mline::output_sink sink(fd);
        mline::run_warnings warn;
        benchmark::DoNotOptimize(mline::run_analyze(in, settings, sink, warn, nullptr));
        // Flushed inside the loop so that the output still held in the sink is written within the
        // measured time, while fd is open.
        sink.flush();
    }
    ::close(fd);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
    state.counters["s_per_point"] = benchmark::Counter(
        static_cast<double>(points),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The command spreads long runs over several threads, and the default CPU time covers the main
// thread only, so wall-clock time is used.
BENCHMARK(BM_AnalysisKjBothLossesCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// CSV formatting alone on one thread: rows computed beforehand, written with the tool's
// row writer to /dev/null. The analyze command spreads this over several threads for long
// runs (the benchmark above).
void BM_CsvFormattingOneThread(benchmark::State& state) {
    const std::vector<double> f = frequencies();
    lines::line_section section;
    section.er = geometry.er;
    section.h_m = geometry.h_m;
    section.w_m = geometry.w_m;
    section.t_m = geometry.t_m;
    section.tand = materials.tand;
    section.rho_ohm_m = materials.rho_ohm_m;
    section.roughness_rms_m = materials.roughness_rms_m;
    const auto solver = lines::make_microstrip_solver(section, {});
    // 65536 prepared rows stand in for the million, which limits the memory while still varying
    // the numbers to be formatted.
    std::vector<mline::row> rows(1 << 16);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        mline::row& r = rows[i];
        r.section = section;
        // The integer quotient 1000000 / 65536 is 15, so every 15th frequency is taken. The last
        // index is 65535 * 15 = 983025, inside the grid, at about 39.3 GHz.
        r.f_hz = f[i * (points / rows.size())];
        r.len_m = 0.1;
        r.result = solver->at(r.f_hz);
        mline::fill_propagation(r);
    }
    mline::run_settings settings;
    // The settings stay at their defaults here because the CSV format is passed straight to the
    // row writer.
    const mline::run_columns columns = mline::columns_of_run(mline::run_inputs{}, settings, false);
    const int fd = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        mline::output_sink sink(fd);
        mline::row_writer writer(mline::output_format::csv, columns, sink);
        // Goes round the prepared rows a little over 15 times, so the count matches the million
        // points used by the counter below.
        for (std::size_t i = 0; i < points; ++i)
            writer.row(rows[i % rows.size()]);
        sink.flush();
    }
    ::close(fd);
    state.counters["s_per_point"] = benchmark::Counter(
        static_cast<double>(points),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CsvFormattingOneThread)->Unit(benchmark::kMillisecond);

// Width synthesis at 2.4 GHz with Kirschning-Jansen dispersion, targets 20 to 150 ohm.
void BM_SynthesisPerSolve(benchmark::State& state) {
    constexpr std::size_t targets = 100'000;
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < targets; ++i) {
            // The first target is 20 ohm and the last, at i = 99999, exactly 150 ohm, in steps of
            // about 0.0013 ohm.
            const double z0 = 20 + 130 * (i / (targets - 1.0));
            const auto s = lines::synthesize_width_m(
                {4.4, 1.6e-3, 35e-6, 2.4e9, lines::dispersion_model::kirschning_jansen, z0});
            // Adding up the widths makes every solve contribute to the value kept by
            // DoNotOptimize.
            sum += s.w_m;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * targets));
    state.counters["s_per_solve"] = benchmark::Counter(
        static_cast<double>(targets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SynthesisPerSolve)->Unit(benchmark::kMillisecond);

} // namespace
