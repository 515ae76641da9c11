// Buffered writing to a file descriptor; the first failure is kept and ends the writing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_sink.hpp"

namespace mline {

class output_sink final : public text_sink {
  public:
    explicit output_sink(int fd) : fd_(fd), buf_(capacity) {}
    // Collects the output in memory instead.
    explicit output_sink(std::string& memory) : fd_(-1), buf_(capacity), memory_(&memory) {}
    output_sink(const output_sink&) = delete;
    output_sink& operator=(const output_sink&) = delete;

    void append(std::string_view text) override;
    void append(char c) { *room(1) = c, ++used_; }
    // At least n (at most 256) free bytes at the end of the buffer; fill some of them and
    // hand the end of what was written to advance.
    char* room(std::size_t n) {
        if (capacity - used_ < n) flush();
        return buf_.data() + used_;
    }
    void advance(const char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }

    // Writes what is buffered; false once any write has failed (errno_value says why).
    bool flush();
    int errno_value() const { return errno_; }
    bool failed() const override { return errno_ != 0; }

  private:
    static constexpr std::size_t capacity = 1 << 16;
    bool write_all(const char* data, std::size_t size);
    int fd_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    std::string* memory_ = nullptr;
    int errno_ = 0;
};

} // namespace mline
