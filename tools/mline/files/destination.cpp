/*
 * Carries a run's text through an output_sink to standard output or an atomic_file, and words each
 * failure as a run_failure. The order is opening_failure, writes through sink(), then finish,
 * without which text still buffered is not written.
 */
#include "tools/mline/files/destination.hpp"

#include <cstring>
#include <unistd.h>

namespace mline {

destination::destination(const std::string& path) {
    int fd = STDOUT_FILENO;
    if (path.empty() || path == "-") {
        name_ = "standard output";
    } else {
        name_ = path;
        file_ = std::make_unique<atomic_file>(path);
        fd = file_->fd();
    }
    sink_ = std::make_unique<output_sink>(fd);
}

run_failure destination::cannot_write(const std::string& why) const {
    return {"cannot write " + name_ + ": " + why, 1};
}

std::optional<run_failure> destination::opening_failure() const {
    if (file_ && file_->fd() < 0) return cannot_write(file_->error());
    return std::nullopt;
}

std::optional<run_failure> destination::write_failure() const {
    if (sink_->errno_value() != 0) return cannot_write(std::strerror(sink_->errno_value()));
    return std::nullopt;
}

std::optional<run_failure> destination::finish() {
    // The steps stop at the first failure, so a file whose text did not all reach the descriptor
    // is not committed over the old one.
    if (auto f = opening_failure()) return f;
    if (!sink_->flush()) return write_failure();
    if (file_ && !file_->commit()) return cannot_write(file_->error());
    return std::nullopt;
}

} // namespace mline
