#include "engine/warnings.hpp"

#include <algorithm>

namespace mline {

namespace {

// Failed rows named one by one before they are only counted.
constexpr std::size_t named_failures = 20;

} // namespace

std::string range_warning(const lines::range_note& n) {
    std::string text = "the " + n.model + " model is outside its stated range (" + n.range + ")";
    if (!n.at.empty()) text += " at " + n.at;
    text += ": ";
    text += n.effect.empty() ? "the values are less accurate" : n.effect;
    return text;
}

void run_warnings::say(const std::string& text) const {
    if (say_) say_(text);
}

void run_warnings::once(const std::string& key, const std::string& text) {
    if (std::find(said_.begin(), said_.end(), key) != said_.end()) return;
    said_.push_back(key);
    if (record_)
        record_->push_back({key, text});
    else
        say(text);
}

void run_warnings::notes(const std::vector<lines::range_note>& notes) {
    // A note's key is its model and range: a note said before (on every row of a sweep
    // outside the range) is found without making its key.
    const auto said = [&](const lines::range_note& n) {
        const std::size_t m = n.model.size();
        return std::any_of(said_.begin(), said_.end(), [&](const std::string& k) {
            return k.size() == m + 1 + n.range.size() && k.compare(0, m, n.model) == 0 &&
                   k[m] == '\n' && k.compare(m + 1, std::string::npos, n.range) == 0;
        });
    };
    for (const lines::range_note& n : notes)
        if (!said(n)) once(n.model + '\n' + n.range, range_warning(n));
}

void run_warnings::row_failed(const std::string& text) {
    if (record_) {
        record_->push_back({"", text});
        return;
    }
    if (++failed_ <= named_failures) say(text);
}

void run_warnings::replay(const recorded_warning& w) {
    if (w.key.empty())
        row_failed(w.text);
    else
        once(w.key, w.text);
}

void run_warnings::finish() {
    if (failed_ > named_failures)
        say(std::to_string(failed_ - named_failures) + " more rows failed");
}

} // namespace mline
