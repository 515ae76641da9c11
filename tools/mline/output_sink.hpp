// Buffered writing to a file descriptor; the first failure is kept and ends the writing.
#pragma once

#include <string>
#include <string_view>

namespace mline {

class output_sink {
  public:
    explicit output_sink(int fd) : fd_(fd) {}
    output_sink(const output_sink&) = delete;
    output_sink& operator=(const output_sink&) = delete;

    // The buffer to append to; call flush_if_full after each record.
    std::string& buffer() { return buf_; }
    void flush_if_full() {
        if (buf_.size() >= 1 << 16) flush();
    }
    // Writes what is buffered; false once any write has failed (errno_value says why).
    bool flush();
    int errno_value() const { return errno_; }

  private:
    int fd_;
    std::string buf_;
    int errno_ = 0;
};

} // namespace mline
