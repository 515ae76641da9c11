#include "tools/mline/output/progress_bar.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace mline {

progress_bar::progress_bar(std::size_t total, const char* unit)
    : total_(total), unit_(unit), shown_(total > 1 && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

progress_bar::~progress_bar() {
    if (!shown_) return;
    // Blank the line and return to its start.
    const std::string blank = "\r" + std::string(79, ' ') + "\r";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, blank.data(), blank.size());
}

void progress_bar::advance() {
    if (!shown_) return; // nothing counted where nothing is drawn: the threads share no line
    const std::size_t done = ++done_;
    const int percent = static_cast<int>(100 * done / total_);
    int last = drawn_percent_.load();
    while (percent > last)
        if (drawn_percent_.compare_exchange_weak(last, percent)) {
            draw(done);
            return;
        }
}

void progress_bar::foresee(double seconds) {
    if (!shown_) return;
    // The first caller draws the estimate; any other returns.
    bool expected = false;
    if (!once_.compare_exchange_strong(expected, true)) return;
    foreseen_seconds_ = seconds;
    foreseen_.store(true);
    if (drawn_percent_.load() < 1) draw(done_.load());
}

namespace {

// The time left: "~12 s left".
std::string left_text(double left) {
    char text[32];
    if (left < 120)
        std::snprintf(text, sizeof text, ", ~%.0f s left", left);
    else if (left < 7200)
        std::snprintf(text, sizeof text, ", ~%.0f min left", left / 60);
    else
        std::snprintf(text, sizeof text, ", ~%.0f h left", left / 3600);
    return text;
}

// The time left, foreseen from the time the steps done have taken, or before the first
// percent from the estimate of the whole run.
std::string time_left(std::chrono::duration<double> spent, std::size_t done, std::size_t total,
                      const double* foreseen) {
    if (done >= total) return "";
    if (foreseen && 100 * done < total) return left_text(std::max(0.0, *foreseen - spent.count()));
    if (done == 0) return "";
    return left_text(spent.count() * static_cast<double>(total - done) / done);
}

} // namespace

void progress_bar::draw(std::size_t done) {
    constexpr int width = 30;
    const int filled = static_cast<int>(width * done / total_);
    char line[160];
    const int n = std::snprintf(line, sizeof line, "\rmline: [%s%s] %zu/%zu %s%s",
                                std::string(static_cast<std::size_t>(filled), '#').c_str(),
                                std::string(static_cast<std::size_t>(width - filled), ' ').c_str(),
                                done, total_, unit_,
                                time_left(std::chrono::steady_clock::now() - start_, done, total_,
                                          foreseen_.load() ? &foreseen_seconds_ : nullptr)
                                    .c_str());
    // One write per redraw, so that lines from several threads do not interleave.
    if (n > 0) [[maybe_unused]]
        const ssize_t w = write(STDERR_FILENO, line, static_cast<std::size_t>(n));
}

} // namespace mline
