// A progress bar on standard error for runs whose points take long (field-solver sweeps):
// drawn only when standard error is a terminal, so that nothing reaches a file or a pipe.
// From the time the steps done have taken it foresees the time left, and shows it; before
// the first percent of them is done, from an estimate given up front (foresee).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace mline {

class progress_bar {
  public:
    // Shows nothing unless standard error is a terminal and the run has several steps; unit
    // names them ("points", "solves").
    explicit progress_bar(std::size_t total, const char* unit = "points");
    ~progress_bar(); // clears the bar's line
    progress_bar(const progress_bar&) = delete;
    progress_bar& operator=(const progress_bar&) = delete;

    // One more point done; thread-safe. Redraws at most once per percent.
    void advance();
    // The time the whole run will take, foreseen before its first percent is done (from its
    // first solve); thread-safe. The first call draws the bar with the time left at once;
    // later calls change nothing.
    void foresee(double seconds);

  private:
    void draw(std::size_t done);
    std::size_t total_;
    const char* unit_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<std::size_t> done_{0};
    std::atomic<int> drawn_percent_{-1};
    std::atomic<bool> once_{false}, foreseen_{false};
    double foreseen_seconds_ = 0; // written once, before foreseen_ is set
};

} // namespace mline
