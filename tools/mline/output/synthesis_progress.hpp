// The progress of one field-solver synthesis on a terminal: after each solve it foresees the
// whole search from the time taken so far (a search takes about five solves, at most 12), and
// once that is more than a second it shows a progress bar of solves (progress_bar: only when
// standard error is a terminal). The bar is cleared when the object ends, before the row is
// written.
#pragma once

#include <chrono>
#include <memory>

#include "tools/mline/output/progress_bar.hpp"

namespace mline {

class synthesis_progress {
  public:
    synthesis_progress();
    void solved(); // one more solve done

  private:
    std::chrono::steady_clock::time_point start_;
    int solves_ = 0;
    std::unique_ptr<progress_bar> bar_;
};

} // namespace mline
