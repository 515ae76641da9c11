/*
 * Adds layer thicknesses, writes a length as text and checks a layer's numbers. A length carries a
 * double and, where known, an exact decimal. Sums keep the decimal while each term has one and
 * otherwise add the doubles, and the text splits the same way: millimetres from the decimal's
 * digits, or metres from the double.
 */
#include "engine/board_stackup.hpp"

#include <cmath>

#include "engine/inputs/materials_file.hpp"
#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

// a × 10^k, or nothing when it would not fit in the significand.
std::optional<__int128> scaled(__int128 a, long k) {
    // A product stays within 2^100, far below the 2^127 of the type, so that many scaled terms can
    // be added without overflow.
    constexpr __int128 limit = static_cast<__int128>(1) << 100;
    for (; k > 0; --k) {
        if (a > limit / 10 || a < -limit / 10) return std::nullopt;
        a *= 10;
    }
    return a;
}

std::optional<exact_decimal> exact_sum(const std::vector<board_length>& terms) {
    // The lowest exponent becomes the common one, so terms are only ever multiplied up and stay
    // whole. 2e-4 and 35e-6 meet at -6: 200 + 35 gives 235e-6. Zero terms are skipped, or their
    // exponent could lower it needlessly.
    long low = 0;
    bool first = true;
    for (const board_length& t : terms) {
        if (!t.exact) return std::nullopt;
        if (t.exact->significand == 0) continue;
        if (first || t.exact->exp10 < low) low = t.exact->exp10;
        first = false;
    }
    exact_decimal sum{0, low};
    for (const board_length& t : terms) {
        if (t.exact->significand == 0) continue;
        const auto s = scaled(t.exact->significand, t.exact->exp10 - low);
        if (!s) return std::nullopt;
        sum.significand += *s;
    }
    return sum;
}

} // namespace

board_length sum_lengths(const std::vector<board_length>& terms) {
    board_length total;
    if (auto e = exact_sum(terms)) {
        if (auto v = nearest_double(*e)) {
            total.m = *v;
            total.exact = *e;
            return total;
        }
    }
    for (const board_length& t : terms)
        total.m += t.m;
    return total;
}

std::string length_text(const board_length& l) {
    if (!l.exact || l.exact->significand < 0) return shortest(l.m) + "m";
    if (l.exact->significand == 0) return "0mm";
    std::string digits;
    for (unsigned __int128 s = static_cast<unsigned __int128>(l.exact->significand); s; s /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(s % 10)));
    // 235e-6 m has e = -3 and point = 0, hence "0.235mm"; 15e-4 m has e = -1 and point = 1, hence
    // "1.5mm".
    const long e = l.exact->exp10 + 3; // in millimetres
    if (e >= 0) return digits + std::string(static_cast<std::size_t>(e), '0') + "mm";
    const auto point = static_cast<long>(digits.size()) + e;
    std::string text = point > 0
                           ? digits.substr(0, static_cast<std::size_t>(point)) + "." +
                                 digits.substr(static_cast<std::size_t>(point))
                           : "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    // The text holds a decimal point here, so the loop stops there at the latest and never eats
    // whole-number zeros.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + "mm";
}

std::optional<std::string> layer_value_fault(const board_layer& l) {
    const double t = l.thickness.m;
    const bool dielectric = l.kind == board_layer_kind::dielectric;
    // The negated range test also catches NaN, which fails both comparisons.
    if (!(t >= 0 && t <= 1) || (t < 1e-9 && (dielectric || t != 0)))
        return "thickness " + shortest(t) + " m: " +
               (dielectric ? "a dielectric's lies between 1 nm and 1 m"
                           : "must be 0 or lie between 1 nm and 1 m");
    if (l.kind == board_layer_kind::copper) return std::nullopt;
    if (!(l.er >= 1 && l.er <= max_relative_permittivity))
        return "er " + shortest(l.er) + ": the relative permittivity must lie between 1 and 10000";
    if (!(l.tand >= 0 && l.tand < 1))
        return "tand " + shortest(l.tand) + ": the loss tangent must be at least 0 and below 1";
    return std::nullopt;
}

} // namespace mline
