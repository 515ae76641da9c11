// The striplines: per-point time of the analysis with both losses (centred, offset, coupled),
// the preparation of a cross-section (what each step of a synthesis pays; the offset strip
// solves its conformal mapping there), and the coupled four-port with its mixed-mode form per
// frequency.
#include <benchmark/benchmark.h>

#include "lines/section.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/stripline.hpp"

namespace {

lines::line_section copper_stripline(double h_above_m) {
    lines::line_section s;
    s.type = lines::line_type::stripline;
    s.er = 3.66;
    s.tand = 0.004;
    s.h_m = 0.25e-3;
    s.h_above_m = h_above_m;
    s.w_m = 0.2e-3;
    s.t_m = 18e-6;
    s.rho_ohm_m = 1.72e-8;
    s.roughness_rms_m = 0.4e-6;
    return s;
}

lines::line_section copper_pair() {
    lines::line_section s = copper_stripline(0.25e-3);
    s.type = lines::line_type::coupled_stripline;
    s.w_m = 0.12e-3;
    s.s_m = 0.15e-3;
    return s;
}

// 1000 points from 10 MHz to 20 GHz; the items are frequency points.
void sweep(benchmark::State& state, const lines::line_solver& solver) {
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const lines::line_result r = solver.at(1e7 + i * 2e7);
            sum += r.modes[0].z0_ohm + r.modes[r.mode_count - 1].alpha_c_np_per_m +
                   r.modes[0].alpha_d_np_per_m + r.rlgc.r_ohm_per_m.m12;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void stripline_centred(benchmark::State& state) {
    sweep(state, *lines::make_stripline_solver(copper_stripline(0.25e-3), {}));
}
BENCHMARK(stripline_centred);

void stripline_offset(benchmark::State& state) {
    sweep(state, *lines::make_stripline_solver(copper_stripline(0.4e-3), {}));
}
BENCHMARK(stripline_offset);

void coupled_stripline(benchmark::State& state) {
    sweep(state, *lines::make_coupled_stripline_solver(copper_pair(), {}));
}
BENCHMARK(coupled_stripline);

void prepare(benchmark::State& state, const lines::line_section& s) {
    for (auto _ : state) {
        auto solver = s.type == lines::line_type::coupled_stripline
                          ? lines::make_coupled_stripline_solver(s, {})
                          : lines::make_stripline_solver(s, {});
        benchmark::DoNotOptimize(solver);
    }
}
void prepare_stripline_centred(benchmark::State& state) {
    prepare(state, copper_stripline(0.25e-3));
}
BENCHMARK(prepare_stripline_centred);
void prepare_stripline_offset(benchmark::State& state) {
    prepare(state, copper_stripline(0.4e-3));
}
BENCHMARK(prepare_stripline_offset);
void prepare_coupled_stripline(benchmark::State& state) {
    prepare(state, copper_pair());
}
BENCHMARK(prepare_coupled_stripline);

// Per frequency: the pair's result, its four-port from the modes, and the mixed-mode form.
void four_port_per_frequency(benchmark::State& state) {
    const auto solver = lines::make_coupled_stripline_solver(copper_pair(), {});
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const double f = 1e7 + i * 2e7;
            const lines::line_result r = solver->at(f);
            const lines::four_port s = lines::coupled_section_sparams(
                lines::mode_at(r.modes[0], f), lines::mode_at(r.modes[1], f), 0.05, 50);
            const lines::four_port mm = lines::mixed_mode_sparams(s);
            sum += s[0][2].real() + mm[0][1].imag();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(four_port_per_frequency);

} // namespace
