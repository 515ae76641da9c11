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

namespace {

// A name as it is compared: lower case, without ASCII punctuation ("FR-4" is "fr4").
std::string compared_form(std::string_view s) {
    std::string out;
    for (char c : lower_case(s)) {
        const auto u = static_cast<unsigned char>(c);
        const bool punctuation = u < 0x80 && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9');
        if (!punctuation) out += c;
    }
    return out;
}

// How near name is to word as written; lower is nearer.
double score_of(const std::string& w, const std::string& c) {
    double score = static_cast<double>(edit_distance(w, c));
    // A word that begins a longer name ("--diel" for "--dielectric") is nearly it, the
    // shorter name nearer; a name that begins the word ("--width" for "--w") is close, the
    // longer name closer.
    if (w.size() >= 3 && c.compare(0, w.size(), w) == 0)
        score = std::min(score, 1 + static_cast<double>(c.size()) / 1e6);
    if (c.size() >= 3 && w.compare(0, c.size(), c) == 0)
        score = std::min(score, 2 - static_cast<double>(c.size()) / 1000);
    return score;
}

// How near a candidate is to the word, in lower case and with the punctuation removed as
// well ("fr408" begins "FR-4"); lower is nearer.
double closeness(std::string_view word, std::string_view candidate) {
    const std::string lw = lower_case(word);
    const std::string lc = lower_case(candidate);
    // A key's name without its unit ("z0" for "z0_ohm"): the shorter such key the nearer.
    if (!lw.empty() && lc.size() > lw.size() && lc.compare(0, lw.size(), lw) == 0 &&
        lc[lw.size()] == '_')
        return 1 + static_cast<double>(lc.size()) / 1e6;
    return std::min(score_of(lw, lc), score_of(compared_form(word), compared_form(candidate)));
}

} // namespace

std::optional<std::string> nearest_name(std::string_view word,
                                        std::span<const std::string> candidates) {
    const double limit = std::max<std::size_t>(1, lower_case(word).size() / 3);
    std::optional<std::string> best;
    double best_score = limit + 1;
    for (const std::string& c : candidates) {
        const double score = closeness(word, c);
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

std::string unknown_key_text(std::string_view key, std::span<const std::string> keys) {
    std::string list;
    for (std::size_t i = 0; i < keys.size(); ++i)
        list += (i ? i + 1 == keys.size() ? " and " : ", " : "") + keys[i];
    return "unknown key '" + std::string(key) + "'; the keys are " + list + did_you_mean(key, keys);
}

} // namespace mline
