// Frequency points per second of the closed-form solvers of the line family, each prepared
// once for its cross-section and then swept: dispersion and both losses at every point.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "lines/coplanar/cpw.hpp"
#include "lines/microstrip/coupled_microstrip.hpp"
#include "lines/microstrip/microstrip_solver.hpp"

namespace {

lines::line_section copper_on_fr4(lines::line_type type) {
    lines::line_section s;
    s.type = type;
    s.er = 4.3;
    s.tand = 0.02;
    s.h_m = 0.2e-3;
    s.w_m = 0.15e-3;
    s.t_m = 35e-6;
    s.rho_ohm_m = 1.72e-8;
    s.roughness_rms_m = 0.5e-6;
    return s;
}

// A sweep of 1000 points from 10 MHz to 20 GHz; the items are frequency points.
void sweep(benchmark::State& state, const lines::line_solver& solver) {
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const lines::line_result r = solver.at(1e7 + i * 2e7);
            sum += r.modes[0].z0_ohm + r.modes[r.mode_count - 1].alpha_c_np_per_m;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void microstrip(benchmark::State& state) {
    sweep(state, *lines::make_microstrip_solver(copper_on_fr4(lines::line_type::microstrip), {}));
}
BENCHMARK(microstrip);

void microstrip_wheeler_loss(benchmark::State& state) {
    sweep(state,
          *lines::make_microstrip_solver(copper_on_fr4(lines::line_type::microstrip),
                                         {.conductor_loss = lines::conductor_loss_model::wheeler}));
}
BENCHMARK(microstrip_wheeler_loss);

void coupled_microstrip(benchmark::State& state) {
    lines::line_section s = copper_on_fr4(lines::line_type::coupled_microstrip);
    s.s_m = 0.2e-3;
    sweep(state, *lines::make_coupled_microstrip_solver(s, {}));
}
BENCHMARK(coupled_microstrip);

void cpw(benchmark::State& state) {
    lines::line_section s = copper_on_fr4(lines::line_type::cpw);
    s.g_m = 0.1e-3;
    sweep(state, *lines::make_cpw_solver(s, {}));
}
BENCHMARK(cpw);

void gcpw(benchmark::State& state) {
    lines::line_section s = copper_on_fr4(lines::line_type::gcpw);
    s.g_m = 0.1e-3;
    sweep(state, *lines::make_cpw_solver(s, {}));
}
BENCHMARK(gcpw);

// Preparing a coupled pair: what each step of a synthesis pays.
void coupled_microstrip_prepare(benchmark::State& state) {
    lines::line_section s = copper_on_fr4(lines::line_type::coupled_microstrip);
    s.s_m = 0.2e-3;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines::make_coupled_microstrip_solver(s, {}));
}
BENCHMARK(coupled_microstrip_prepare);

} // namespace
