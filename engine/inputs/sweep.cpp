/*
 * Turns the text of one swept option into a list of doubles, or into the first error met. The text
 * is cut at commas into items and each item at colons: a lone part is one value, several parts are
 * a range, and the points of both go to the same output vector. Range points are computed in exact
 * decimals on 128-bit integers where the inputs allow it, and in doubles otherwise. A parallel
 * vector records the item behind each value, so that the last step can refuse a list that yields
 * one value twice.
 */
#include "engine/inputs/sweep.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

using int128 = __int128;

// The parts are views into text, which must outlive them. There is at least one part: empty text
// gives one empty part, and "1," gives "1" and an empty one. For the last part at is npos, and
// substr cuts the huge count at - start to what is left.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

const char* kind_noun(quantity_kind kind) {
    if (kind == quantity_kind::delay) return "a delay per length";
    return kind == quantity_kind::frequency ? "a frequency" : "a length";
}

// With --units set a bare length passes, but a frequency or a delay per length must still state
// its unit, since bare_length is a unit of length alone.
bool bare_allowed(quantity_kind kind, const sweep_rules& rules) {
    if (!unit_required(kind)) return true;
    return rules.bare_length && kind != quantity_kind::frequency && kind != quantity_kind::delay;
}

// One value of a list or an end of a range, with the unit rule applied.
std::variant<quantity_value, parse_error> value_of(std::string_view text, quantity_kind kind,
                                                   const sweep_rules& rules, bool in_list) {
    auto r = read_quantity(text, kind, rules.bare_length);
    if (auto* q = std::get_if<quantity_value>(&r)) {
        // A bare 0 passes, being the same quantity in whichever unit.
        if (!q->has_unit && q->value != 0 && !bare_allowed(kind, rules)) {
            const std::string example =
                std::string(text) + likely_unit(rules.option, kind, q->value);
            // Among several items the message has to quote the one at fault; the ends and the step
            // of a range are read with in_list false.
            if (in_list)
                return parse_error{"'" + std::string(text) + "' has no unit: " + kind_noun(kind) +
                                   " needs one, for example " + example};
            return parse_error{std::string(kind_noun(kind)) + " needs a unit, for example " +
                               example};
        }
    }
    return r;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1,6mm", "0,2mm": a bare whole number, then digits with a unit. The first has no unit, so
// that the two cannot be two lengths or frequencies: it is a decimal comma.
bool is_decimal_comma(std::string_view before, std::string_view after) {
    // For "1,6mm" before is "1" and after is "6mm": the scan stops at 'm', so a unit follows the
    // digits. "1,6" has no unit and passes as two values, and "1,6.5mm" is left alone because its
    // second number already has a point. A colon means that the second item is a range.
    if (!all_digits(before) || after.find(':') != std::string_view::npos) return false;
    std::size_t i = 0;
    while (i < after.size() && after[i] >= '0' && after[i] <= '9')
        ++i;
    return i > 0 && i < after.size() && after[i] != '.' && after[i] != 'e' && after[i] != 'E';
}

// Exact decimal arithmetic of the ranges, where it fits in 128 bits.
bool mul(int128 a, int128 b, int128& out) {
    return !__builtin_mul_overflow(a, b, &out);
}
bool add(int128 a, int128 b, int128& out) {
    return !__builtin_add_overflow(a, b, &out);
}

// Both decimals at the smaller exponent.
bool align(exact_decimal& a, exact_decimal& b) {
    // Only the operand with the larger exponent is rescaled: beside 25e8, 1e9 becomes 10e8. On
    // overflow its significand holds a wrapped product, so after false the caller must drop the
    // decimals and work in doubles.
    exact_decimal& hi = a.exp10 > b.exp10 ? a : b;
    const long lo = std::min(a.exp10, b.exp10);
    for (; hi.exp10 > lo; --hi.exp10)
        if (!mul(hi.significand, 10, hi.significand)) return false;
    if (a.significand == 0) a.exp10 = lo;
    if (b.significand == 0) b.exp10 = lo;
    return true;
}

exact_decimal normalised(exact_decimal d) {
    while (d.significand != 0 && d.significand % 10 == 0) {
        d.significand /= 10;
        ++d.exp10;
    }
    return d;
}

// numerator / denominator as an exact decimal, when its expansion ends.
std::optional<exact_decimal> quotient(int128 numerator, int128 denominator, long exp10) {
    // Each round tries the division, then shifts the numerator by one decimal place: 5/4 goes
    // through 5, 50 and 500 and ends as 125 with the exponent lowered by 2. 1/3 never comes out
    // even and gives nothing. The denominator must not be zero.
    for (int k = 0; k <= 40; ++k) {
        if (numerator % denominator == 0) return exact_decimal{numerator / denominator, exp10};
        if (!mul(numerator, 10, numerator)) return std::nullopt;
        --exp10;
    }
    return std::nullopt;
}

double to_double(const exact_decimal& d, double fallback) {
    const auto v = nearest_double(d);
    return v ? *v : fallback;
}

struct range_ends {
    quantity_value start, stop;
};

parse_error malformed_range(std::string_view item) {
    return parse_error{"malformed range '" + std::string(item) +
                       "' (START:STOP:COUNT, START:STOP:step=STEP or START:STOP:COUNT:log)"};
}

parse_error too_many(std::string_view item) {
    return parse_error{"too many points in '" + std::string(item) + "' (at most " +
                       std::to_string(max_sweep_points) + ")"};
}

// Needs n of at least 2, because n - 1 is a divisor; append_range refuses smaller counts before it
// calls this.
void append_linear(const range_ends& e, long long n, sweep_values& out) {
    const double a = e.start.value, b = e.stop.value;
    std::optional<exact_decimal> da = e.start.exact, db = e.stop.exact;
    // The alignment works on local copies, so the ends in e stay as they were read.
    const bool exact = da && db && align(*da, *db);
    for (long long i = 0; i < n; ++i) {
        const double fallback = a + (b - a) * (static_cast<double>(i) / static_cast<double>(n - 1));
        double x = fallback;
        int128 num, t;
        // (A (n-1) + (B - A) i) / (n - 1), in units of 10^exp10.
        if (exact && mul(da->significand, n - 1, num) &&
            mul(db->significand - da->significand, i, t) && add(num, t, num)) {
            // From 1 to 2 in 5 points, i = 1 gives (1·4 + 1·1)/4 = 5/4, hence 1.25. Where the
            // expansion does not end, as with thirds, x keeps the interpolated double.
            if (auto q = quotient(num, n - 1, da->exp10)) x = to_double(*q, fallback);
        }
        // The ends go in as they were read, so no rounding can move them.
        out.values.push_back(i == 0 ? a : i == n - 1 ? b : x);
    }
}

std::optional<parse_error> append_stepped(const range_ends& e, const quantity_value& step,
                                          std::string_view item, sweep_values& out) {
    const double a = e.start.value, b = e.stop.value, s = std::fabs(step.value);
    // The sign of the step is already dropped: the order of the ends alone sets the direction. A
    // zero step must stop here, as both branches below divide by it.
    if (!(s > 0)) return parse_error{"the step must not be zero in '" + std::string(item) + "'"};
    std::optional<exact_decimal> da = e.start.exact, db = e.stop.exact, ds = step.exact;
    // Three calls bring all three to one exponent: if the step has the smallest, the second call
    // lowers da to it and the third lowers db. The integer division below is only right in that
    // common unit.
    if (da && db && ds && align(*da, *db) && align(*da, *ds) && align(*db, *ds)) {
        const int128 span = db->significand - da->significand;
        const int128 sig = ds->significand < 0 ? -ds->significand : ds->significand;
        // 1 to 2 by 0.3 becomes 10 to 20 by 3: 10 / 3 + 1 = 4 points, 1, 1.3, 1.6 and 1.9. The
        // stop is a bound, met only when the step divides the span; equal ends give one point.
        const int128 count = (span < 0 ? -span : span) / sig + 1;
        if (count > static_cast<int128>(max_sweep_points - out.values.size()))
            return too_many(item);
        const int128 signed_step = span < 0 ? -sig : sig;
        for (int128 k = 0; k < count; ++k)
            out.values.push_back(
                to_double({da->significand + k * signed_step, da->exp10}, a + double(k) * s));
        return std::nullopt;
    }
    // Inexact units (radians): the points a + k·s up to b, within rounding.
    const double span = std::fabs(b - a);
    // A quotient just under a whole number, such as 2.9999999999999996, would lose its last point
    // to floor; the factor lifts it past 3.
    const double count = std::floor(span / s * (1 + 1e-12)) + 1;
    // The negated test also catches a NaN count, and it has to come before the cast to long long
    // below, which is undefined for a value out of range.
    if (!(count <= static_cast<double>(max_sweep_points - out.values.size())))
        return too_many(item);
    const double dir = b < a ? -1 : 1;
    for (long long k = 0; k < static_cast<long long>(count); ++k)
        out.values.push_back(a + dir * static_cast<double>(k) * s);
    return std::nullopt;
}

// A logarithmic range's points are start × 10^(i·q/(n-1)) for q decades. Where both ends
// share their digits the decades are whole, and a point on a decade is the exact decimal:
// 0.1GHz:10GHz:21:log holds 1e9 and 1e10 themselves.
void append_logarithmic(const range_ends& e, long long n, sweep_values& out) {
    const double a = e.start.value, b = e.stop.value;
    // Plain values and a flag rather than optionals: g++ 12 cannot see through the
    // optionals that the members are set wherever they are read.
    exact_decimal da{}, db{};
    bool on_decades = false;
    if (e.start.exact && e.stop.exact) {
        da = normalised(*e.start.exact);
        db = normalised(*e.stop.exact);
        // Equal digits mean that the ends differ by a power of ten alone, so the exponents carry
        // the whole ratio.
        on_decades = da.significand == db.significand;
    }
    for (long long i = 0; i < n; ++i) {
        double x;
        if (i == 0) {
            x = a;
        } else if (i == n - 1) {
            x = b;
        } else if (on_decades) {
            // For 0.1GHz:10GHz:21:log the exponents are 8 and 10 and n - 1 is 20. At i = 10, t =
            // 20 gives k = 1 and r = 0, the exact 1e9; at i = 5, t = 10 gives k = 0 and r = 10, so
            // 1e8 × 10^0.5.
            const long long t = i * (db.exp10 - da.exp10);
            long long k = t / (n - 1);
            long long r = t % (n - 1);
            // Division truncates toward zero, so a falling range needs its remainder brought back
            // to 0 or more: with the ends above swapped, i = 5 has t = -10, which becomes k = -1
            // and r = 10, and 1e9 × 10^0.5 is the point.
            if (r < 0) r += n - 1, --k;
            const double base = to_double({da.significand, da.exp10 + static_cast<long>(k)}, a);
            x = r == 0 ? base
                       : base * std::pow(10.0, static_cast<double>(r) / static_cast<double>(n - 1));
        } else {
            // The interpolation runs on the logarithms of the magnitudes and copysign restores the
            // sign, so a range of two negative ends works. append_range has refused zero and mixed
            // signs.
            const double la = std::log(std::fabs(a));
            const double lb = std::log(std::fabs(b));
            x = std::copysign(
                std::exp(la + (lb - la) * static_cast<double>(i) / static_cast<double>(n - 1)), a);
        }
        out.values.push_back(x);
    }
}

// Appends the range's points; an error names what is wrong with it.
std::optional<parse_error> append_range(const std::vector<std::string_view>& parts,
                                        quantity_kind kind, const sweep_rules& rules,
                                        std::string_view item, sweep_values& out) {
    const bool log = parts.size() == 4;
    if (parts.size() < 3 || parts.size() > 4 || (log && parts[3] != "log"))
        return malformed_range(item);
    range_ends e;
    {
        auto a = value_of(parts[0], kind, rules, false);
        if (auto* err = std::get_if<parse_error>(&a)) return *err;
        auto b = value_of(parts[1], kind, rules, false);
        if (auto* err = std::get_if<parse_error>(&b)) return *err;
        e = {std::get<quantity_value>(a), std::get<quantity_value>(b)};
    }
    const std::string_view c = parts[2];
    // The prefix decides how the third part is read: with it the rest is a quantity under the same
    // unit rule as the ends, without it a whole number.
    if (c.substr(0, 5) == "step=") {
        if (log)
            return parse_error{"a range with a step is linear: '" + std::string(item) +
                               "' (START:STOP:step=STEP)"};
        auto s = value_of(c.substr(5), kind, rules, false);
        if (auto* err = std::get_if<parse_error>(&s)) return *err;
        return append_stepped(e, std::get<quantity_value>(s), item, out);
    }
    long long count = 0;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), count);
    // The whole part must be consumed, so "5x" and "2.5" are refused, as is a number too large for
    // long long.
    if (c.empty() || ec != std::errc() || end != c.data() + c.size())
        return parse_error{"malformed COUNT '" + std::string(c) + "' in range '" +
                           std::string(item) + "'"};
    if (count < 2)
        return parse_error{"a range needs a COUNT of at least 2, not " + std::string(c) + ", in '" +
                           std::string(item) + "' (a single value is written alone)"};
    // The room left counts the points of earlier items too. The cast cannot wrap, since count is
    // at least 2 here.
    if (static_cast<unsigned long long>(count) > max_sweep_points - out.values.size())
        return too_many(item);
    const double start = e.start.value, stop = e.stop.value;
    if (log && !((start > 0 && stop > 0) || (start < 0 && stop < 0)))
        return parse_error{"a logarithmic range needs ends of one sign, not zero: '" +
                           std::string(item) + "'"};
    // One logarithmic item marks the whole list, and later linear items do not clear it.
    out.logarithmic = out.logarithmic || log;
    if (log)
        append_logarithmic(e, count, out);
    else
        append_linear(e, count, out);
    return std::nullopt;
}

// A list that gives a value twice runs the same rows twice: a slip, most often a decimal
// comma in a number without a unit ("4,4" is 4 twice). source[k] is the item of values[k].
std::optional<parse_error> repeated_value(const std::vector<std::string_view>& items,
                                          const std::vector<double>& values,
                                          const std::vector<std::size_t>& source) {
    // Sorting positions instead of values keeps the way back to the items, and puts equal values
    // side by side, so one pass over neighbours finds a repeat. The stable sort keeps equal values
    // in the order written, which is the order the message names them in.
    std::vector<std::size_t> order(values.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        // The comparison is of the converted doubles, so two spellings of one quantity count as a
        // repeat, and so do points of two overlapping ranges.
        if (values[order[k]] != values[order[k + 1]]) continue;
        const std::string_view first = items[source[order[k]]],
                               second = items[source[order[k + 1]]];
        std::string text = "'" + std::string(first) + "'";
        text += first == second ? " is given twice"
                                : " and '" + std::string(second) + "' are one value";
        text += ": a list needs each value once";
        // The hint is for neighbouring items of digits only: "4,4" suggests 4.4, while "4,5,4"
        // only reports the repeat.
        if (first == second && all_digits(first) && source[order[k + 1]] == source[order[k]] + 1)
            text += "; a decimal takes a point: " + std::string(first) + "." + std::string(second);
        return parse_error{text};
    }
    return std::nullopt;
}

} // namespace

std::variant<sweep_values, parse_error> parse_sweep(std::string_view text, quantity_kind kind,
                                                    const sweep_rules& rules) {
    const std::vector<std::string_view> items = split(text, ',');
    // This runs before any item is read; otherwise "1,6mm" would be reported as a 1 without a
    // unit, or be taken as two lengths when --units allows bare ones.
    if (unit_required(kind))
        for (std::size_t k = 0; k + 1 < items.size(); ++k)
            if (is_decimal_comma(items[k], items[k + 1]))
                return parse_error{"'" + std::string(items[k]) + "," + std::string(items[k + 1]) +
                                   "' reads as two values, " + std::string(items[k]) + " and " +
                                   std::string(items[k + 1]) + "; a decimal takes a point: " +
                                   std::string(items[k]) + "." + std::string(items[k + 1])};
    sweep_values out;
    std::vector<std::size_t> source; // the item of each value
    for (std::size_t n = 0; n < items.size(); ++n) {
        const std::string_view item = items[n];
        const std::vector<std::string_view> parts = split(item, ':');
        if (parts.size() == 1) {
            if (out.values.size() >= max_sweep_points)
                return parse_error{"too many values (at most " + std::to_string(max_sweep_points) +
                                   ")"};
            const auto v = value_of(item, kind, rules, items.size() > 1);
            if (auto* e = std::get_if<parse_error>(&v)) return *e;
            out.values.push_back(std::get<quantity_value>(v).value);
            // resize fills only the new places with n, so source stays as long as out.values, as
            // repeated_value needs. After a range it adds one entry per point.
            source.resize(out.values.size(), n);
            continue;
        }
        if (auto e = append_range(parts, kind, rules, item, out)) return *e;
        source.resize(out.values.size(), n);
    }
    if (auto e = repeated_value(items, out.values, source)) return *e;
    return out;
}

} // namespace mline
