// Every single-precision bit pattern in the dialog's fields F10.2, F10.3 and F10.5, against a
// fast reference that rounds by another route: for d <= 5, |v| x 10^d is exact in double (a
// 24-bit significand times 2^d x 5^d, with 5^5 below 2^12, needs at most 36 bits), and
// std::round rounds a double half away from zero exactly. Prints a summary; exits 1 on any
// mismatch.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "classic/fixed_field.hpp"

namespace {

// The buffers in main and the lengths printed by report are all taken from this width.
constexpr int field_width = 10;
constexpr int field_decimals[] = {2, 3, 5};
// Must equal the number of entries in field_decimals: it sizes the tallies and bounds the loops
// over the fields.
constexpr int field_count = 3;

// Both tables are indexed by the number of decimals, so reference accepts d from 0 to 5 only.
constexpr double pow10_double[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
constexpr std::uint64_t pow10_int[] = {1, 10, 100, 1000, 10000, 100000};

void stars(int w, char* out) {
    std::memset(out, '*', static_cast<std::size_t>(w));
}

// Writes exactly w characters to out and no terminator. Numbers are built in text and set to the
// right of the field; the words for infinity and NaN are set to the left.
void reference(float value, int w, int d, char* out) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    std::uint32_t fraction = bits & 0x7FFFFF;
    bool negative = (bits >> 31) != 0;
    char text[64];
    int len = 0;

    // An exponent of all ones means infinity, or NaN when the fraction is not zero. The longest
    // word, " -Infinity", has 10 characters and just fills a field of width 10.
    if (exponent == 0xFF) {
        const char* word = fraction != 0 ? " NaN" : negative ? " -Infinity" : " Infinity";
        len = static_cast<int>(std::strlen(word));
        if (len > w) return stars(w, out);
        std::memset(out, ' ', static_cast<std::size_t>(w));
        std::memcpy(out, word, static_cast<std::size_t>(len));
        return;
    }

    // Subnormal values take the form of a zero with an exponent, without a sign. For d = 2 that is
    // 0.00E+00, 8 characters. For d = 5 it would be 11, so the leading 0 is dropped and .00000E+00
    // fills the 10 columns.
    if (exponent == 0 && fraction != 0) {
        if (d == 0) return stars(w, out);
        text[len++] = '0';
        text[len++] = '.';
        for (int i = 0; i < d; ++i)
            text[len++] = '0';
        std::memcpy(text + len, "E+00", 4);
        len += 4;
        if (len > w) {
            std::memmove(text, text + 1, static_cast<std::size_t>(--len));
        }
    } else {
        // The value becomes a whole count of units in the last decimal. With d = 2, 0.125 gives
        // 12.5, rounds to 13 and splits into integer 0 and decimals 13. The limit on the next line
        // also keeps the conversion to a 64-bit integer in range.
        double n = std::round(std::fabs(static_cast<double>(value)) * pow10_double[d]);
        if (n >= 1e15) return stars(w, out); // more digits than any field here can hold
        auto count = static_cast<std::uint64_t>(n);
        std::uint64_t integer = count / pow10_int[d];
        std::uint64_t decimals = count % pow10_int[d];
        char integer_digits[24];
        int integer_len = std::snprintf(integer_digits, sizeof integer_digits, "%llu",
                                        static_cast<unsigned long long>(integer));
        // The sign depends on the rounded count: -0.001 with d = 2 rounds to 0 and prints as 0.00.
        bool sign = negative && count != 0;
        // A zero before the point is optional and gives way when the field is too narrow: 0.13
        // needs 4 columns, so width 3 gets .13.
        bool keep_zero = integer != 0 || (sign ? 1 : 0) + integer_len + 1 + d <= w;
        if (sign) text[len++] = '-';
        if (keep_zero) {
            std::memcpy(text + len, integer_digits, static_cast<std::size_t>(integer_len));
            len += integer_len;
        }
        text[len++] = '.';
        // Filling from the last digit backwards keeps leading zeros: decimals 5 with d = 3 becomes
        // 005.
        for (int i = d - 1; i >= 0; --i) {
            text[len + i] = static_cast<char>('0' + decimals % 10);
            decimals /= 10;
        }
        len += d;
    }

    if (len > w) return stars(w, out);
    std::memset(out, ' ', static_cast<std::size_t>(w - len));
    std::memcpy(out + (w - len), text, static_cast<std::size_t>(len));
}

std::mutex report_mutex;
int reported = 0;

// The worker threads share the counter and the output, so both are used under the lock. Mismatches
// after the first 20 are not printed but still counted by the caller. The explicit lengths are
// needed because neither buffer has a terminator.
void report(std::uint32_t bits, int d, const char* got, const char* expected) {
    std::lock_guard<std::mutex> lock(report_mutex);
    if (reported++ >= 20) return;
    std::printf("mismatch: bits 0x%08x F%d.%d got [%.*s] expected [%.*s]\n", bits, field_width, d,
                field_width, got, field_width, expected);
}

} // namespace

int main() {
    // The total does not fit in 32 bits, so the counters have 64. It is a multiple of chunk, so
    // the last chunk ends exactly at the total.
    constexpr std::uint64_t total = 1ull << 32;
    constexpr std::uint64_t chunk = 1ull << 16;
    unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is not known; without a fallback no thread
    // would start and nothing would be compared.
    if (threads == 0) threads = 4;

    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> mismatches[field_count] = {};
    auto start = std::chrono::steady_clock::now();

    auto work = [&] {
        // Each thread counts for itself and adds its sums once at the end, so the shared atomics
        // are not touched for every mismatch.
        std::uint64_t local[field_count] = {};
        constexpr char guard = '\x7f';
        char got[field_width + 1];
        char expected[field_width];
        for (;;) {
            // The atomic step hands each chunk to one thread. Every thread steps past the total
            // once before it stops, which 64 bits hold easily.
            std::uint64_t first = next.fetch_add(chunk);
            if (first >= total) break;
            for (std::uint64_t b = first; b < first + chunk; ++b) {
                auto bits = static_cast<std::uint32_t>(b);
                float value = std::bit_cast<float>(bits);
                for (int f = 0; f < field_count; ++f) {
                    int d = field_decimals[f];
                    // The guard is the byte just behind the field. It is set anew before each
                    // call, so a write past the width counts as a mismatch for the field that made
                    // it.
                    got[field_width] = guard;
                    classic::edit_fixed(value, field_width, d, got);
                    reference(value, field_width, d, expected);
                    if (got[field_width] != guard || std::memcmp(got, expected, field_width) != 0) {
                        ++local[f];
                        report(bits, d, got, expected);
                    }
                }
            }
        }
        for (int f = 0; f < field_count; ++f)
            mismatches[f] += local[f];
    };

    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(work);
    // The threads refer to next and mismatches in this frame, and the sums are complete only when
    // all have ended.
    for (auto& t : pool)
        t.join();

    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t all = 0;
    std::printf("fixed_exhaustive: %llu bit patterns, %u threads, %.1f s\n",
                static_cast<unsigned long long>(total), threads, seconds);
    for (int f = 0; f < field_count; ++f) {
        std::printf("  F%d.%d: %llu mismatches\n", field_width, field_decimals[f],
                    static_cast<unsigned long long>(mismatches[f].load()));
        all += mismatches[f];
    }
    std::printf("%s\n", all == 0 ? "all fields match" : "MISMATCHES FOUND");
    return all == 0 ? 0 : 1;
}
