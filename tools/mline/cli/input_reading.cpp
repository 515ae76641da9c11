/*
 * Turns the option texts of one command into numeric values, one list per input. read_inputs goes
 * through every input_id, takes the fallback from the traits where the option is absent, and then
 * fills in.order. check_row_count works on those filled inputs and relies on no list being empty.
 * The first failure ends the reading and is returned, with the inputs before it already stored.
 */
#include "tools/mline/cli/input_reading.hpp"
#include "tools/mline/cli/option_spelling.hpp"

#include <CLI/CLI.hpp>

#include "engine/inputs/input_checks.hpp"
#include "engine/inputs/input_warnings.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/sweep.hpp"

namespace mline {

namespace {

// One written option's values, checked against its rule.
std::optional<run_failure> read_input(input_id i, const std::string& text,
                                      const length_unit* bare_length, run_inputs& in,
                                      std::vector<std::string>& notes) {
    const input_traits& s = traits_of(i);
    const std::string option = option_name(i);
    if (text.empty()) return bad_input(option + ": missing value");
    quantity_kind kind = s.kind;
    // The text decides the kind before parsing, since the kind is what the parser reads units by:
    // 90deg is an angle, 20mm stays a length.
    if (i == input_id::len && is_angle_text(text)) kind = quantity_kind::angle;
    const std::string braced = braced_name(i);
    auto parsed = parse_sweep(text, kind, {braced, bare_length});
    if (auto* e = std::get_if<parse_error>(&parsed))
        return bad_input(option + " " + text + ": " + e->message);
    sweep_values& v = std::get<sweep_values>(parsed);
    // Every value of a sweep must keep the rule. With more than one value the message adds the
    // failing one, which the option's text alone would not show.
    for (double x : v.values)
        if (const char* need = broken_rule(s.rule, x)) {
            std::string msg = option + " " + text + ": " + s.what + " " + need;
            if (v.values.size() > 1) msg += " (" + shortest(x) + ")";
            return bad_input(msg);
        }
    // This reads v.values, so it must come before they are moved into in.
    if (auto w = implausible_value_warning(braced, text, v.values)) notes.push_back(*w);
    const auto k = static_cast<std::size_t>(i);
    in.values[k] = std::move(v.values);
    in.texts[k] = text;
    in.log_sweep[k] = v.logarithmic;
    return std::nullopt;
}

} // namespace

std::optional<run_failure> read_inputs(const command_options& options, command_id c,
                                       const length_unit* bare_length, run_inputs& in,
                                       std::vector<std::string>& notes) {
    for (std::size_t k = 0; k < input_count; ++k) {
        const auto i = static_cast<input_id>(k);
        const CLI::Option* o = options.option(i, c);
        // An input that the command does not take is filled as well, so each list has a value and
        // the product of their sizes stays meaningful.
        if (!o || o->count() == 0) {
            in.values[k] = {traits_of(i).fallback};
            continue;
        }
        if (auto f = read_input(i, options.text(i), bare_length, in, notes)) return f;
    }
    // The written options first, in the order of their first appearance.
    std::array<bool, input_count> placed{};
    // An option written twice can appear twice in parse_order; placed keeps its first position.
    // Writing --s before --w gives s, w, then the remaining inputs in id order.
    for (const CLI::Option* o : options.command(c).parse_order())
        for (std::size_t k = 0; k < input_count; ++k)
            if (options.option(static_cast<input_id>(k), c) == o && !placed[k]) {
                placed[k] = true;
                in.order.push_back(static_cast<input_id>(k));
            }
    for (std::size_t k = 0; k < input_count; ++k)
        if (!placed[k]) in.order.push_back(static_cast<input_id>(k));
    return std::nullopt;
}

std::optional<run_failure> check_row_count(const run_inputs& in, std::size_t max_rows) {
    const std::size_t rows = in.combination_count();
    const bool overflow = rows == 0; // every input has at least one value
    if (!overflow && rows <= max_rows) return std::nullopt;
    std::string factors;
    for (input_id i : in.order) {
        const std::size_t k = in.values_of(i).size();
        // Single values do not change the product and are left out: three widths and four heights
        // give "--w 3 x --h 4" for 12 rows.
        if (k <= 1) continue;
        if (!factors.empty()) factors += " x ";
        factors += option_name(i) + " " + std::to_string(k);
    }
    return run_failure{"the run would make " +
                           (overflow ? std::string("more than 2^64") : std::to_string(rows)) +
                           " rows (" + factors + "), more than --max-rows " +
                           std::to_string(max_rows) + "; give a larger --max-rows to make them",
                       2};
}

} // namespace mline
