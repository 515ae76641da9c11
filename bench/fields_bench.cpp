// The field solver's speed: one core, the default accuracy (0.1 % on C and L), 1 GHz with
// both losses.
#include "fields/line_adapter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times complete field solves of planar line cross-sections, from a single microstrip to a width
// synthesis. Each benchmark builds its field_line_solver inside the timed loop, so a reported time
// covers preparing the cross-section as well as the calls to at(). The sections come from
// microstrip_section or are filled in place, and all solvers share the options of no_dispersion.
// Results go through DoNotOptimize so that the work can't be dropped, and most benchmarks report
// the number of unknowns beside the time.
lines::line_section microstrip_section(double w_m) {
    lines::line_section s;
    s.type = lines::line_type::microstrip;
    s.er = 4.5;
    s.tand = 0.02;
    s.h_m = 1.6e-3;
    s.w_m = w_m;
    s.t_m = 35e-6;
    s.rho_ohm_m = 1.72e-8;
    return s;
}

lines::model_options no_dispersion() {
    lines::model_options m;
    m.dispersion = lines::dispersion_model::none;
    return m;
}

void single_microstrip(benchmark::State& state) {
    for (auto _ : state) {
        const fields::field_line_solver s(fields::microstrip_geometry, microstrip_section(3e-3),
                                          no_dispersion(), {});
        benchmark::DoNotOptimize(s.at(1e9));
        state.counters["unknowns"] = s.solution().unknowns();
    }
}
BENCHMARK(single_microstrip)->Unit(benchmark::kMillisecond);

void differential_pair(benchmark::State& state) {
    // The pair keeps the permittivity, loss and 35 um thickness of the single line but shrinks the
    // rest, so the 0.15 mm gap is only about four times the strip thickness.
    lines::line_section s = microstrip_section(0.15e-3);
    s.type = lines::line_type::coupled_microstrip;
    s.h_m = 0.1e-3;
    s.s_m = 0.15e-3;
    for (auto _ : state) {
        const fields::field_line_solver f(fields::coupled_microstrip_geometry, s, no_dispersion(),
                                          {});
        benchmark::DoNotOptimize(f.at(1e9));
        state.counters["unknowns"] = f.solution().unknowns();
    }
}
BENCHMARK(differential_pair)->Unit(benchmark::kMillisecond);

// The three cross-sections whose whole runs bench/field_speed.sh times against another
// build, here in-process on one core: a masked pair, a grounded cpw, an offset stripline.
void issue_cases(benchmark::State& state) {
    lines::line_section s;
    s.t_m = 35e-6;
    s.rho_ohm_m = 1.72e-8;
    fields::field_options o;
    // Case 0 relies on this initial geometry. The other cases must replace g together with s.type,
    // since the two describe the same cross-section.
    const fields::line_geometry* g = &fields::coupled_microstrip_geometry;
    switch (state.range(0)) {
    case 0:
        s.type = lines::line_type::coupled_microstrip;
        s.er = 4.3;
        s.h_m = 0.2e-3;
        s.w_m = 0.15e-3;
        s.s_m = 0.2e-3;
        o.mask = fields::coating{20e-6, 0, {3.5, 0}};
        break;
    case 1:
        g = &fields::gcpw_geometry;
        s.type = lines::line_type::gcpw;
        s.er = 4.4;
        s.h_m = 0.2e-3;
        s.w_m = 0.3e-3;
        s.g_m = 0.2e-3;
        // Overrides the copper value set before the switch, so this case and the stripline run
        // with zero resistivity while the pair keeps its own.
        s.rho_ohm_m = 0;
        break;
    default:
        g = &fields::stripline_geometry;
        s.type = lines::line_type::stripline;
        s.er = 4;
        s.h_m = 0.2e-3;
        // The unequal heights, 0.2 mm and 0.4 mm, are what put the strip off centre.
        s.h_above_m = 0.4e-3;
        s.w_m = 0.15e-3;
        s.rho_ohm_m = 0;
        break;
    }
    for (auto _ : state) {
        const fields::field_line_solver f(*g, s, no_dispersion(), o);
        benchmark::DoNotOptimize(f.at(5e9));
        state.counters["unknowns"] = f.solution().unknowns();
    }
}
// The arguments 0, 1 and 2 select the switch branches, with 2 falling to default; a larger
// argument would time the stripline again.
BENCHMARK(issue_cases)->DenseRange(0, 2, 1)->Unit(benchmark::kMillisecond);

// One solve and 1000 frequencies from 10 MHz to 10 GHz.
void frequency_sweep_1000(benchmark::State& state) {
    for (auto _ : state) {
        const fields::field_line_solver s(fields::microstrip_geometry, microstrip_section(3e-3),
                                          no_dispersion(), {});
        double sum = 0;
        // The points are spaced evenly in the logarithm: i = 0 gives 10 MHz, i = 333 gives 100 MHz
        // and i = 999 gives exactly the 10 GHz end, which is why the divisor is 999.
        for (int i = 0; i < 1000; ++i)
            sum += s.at(1e7 * std::pow(1000.0, i / 999.0)).modes[0].z0_ohm;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(frequency_sweep_1000)->Unit(benchmark::kMillisecond);

// The width for 50 ohm at 1 GHz to 1e-6: secant steps on ln w from two starting widths.
void width_synthesis(benchmark::State& state) {
    int solves = 0;
    for (auto _ : state) {
        solves = 0;
        // Returns the impedance error against 50 ohm and counts the solve. Taking ln w as the
        // unknown keeps the width positive whatever step the secant takes.
        auto z_of = [&](double ln_w) {
            ++solves;
            return fields::field_line_solver(fields::microstrip_geometry,
                                             microstrip_section(std::exp(ln_w)), no_dispersion(),
                                             {})
                       .at(1e9)
                       .modes[0]
                       .z0_ohm -
                   50;
        };
        double x0 = std::log(2e-3), x1 = std::log(4e-3);
        double f0 = z_of(x0), f1 = z_of(x1);
        // The two starting solves count towards the limit of 20, leaving at most 18 steps. A
        // difference of 1e-6 in ln w is a relative change of 1e-6 in the width.
        while (std::fabs(x1 - x0) > 1e-6 && solves < 20) {
            // With errors of 12 and -8 ohm at 2 mm and 4 mm, for instance, the step is -0.4 ln 2
            // and the next width about 3.03 mm.
            const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
            x0 = x1;
            f0 = f1;
            x1 = x2;
            f1 = z_of(x1);
        }
        benchmark::DoNotOptimize(x1);
    }
    // The count is reset in each iteration, so this is the number of solves in one synthesis, not
    // the total.
    state.counters["solves"] = solves;
}
BENCHMARK(width_synthesis)->Unit(benchmark::kMillisecond);

// Time per solve against the number of unknowns: the single microstrip at tighter
// accuracies (the dense LU grows as n^3, the matrix fill as n^2).
void solve_by_accuracy(benchmark::State& state) {
    fields::field_options o;
    // Two argument steps make one decade: 4 asks for 1e-2, 6 for the default 1e-3 and 10 for 1e-5.
    o.solver.accuracy = std::pow(10.0, -static_cast<double>(state.range(0)) / 2);
    o.solver.max_unknowns = 8000;
    for (auto _ : state) {
        const fields::field_line_solver s(fields::microstrip_geometry, microstrip_section(3e-3),
                                          no_dispersion(), o);
        benchmark::DoNotOptimize(s.at(1e9));
        state.counters["unknowns"] = s.solution().unknowns();
        // Reported so that the error estimate can be set against the accuracy asked for.
        state.counters["estimate"] = s.solution().error_estimate();
    }
}
BENCHMARK(solve_by_accuracy)->DenseRange(4, 10, 1)->Unit(benchmark::kMillisecond);

} // namespace
