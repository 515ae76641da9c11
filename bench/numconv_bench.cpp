// Conversion of a million varied numeric tokens to single precision: vex_text_to_single
// against the C library's strtof on NUL-terminated copies of the same tokens.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/numconv.hpp"

namespace {

// One buffer holding every token followed by a NUL, and where each token starts.
struct token_set {
    std::string text;
    std::vector<std::size_t> start;
    std::vector<std::size_t> length;
};

// Replies of the kind the dialog reads: 1 to 20 significant digits, with or without a
// point, a sign now and then, and an exponent in about a quarter of them; all in a form
// that strtof reads the same way.
const token_set& sample() {
    static const token_set tokens = [] {
        std::mt19937 gen(2024u);
        std::uniform_int_distribution<int> digit(0, 9);
        std::uniform_int_distribution<int> count(1, 20);
        std::uniform_int_distribution<int> exponent(-40, 38);
        token_set t;
        for (int i = 0; i < 1000000; ++i) {
            std::string s;
            if (gen() % 8 == 0) s += '-';
            const int n = gen() % 4 == 0 ? count(gen) : 1 + static_cast<int>(gen() % 6);
            const int point = static_cast<int>(gen() % static_cast<unsigned>(n + 1));
            for (int d = 0; d < n; ++d) {
                if (d == point) s += '.';
                s += static_cast<char>('0' + digit(gen));
            }
            if (gen() % 4 == 0) {
                const int e = exponent(gen);
                s += 'e' + std::to_string(e - point);
            }
            t.start.push_back(t.text.size());
            t.length.push_back(s.size());
            t.text += s;
            t.text += '\0';
        }
        return t;
    }();
    return tokens;
}

void BM_vex_text_to_single(benchmark::State& state) {
    const token_set& t = sample();
    for (auto _ : state) {
        for (std::size_t i = 0; i < t.start.size(); ++i) {
            const vex_single_result r = vex_text_to_single(t.text.data() + t.start[i], t.length[i]);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.start.size()));
}
BENCHMARK(BM_vex_text_to_single)->Unit(benchmark::kMillisecond);

void BM_strtof(benchmark::State& state) {
    const token_set& t = sample();
    for (auto _ : state) {
        for (std::size_t i = 0; i < t.start.size(); ++i) {
            const float v = std::strtof(t.text.data() + t.start[i], nullptr);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.start.size()));
}
BENCHMARK(BM_strtof)->Unit(benchmark::kMillisecond);

} // namespace
