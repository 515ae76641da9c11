// Where a run's text goes: standard output, or a file (atomic_file) written whole when the
// run has finished. Every failure to write is the one message "cannot write NAME: why".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/mline/commands/commands.hpp"
#include "tools/mline/files/atomic_file.hpp"
#include "tools/mline/files/output_sink.hpp"

namespace mline {

class destination {
  public:
    // "" and "-" are standard output.
    explicit destination(const std::string& path);
    // Why the destination cannot be written, found when it is opened.
    std::optional<run_failure> opening_failure() const;
    output_sink& sink() { return *sink_; }
    // The first write that failed, if any; nothing more is written after it.
    std::optional<run_failure> write_failure() const;
    // Writes what is buffered and, for a file, puts it in place.
    std::optional<run_failure> finish();

  private:
    run_failure cannot_write(const std::string& why) const;
    std::string name_;
    std::unique_ptr<atomic_file> file_;
    std::unique_ptr<output_sink> sink_;
};

} // namespace mline
