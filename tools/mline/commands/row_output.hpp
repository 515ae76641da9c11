// The command line's end of the row engine: each block of rows formatted by a row writer of
// its own into memory (or, on one thread, straight into the output), the blocks written in
// order to the output and drawn into the plot; each row made is told to row_done (the
// progress bar of a field-solver run).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/row_stream.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/row_writer.hpp"
#include "tools/mline/plots/plot_collector.hpp"

namespace mline {

class row_output : public row_consumer {
  public:
    // plotting: the rows go to collect as well. row_done, when not empty, is called on any
    // thread after each row is made, before it is written.
    row_output(output_format format, const run_columns& columns, output_sink& sink,
               plot_collector& collect, bool plotting, std::function<void()> row_done = {});
    std::unique_ptr<row_block> begin_block(std::size_t first, std::size_t last,
                                           bool direct) override;
    bool end_block(row_block& b) override;
    void row_done() override;

  private:
    output_format format_;
    const run_columns& columns_;
    output_sink& sink_;
    row_writer writer_;
    plot_collector& collect_;
    bool plotting_;
    std::function<void()> row_done_;
};

} // namespace mline
