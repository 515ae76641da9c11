/*
 * Turns blocks of computed rows into output text and plot points. begin_block picks between two
 * kinds of block: a direct one shares the writer, sink and collector of the row_output, while a
 * memory one formats into its own string and touches none of them. end_block is where a memory
 * block reaches the shared sink, so blocks have to be ended one at a time and in row order.
 */
#include "tools/mline/commands/row_output.hpp"

#include <string>
#include <utility>
#include <vector>

namespace mline {

namespace {

// On the calling thread alone: each row written as it comes, until a write fails.
class direct_block : public row_block {
  public:
    direct_block(row_writer& writer, output_sink& sink, plot_collector& collect)
        : writer_(writer), sink_(sink), collect_(collect) {}
    std::optional<std::string> unwritable(const row& r) const override {
        return writer_.unwritable(r);
    }
    bool take(const row& r, const input_point& p) override {
        writer_.row(r);
        collect_.add(r, p);
        return !sink_.failed();
    }

  private:
    row_writer& writer_;
    output_sink& sink_;
    plot_collector& collect_;
};

// On a worker: the rows' text in memory, and the rows themselves when they are drawn.
class memory_block : public row_block {
  public:
    memory_block(output_format format, const run_columns& columns, bool plotting)
        : memory_(text_), writer_(format, columns, memory_), plotting_(plotting) {}
    std::optional<std::string> unwritable(const row& r) const override {
        return writer_.unwritable(r);
    }
    bool take(const row& r, const input_point& p) override {
        writer_.row(r);
        if (plotting_) kept_.emplace_back(r, p);
        // Always true: nothing can fail here, and a failed write shows only when the block reaches
        // the real sink.
        return true;
    }
    // Writes the block; false once a write has failed.
    bool write_to(output_sink& sink, plot_collector& collect) {
        // Flushed before text_ is read, so that no row still held by the sink is left out.
        memory_.flush();
        sink.append(text_);
        for (const auto& [r, p] : kept_)
            collect.add(r, p);
        return !sink.failed();
    }

  private:
    // The order of these members matters: memory_ is built over text_, and writer_ over memory_.
    std::string text_;
    output_sink memory_;
    row_writer writer_;
    bool plotting_;
    std::vector<std::pair<row, input_point>> kept_;
};

} // namespace

row_output::row_output(output_format format, const run_columns& columns, output_sink& sink,
                       plot_collector& collect, bool plotting, std::function<void()> row_done)
    : format_(format), columns_(columns), sink_(sink), writer_(format, columns, sink),
      collect_(collect), plotting_(plotting), row_done_(std::move(row_done)) {}

std::unique_ptr<row_block> row_output::begin_block(std::size_t, std::size_t, bool direct) {
    if (direct) return std::make_unique<direct_block>(writer_, sink_, collect_);
    return std::make_unique<memory_block>(format_, columns_, plotting_);
}

bool row_output::end_block(row_block& b) {
    // A direct block has written its rows in take already, so for it only the state of the sink is
    // reported.
    if (auto* m = dynamic_cast<memory_block*>(&b)) return m->write_to(sink_, collect_);
    return !sink_.failed();
}

void row_output::row_done() {
    // Calling an empty std::function would throw, and the callback is optional.
    if (row_done_) row_done_();
}

} // namespace mline
