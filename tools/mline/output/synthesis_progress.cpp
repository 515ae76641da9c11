/*
 * Holds back the progress bar until the average solve so far, taken five times, passes one second.
 */
#include "tools/mline/output/synthesis_progress.hpp"

namespace mline {

namespace {

constexpr int typical_solves = 5;
constexpr int most_solves = 12;

} // namespace

synthesis_progress::synthesis_progress() : start_(std::chrono::steady_clock::now()) {}

void synthesis_progress::solved() {
    ++solves_;
    if (!bar_) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
        // Two solves in 0.5 s foresee 1.25 s, so the bar is made.
        if (spent.count() * typical_solves / solves_ <= 1.0 || solves_ >= most_solves) return;
        bar_ = std::make_unique<progress_bar>(most_solves, "solves");
        // Catches up on the solves counted before the bar existed.
        for (int i = 1; i < solves_; ++i)
            bar_->advance();
    }
    bar_->advance();
}

} // namespace mline
