// Where a file's text goes as it is made: the front end's output (a file, standard output)
// or memory. Once failed() (a write did not succeed), the maker stops.
#pragma once

#include <string>
#include <string_view>

namespace mline {

class text_sink {
  public:
    virtual ~text_sink() = default;
    virtual void append(std::string_view text) = 0;
    virtual bool failed() const = 0;
};

// The text kept in memory.
class memory_text final : public text_sink {
  public:
    explicit memory_text(std::string& text) : text_(text) {}
    void append(std::string_view text) override { text_ += text; }
    bool failed() const override { return false; }

  private:
    std::string& text_;
};

} // namespace mline
