/*
 * Copies a TOML document into pure ASCII in a single pass, or stops at the first fault with its
 * line. A cursor moves over the input while the output grows beside it, and the main loop hands
 * each comment and each string to its own routine, since a character beyond ASCII is treated
 * differently in each. Both routines leave the cursor after what they consumed, and they report
 * trouble through a shared fault member that ends every loop. It is no TOML parser: malformed
 * ASCII text passes through for toml++ to report.
 */
#include "engine/inputs/toml_text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace mline {

namespace {

// The code point of the UTF-8 sequence at text[k], with its length; nothing when malformed.
std::optional<std::pair<std::uint32_t, std::size_t>> code_point(std::string_view text,
                                                                std::size_t k) {
    const auto b = static_cast<unsigned char>(text[k]);
    const std::size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || k + n > text.size()) return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t c = b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto x = static_cast<unsigned char>(text[k + i]);
        if ((x & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (x & 0x3F);
    }
    // Indexed by length, the smallest code point that needs it: E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong. Surrogates are refused too, as a TOML escape cannot name
    // them.
    const std::uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < lowest[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
    return std::make_pair(c, n);
}

std::string escape_of(std::uint32_t c) {
    static const char hex[] = "0123456789ABCDEF";
    const int digits = c > 0xFFFF ? 8 : 4;
    std::string e = digits == 8 ? "\\U" : "\\u";
    for (int d = digits - 1; d >= 0; --d)
        e += hex[(c >> (4 * d)) & 15];
    return e;
}

// Good for one run: the cursor is not reset and the output is moved out at the end.
class ascii_writer {
  public:
    explicit ascii_writer(std::string_view text) : text_(text) {}

    std::variant<std::string, toml_text_fault> run() {
        while (k_ < text_.size()) {
            const char c = text_[k_];
            if (c == '#') {
                comment();
            } else if (c == '"' || c == '\'') {
                string(c);
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                return toml_text_fault{line_, "a character beyond ASCII outside a string or a "
                                              "comment: TOML allows it only in those"};
            } else {
                take(c);
            }
            if (fault_) return *fault_;
        }
        return std::move(out_);
    }

  private:
    std::string_view text_;
    std::size_t k_ = 0;
    int line_ = 1;
    std::string out_;
    std::optional<toml_text_fault> fault_;

    // Newlines have to be copied through here, or line_ falls behind and later faults name the
    // wrong line.
    void take(char c) {
        if (c == '\n') ++line_;
        out_ += c;
        ++k_;
    }

    // A character beyond ASCII at k_: its escape (or '?' in a comment), or a fault.
    void beyond_ascii(bool comment) {
        const auto cp = code_point(text_, k_);
        if (!cp) {
            // k_ stays where it is on a fault, so the loops that call this must test fault_ to
            // end.
            fault_ = toml_text_fault{line_, "not UTF-8 text"};
            return;
        }
        out_ += comment ? std::string("?") : escape_of(cp->first);
        k_ += cp->second;
    }

    void comment() {
        while (k_ < text_.size() && text_[k_] != '\n' && !fault_) {
            if (static_cast<unsigned char>(text_[k_]) >= 0x80)
                beyond_ascii(true);
            else
                take(text_[k_]);
        }
    }

    // A string from its opening quote; an unclosed one is toml++'s to report.
    void string(char quote) {
        // An empty string "" is not taken for a triple quote, as its third character differs or is
        // absent.
        const bool multi = text_.compare(k_, 3, std::string(3, quote)) == 0;
        const std::string close = multi ? std::string(3, quote) : std::string(1, quote);
        const bool literal = quote == '\'';
        std::size_t end = k_ + close.size();
        bool wide = false;
        // A first pass finds the end before anything is written, because the opening quote depends
        // on whether the string holds a wide character. In a basic string a backslash hides the
        // next character, so \" does not close it. A single-line string also ends at a newline,
        // which leaves an unclosed one confined to its line.
        for (; end < text_.size(); ++end) {
            if (!literal && text_[end] == '\\') {
                ++end;
                continue;
            }
            if (text_.compare(end, close.size(), close) == 0 || (!multi && text_[end] == '\n'))
                break;
            wide = wide || static_cast<unsigned char>(text_[end]) >= 0x80;
        }
        end = std::min(end, text_.size()); // a backslash at the very end
        // A literal string of ASCII stays as it is; one beyond becomes a basic string.
        const bool rewrite = literal && wide;
        out_ += rewrite ? std::string(close.size(), '"') : close;
        for (k_ += close.size(); k_ < end && !fault_;) {
            const char c = text_[k_];
            if (static_cast<unsigned char>(c) >= 0x80) {
                beyond_ascii(false);
            } else if (rewrite && (c == '\\' || c == '"')) {
                out_ += '\\';
                take(c);
            } else if (!literal && c == '\\' && k_ + 1 < end) {
                if (static_cast<unsigned char>(text_[k_ + 1]) >= 0x80) {
                    fault_ = toml_text_fault{line_, "a backslash before a character beyond "
                                                    "ASCII: no escape of TOML"};
                    return;
                }
                // Both characters of an escape go together. Taken singly, the second backslash of
                // \\é would seem to start an escape before é and raise a false fault.
                take(c);
                take(text_[k_]);
            } else {
                take(c);
            }
        }
        // An unclosed string gets no closing quote here, so that toml++ still sees the error.
        if (k_ < text_.size() && text_.compare(k_, close.size(), close) == 0) {
            out_ += rewrite ? std::string(close.size(), '"') : close;
            k_ += close.size();
        }
    }
};

} // namespace

std::variant<std::string, toml_text_fault> ascii_toml_text(std::string_view text) {
    return ascii_writer(text).run();
}

} // namespace mline
