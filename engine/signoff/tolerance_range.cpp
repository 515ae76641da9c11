/*
 * Reads a tolerance as typed and later applies it to a nominal. parse_tolerance_range chooses the
 * form by the leading sign, then by a slash, then by a colon, and passes the text to the helper
 * for it; a parse_error from any helper goes straight back to the caller. Deviations are stored as
 * distances below and above, each with its own relative flag, and bounds as the two ends
 * themselves. around turns either into a low and a high end.
 */
#include "engine/signoff/tolerance_range.hpp"

#include <cmath>
#include <string>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

// Two bytes long, so the parser skips it by its size and not by one character.
constexpr std::string_view plus_minus = "\xC2\xB1"; // ±, in UTF-8
constexpr std::string_view forms = "a tolerance is +-X% (or ±X%), +-VALUE, +VALUE/-VALUE or LO:HI";

// One value in the input's unit, with the sweeps' unit rules; a list or a range is refused.
std::variant<double, parse_error> one_value(std::string_view text, quantity_kind kind,
                                            const sweep_rules& rules) {
    if (text.empty()) return parse_error{std::string("a value is missing: ") + std::string(forms)};
    // Commas and colons are refused before parse_sweep sees them, because only the first of its
    // values is returned and others would be lost silently.
    if (text.find_first_of(",:") != std::string_view::npos)
        return parse_error{"'" + std::string(text) + "' is not one value: " + std::string(forms)};
    auto v = parse_sweep(text, kind, rules);
    if (auto* e = std::get_if<parse_error>(&v)) return *e;
    return std::get<sweep_values>(v).values.front();
}

// A relative size is a fraction of the nominal's magnitude; otherwise it is in the input's own
// unit.
struct deviation {
    double size = 0;
    bool relative = false;
};

// A deviation's size: "10%" or a value, not below zero.
std::variant<deviation, parse_error> deviation_of(std::string_view text, quantity_kind kind,
                                                  const sweep_rules& rules) {
    deviation d;
    if (text.ends_with('%')) {
        // The number before the sign is read as a plain one, whatever the input's kind, so \"10%\"
        // gives 0.1.
        auto v = parse_quantity(text.substr(0, text.size() - 1), quantity_kind::plain);
        if (auto* e = std::get_if<parse_error>(&v))
            return parse_error{"'" + std::string(text) + "': " + e->message};
        d.size = std::get<double>(v) / 100;
        d.relative = true;
    } else {
        auto v = one_value(text, kind, rules);
        if (auto* e = std::get_if<parse_error>(&v)) return *e;
        d.size = std::get<double>(v);
    }
    // Zero is allowed and leaves that side without play; the negated test refuses NaN along with
    // negative sizes.
    if (!(d.size >= 0))
        return parse_error{"'" + std::string(text) + "': a deviation is not below zero"};
    return d;
}

// "+A/-B" or "-B/+A".
std::variant<tolerance_range, parse_error> two_sided(std::string_view text, quantity_kind kind,
                                                     const sweep_rules& rules) {
    // The caller has made sure that there is a slash. Without one, npos + 1 wraps to 0 and second
    // would be the whole text.
    const std::size_t slash = text.find('/');
    std::string_view first = text.substr(0, slash), second = text.substr(slash + 1);
    // After the swap first is always the upper side, so the sign test and the parsing below handle
    // one order only.
    if (first.starts_with('-') && second.starts_with('+')) std::swap(first, second);
    if (!first.starts_with('+') || !second.starts_with('-'))
        return parse_error{"'" + std::string(text) + "': " + std::string(forms)};
    // The sides are read apart and may differ in form: \"+10%/-0.5\" about 20 gives 19.5 to 22.
    auto up = deviation_of(first.substr(1), kind, rules);
    if (auto* e = std::get_if<parse_error>(&up)) return *e;
    auto down = deviation_of(second.substr(1), kind, rules);
    if (auto* e = std::get_if<parse_error>(&down)) return *e;
    tolerance_range r;
    r.above = std::get<deviation>(up).size;
    r.above_relative = std::get<deviation>(up).relative;
    r.below = std::get<deviation>(down).size;
    r.below_relative = std::get<deviation>(down).relative;
    return r;
}

// Splits at the first colon; a second one stays in the upper part, where one_value refuses it.
// Here below and above hold the ends and not distances, which is what the kind tells around.
std::variant<tolerance_range, parse_error> bounds(std::string_view text, quantity_kind kind,
                                                  const sweep_rules& rules) {
    const std::size_t colon = text.find(':');
    auto lo = one_value(text.substr(0, colon), kind, rules);
    if (auto* e = std::get_if<parse_error>(&lo)) return *e;
    auto hi = one_value(text.substr(colon + 1), kind, rules);
    if (auto* e = std::get_if<parse_error>(&hi)) return *e;
    tolerance_range r;
    r.kind = tolerance_range::form::bounds;
    r.below = std::get<double>(lo);
    r.above = std::get<double>(hi);
    // Equal ends pass and make a box of no width.
    if (!(r.below <= r.above)) return parse_error{"'" + std::string(text) + "': LO is above HI"};
    return r;
}

} // namespace

// The magnitude keeps the ends in order for a negative nominal: 10% about -20 gives -22 to -18.
// Bounds ignore the nominal, so they may fail to hold it; check_box tests for that.
std::pair<double, double> tolerance_range::around(double nominal) const {
    if (kind == form::bounds) return {below, above};
    const double down = below_relative ? below * std::fabs(nominal) : below;
    const double up = above_relative ? above * std::fabs(nominal) : above;
    return {nominal - down, nominal + up};
}

// The symmetric signs are tried first, then the slash, then the colon, so a text with both of the
// last two is read as two-sided.
std::variant<tolerance_range, parse_error>
parse_tolerance_range(std::string_view text, quantity_kind kind, const sweep_rules& rules) {
    if (text.empty()) return parse_error{"the range is missing: " + std::string(forms)};
    std::string_view rest;
    if (text.starts_with(plus_minus))
        rest = text.substr(plus_minus.size());
    else if (text.starts_with("+-") || text.starts_with("-+"))
        rest = text.substr(2);
    else if (text.find('/') != std::string_view::npos)
        return two_sided(text, kind, rules);
    else if (text.find(':') != std::string_view::npos)
        return bounds(text, kind, rules);
    else
        return parse_error{"'" + std::string(text) + "': " + std::string(forms)};
    auto d = deviation_of(rest, kind, rules);
    if (auto* e = std::get_if<parse_error>(&d)) return *e;
    tolerance_range r;
    // One deviation serves both sides. The kind keeps its default here, and around treats whatever
    // is not bounds as distances from the nominal.
    r.below = r.above = std::get<deviation>(d).size;
    r.below_relative = r.above_relative = std::get<deviation>(d).relative;
    return r;
}

} // namespace mline
