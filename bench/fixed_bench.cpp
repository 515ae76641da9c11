// F10.3 editing of a million varied single-precision values: vex_edit_fixed against the C
// library's "%10.3f" on the same values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "classic/fixed_field.hpp"

namespace {

// Magnitudes spread evenly over the decades from 1e-4 to 1e7 (most fit the field, some
// overflow it), both signs, and a few zeros, infinities and NaNs.
const std::vector<float>& sample() {
    static const std::vector<float> values = [] {
        std::mt19937 gen(12345u);
        std::uniform_real_distribution<double> decade(-4.0, 7.0);
        std::vector<float> v(1000000);
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto x = static_cast<float>(std::pow(10.0, decade(gen)));
            if (gen() & 1) x = -x;
            switch (i % 1000) {
            case 0:
                x = 0.0f;
                break;
            case 1:
                x = INFINITY;
                break;
            case 2:
                x = NAN;
                break;
            default:
                break;
            }
            v[i] = x;
        }
        return v;
    }();
    return values;
}

void BM_vex_edit_fixed_F10_3(benchmark::State& state) {
    const auto& values = sample();
    char field[10];
    for (auto _ : state) {
        for (float x : values) {
            classic::edit_fixed(x, 10, 3, field);
            benchmark::DoNotOptimize(field);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_vex_edit_fixed_F10_3)->Unit(benchmark::kMillisecond);

void BM_snprintf_10_3f(benchmark::State& state) {
    const auto& values = sample();
    char field[64];
    for (auto _ : state) {
        for (float x : values) {
            std::snprintf(field, sizeof field, "%10.3f", static_cast<double>(x));
            benchmark::DoNotOptimize(field);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_snprintf_10_3f)->Unit(benchmark::kMillisecond);

} // namespace
