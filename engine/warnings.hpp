// The warnings of a run, as values: each kind (and each model's range) at most once per run,
// and one for each failed row, told to the front end's `say` (the command line writes them
// on standard error) or recorded in order to be replayed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lines/line_family.hpp"

namespace mline {

// A warning as made on a worker thread, replayed in order on the writing one.
struct recorded_warning {
    std::string key; // empty: a failed row
    std::string text;
};

class run_warnings {
  public:
    // Says nothing: the warnings are only counted.
    run_warnings() = default;
    // Tells each warning's text to say.
    explicit run_warnings(std::function<void(const std::string&)> say) : say_(std::move(say)) {}
    // Records the warnings in order instead of saying them.
    explicit run_warnings(std::vector<recorded_warning>* record) : record_(record) {}

    // Warns once under the key with the text.
    void once(const std::string& key, const std::string& text);
    // Warns about each model's range that the point lies outside, once per model and range.
    void notes(const std::vector<lines::range_note>& notes);
    // A row without values: the first few are named, the rest counted.
    void row_failed(const std::string& text);
    void replay(const recorded_warning& w);
    // After the last row: how many more rows failed than were named.
    void finish();
    std::size_t failed_rows() const { return failed_; }

    // Keys of the warnings that are not about a model's range.
    static constexpr const char* loss_without_thickness = "loss without thickness";

  private:
    void say(const std::string& text) const;
    std::vector<std::string> said_;
    std::function<void(const std::string&)> say_;
    std::vector<recorded_warning>* record_ = nullptr;
    std::size_t failed_ = 0;
};

// The text of a range note's warning.
std::string range_warning(const lines::range_note& n);

} // namespace mline
