#include "engine/inputs/nearest_name.hpp"

#include <algorithm>
#include <vector>

namespace mline {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string lower_case(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> nearest_name(std::string_view word,
                                        std::span<const std::string> candidates) {
    const std::string w = lower_case(word);
    const double limit = std::max<std::size_t>(1, w.size() / 3);
    std::optional<std::string> best;
    double best_score = limit + 1;
    for (const std::string& c : candidates) {
        const std::string lc = lower_case(c);
        double score = static_cast<double>(edit_distance(w, lc));
        // A word that begins a longer name ("--diel" for "--dielectric") is nearly it; a
        // name that begins the word ("--width" for "--w") is close, the longer name closer.
        if (w.size() >= 3 && lc.compare(0, w.size(), w) == 0) score = std::min(score, 1.0);
        if (lc.size() >= 3 && w.compare(0, lc.size(), lc) == 0)
            score = std::min(score, 2 - static_cast<double>(lc.size()) / 1000);
        if (score < best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view word, std::span<const std::string> candidates) {
    const auto n = nearest_name(word, candidates);
    return n ? " (did you mean " + *n + "?)" : "";
}

} // namespace mline
