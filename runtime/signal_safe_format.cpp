#include "runtime/signal_safe_format.hpp"

namespace {

// Collects the output: every byte is counted, and those that fit are stored (the last byte
// of out is kept for the terminating zero).
struct sink {
    char* out;
    std::size_t size;
    std::size_t length = 0;

    void put(char c) {
        if (length + 1 < size) out[length] = c;
        ++length;
    }
    void put(const char* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            put(text[i]);
    }
    void pad(char c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            put(c);
    }
    void finish() {
        if (size > 0) out[length < size ? length : size - 1] = '\0';
    }
};

// What one conversion asks for besides its letter: flags, width and precision.
struct directive {
    bool left = false; // '-'
    bool zero = false; // '0'
    std::size_t width = 0;
    bool has_precision = false;
    std::size_t precision = 0;
};

// The values of the conversions, taken in order.
struct values {
    const vex_format_arg* args;
    std::size_t count;
    std::size_t next = 0;

    const vex_format_arg* take() { return next < count ? &args[next++] : nullptr; }
};

std::size_t length_of(const char* text, bool bounded, std::size_t limit) {
    std::size_t n = 0;
    while ((!bounded || n < limit) && text[n] != '\0')
        ++n;
    return n;
}

void put_padded(sink& out, const directive& s, const char* text, std::size_t n) {
    const std::size_t fill = s.width > n ? s.width - n : 0;
    if (!s.left) out.pad(' ', fill);
    out.put(text, n);
    if (s.left) out.pad(' ', fill);
}

// The integer's bits as an unsigned value of its own width.
std::uint64_t bits_of(const vex_format_arg& a) {
    const std::uint64_t mask =
        a.bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * a.bytes)) - 1;
    return a.u & mask;
}

// Digits and sign of an integer conversion, then padded as printf pads them.
void put_integer(sink& out, const directive& s, char conversion, const vex_format_arg& a) {
    bool negative = false;
    std::uint64_t magnitude;
    unsigned base = 10;
    const char* digit_set = "0123456789abcdef";
    if (conversion == 'd' || conversion == 'i') {
        const std::int64_t value =
            a.kind == vex_format_arg::signed_integer ? a.s : static_cast<std::int64_t>(a.u);
        magnitude =
            value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
        negative = value < 0;
    } else {
        magnitude = bits_of(a);
        if (conversion == 'x') base = 16;
        if (conversion == 'X') {
            base = 16;
            digit_set = "0123456789ABCDEF";
        }
    }

    char digits[24];
    std::size_t n = 0;
    for (std::uint64_t v = magnitude; v != 0; v /= base)
        digits[n++] = digit_set[v % base];
    // Precision: the least number of digits; an explicit zero precision writes no digit for
    // the value zero. Without one, zero is one digit.
    const std::size_t least = s.has_precision ? s.precision : 1;
    const std::size_t zeros = least > n ? least - n : 0;

    const std::size_t body = (negative ? 1 : 0) + zeros + n;
    const std::size_t fill = s.width > body ? s.width - body : 0;
    // The 0 flag pads with zeros after the sign; a precision or the - flag turns it off.
    const bool zero_fill = s.zero && !s.left && !s.has_precision;

    if (!s.left && !zero_fill) out.pad(' ', fill);
    if (negative) out.put('-');
    if (zero_fill) out.pad('0', fill);
    out.pad('0', zeros);
    while (n > 0)
        out.put(digits[--n]);
    if (s.left) out.pad(' ', fill);
}

} // namespace

std::size_t vex_format_args(char* out_area, std::size_t size, const char* format,
                            const vex_format_arg* args, std::size_t count) {
    sink out{out_area, size};
    values v{args, count};
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        const char* start = p++;
        directive s;
        for (;; ++p) {
            if (*p == '-')
                s.left = true;
            else if (*p == '0')
                s.zero = true;
            else
                break;
        }
        for (; *p >= '0' && *p <= '9'; ++p)
            s.width = s.width * 10 + static_cast<std::size_t>(*p - '0');
        if (*p == '.') {
            ++p;
            s.has_precision = true;
            for (; *p >= '0' && *p <= '9'; ++p)
                s.precision = s.precision * 10 + static_cast<std::size_t>(*p - '0');
        }
        while (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'L' ||
               *p == 'q')
            ++p;

        const char conversion = *p;
        if (conversion == '\0') {
            // A lone % at the end: copied as it stands.
            out.put(start, static_cast<std::size_t>(p - start));
            break;
        }
        ++p;
        switch (conversion) {
        case '%':
            out.put('%');
            break;
        case 's': {
            const vex_format_arg* a = v.take();
            if (a == nullptr || a->kind != vex_format_arg::text) break;
            const char* text = a->t != nullptr ? a->t : "(null)";
            put_padded(out, s, text, length_of(text, s.has_precision, s.precision));
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            const vex_format_arg* a = v.take();
            if (a == nullptr || a->kind == vex_format_arg::text) break;
            put_integer(out, s, conversion, *a);
            break;
        }
        default:
            out.put(start, static_cast<std::size_t>(p - start));
            break;
        }
    }
    out.finish();
    return out.length;
}
