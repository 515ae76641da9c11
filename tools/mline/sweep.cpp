/*
 * Turns the text of a swept option into its list of values. The text is split at commas, and each
 * item is either a single quantity or a START:STOP:COUNT range, spaced evenly or, with a final
 * "log", by a constant factor. Ranges and single values append to the same sweep_values, so the
 * limit on points holds for the whole list. The first error ends the parse and is returned in
 * place of the values.
 */
#include "tools/mline/sweep.hpp"

#include <charconv>
#include <cmath>

namespace mline {

namespace {

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one. The parts are
// views into text, which must outlive them.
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

std::variant<double, parse_error> value_of(std::string_view text, quantity_kind kind) {
    return parse_quantity(text, kind);
}

// Appends the range's points; an error names what is wrong with it.
std::variant<bool, parse_error> append_range(const std::vector<std::string_view>& parts,
                                             quantity_kind kind, std::string_view item,
                                             sweep_values& out) {
    const bool log = parts.size() == 4;
    if (parts.size() < 3 || parts.size() > 4 || (log && parts[3] != "log"))
        return parse_error{"malformed range '" + std::string(item) +
                           "' (START:STOP:COUNT or START:STOP:COUNT:log)"};
    const auto a = value_of(parts[0], kind);
    if (auto* e = std::get_if<parse_error>(&a)) return *e;
    const auto b = value_of(parts[1], kind);
    if (auto* e = std::get_if<parse_error>(&b)) return *e;
    long long count = 0;
    const std::string_view c = parts[2];
    // The end check refuses trailing characters, so "10x" is malformed instead of being read as
    // 10.
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), count);
    if (c.empty() || ec != std::errc() || end != c.data() + c.size())
        return parse_error{"malformed COUNT '" + std::string(c) + "' in range '" +
                           std::string(item) + "'"};
    if (count < 1)
        return parse_error{"COUNT must be at least 1 in range '" + std::string(item) + "'"};
    // The subtraction cannot wrap, because neither this function nor parse_sweep lets the list
    // grow beyond max_sweep_points.
    if (static_cast<unsigned long long>(count) > max_sweep_points - out.values.size())
        return parse_error{"too many points in '" + std::string(item) + "' (at most " +
                           std::to_string(max_sweep_points) + ")"};
    const double start = std::get<double>(a);
    const double stop = std::get<double>(b);
    if (log && !((start > 0 && stop > 0) || (start < 0 && stop < 0)))
        return parse_error{"a logarithmic range needs ends of one sign, not zero: '" +
                           std::string(item) + "'"};
    // One logarithmic range marks the whole list, whatever the other items are.
    out.logarithmic = out.logarithmic || log;
    const long long n = count;
    // The ends are copied, not computed, so they are exact. A COUNT of 1 gives START alone, and
    // the divisions by n - 1 below are reached only when n is at least 3.
    for (long long i = 0; i < n; ++i) {
        double x;
        if (i == 0)
            x = start;
        else if (i == n - 1)
            x = stop;
        else if (log) {
            // Interpolates the logarithm of the magnitude and puts the sign back: 1:100:3:log
            // gives 10 in the middle, and -1:-100:3:log gives -10.
            const double la = std::log(std::fabs(start));
            const double lb = std::log(std::fabs(stop));
            x = std::copysign(std::exp(la + (lb - la) * static_cast<double>(i) / (n - 1)), start);
        } else {
            x = start + (stop - start) * (static_cast<double>(i) / (n - 1));
        }
        out.values.push_back(x);
    }
    return true;
}

} // namespace

// Values stay in the order written, neither sorted nor stripped of duplicates; a caller that needs
// increasing values must check for itself.
std::variant<sweep_values, parse_error> parse_sweep(std::string_view text, quantity_kind kind) {
    sweep_values out;
    for (std::string_view item : split(text, ',')) {
        const std::vector<std::string_view> parts = split(item, ':');
        if (parts.size() == 1) {
            if (out.values.size() >= max_sweep_points)
                return parse_error{"too many values (at most " + std::to_string(max_sweep_points) +
                                   ")"};
            const auto v = value_of(item, kind);
            if (auto* e = std::get_if<parse_error>(&v)) return *e;
            out.values.push_back(std::get<double>(v));
            continue;
        }
        const auto r = append_range(parts, kind, item, out);
        if (auto* e = std::get_if<parse_error>(&r)) return *e;
    }
    return out;
}

} // namespace mline
