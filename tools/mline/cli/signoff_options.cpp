/*
 * Turns the sign-off options into s.signoff and refuses a run they don't fit. read_signoff drives
 * it: tolerances are read first, then the Monte Carlo options, which need at least one toleranced
 * name, then the limits, and a run left with an inactive plan goes no further. Otherwise the
 * histogram's key is chosen, the margin set, the plan checked and the rows counted. The readers
 * share one signoff_words and add to the same plan, so a refusal can leave it partly filled.
 */
#include "tools/mline/cli/signoff_options.hpp"

#include <cmath>

#include "engine/inputs/number_text.hpp"
#include "engine/signoff/toleranced_rows.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/option_table.hpp"
#include "tools/mline/output/table_view.hpp"

namespace mline {

namespace {

// What the sign-off options read from.
struct signoff_words {
    const command_options& options;
    const run_inputs& in;
    bool synthesis;
    const length_unit* bare_length;
    run_settings& s;
};

// "a,b" or "a" and "b" on lines of their own (a repeated option) as their items.
std::vector<std::string> items_of(const std::string& text) {
    // One empty item is there from the start, so text without a separator gives one item and empty
    // text gives one empty item, not none. "a,,b" gives three; the empty one has no '=' and is
    // refused by the option's reader.
    std::vector<std::string> items(1);
    for (char c : text)
        if (c == ',' || c == '\n')
            items.emplace_back();
        else
            items.back() += c;
    return items;
}

std::optional<run_failure> read_tolerances(const signoff_words& r, signoff_plan& plan) {
    const std::string& text = r.options.text("--tolerance");
    if (!r.options.given("--tolerance")) return std::nullopt;
    for (const std::string& item : items_of(text)) {
        const std::size_t eq = item.find('=');
        // A '=' in first place means an empty name, refused like a missing '='. For "w=+-10%", eq
        // is 1, the name is "w" and the range text is "+-10%".
        if (eq == std::string::npos || eq == 0)
            return bad_input("--tolerance " + item + ": write NAME=RANGE, as w=+-10%");
        toleranced_scalar t;
        t.name = item.substr(0, eq);
        t.text = item.substr(eq + 1);
        const std::optional<input_id> i = input_named(t.name);
        // An unknown name is told with the names the line takes, after every item is read.
        const quantity_kind kind = i ? traits_of(*i).kind : quantity_kind::plain;
        const std::string braced = i ? braced_name(*i) : "";
        // The range is parsed by the kind of quantity the name stands for, which is why the name
        // is looked up first. An unknown name has its range parsed as a plain number's and still
        // enters plan.scalars.
        auto range = parse_tolerance_range(t.text, kind, {braced, r.bare_length});
        if (auto* e = std::get_if<parse_error>(&range))
            return bad_input("--tolerance " + item + ": " + in_option_words(e->message));
        t.range = std::get<tolerance_range>(range);
        plan.scalars.push_back(std::move(t));
    }
    return std::nullopt;
}

std::optional<run_failure> read_limits(const signoff_words& r, signoff_plan& plan) {
    if (!r.options.given("--limit")) return std::nullopt;
    // The keys depend on the settings and on whether the run synthesizes, so those settings must
    // be final before the limits are read.
    const std::vector<const quantity*> keys = run_keys(r.s, r.synthesis);
    for (const std::string& item : items_of(r.options.text("--limit"))) {
        // A new key_limit for each item matters: read_limit leaves an open end untouched, and a
        // reused one would carry over the end of the item before.
        key_limit l;
        if (auto f = read_limit(item, l)) return f;
        if (auto f = check_run_key("--limit", l.key, keys)) return f;
        plan.limits.push_back(std::move(l));
    }
    return std::nullopt;
}

std::optional<run_failure> read_monte_carlo(const signoff_words& r, signoff_plan& plan) {
    const command_options& o = r.options;
    // These two only shape the sampling, so without --monte-carlo they are refused instead of
    // being silently ignored.
    for (const char* name : {"--seed", "--distribution"})
        if (o.given(name) && !o.given("--monte-carlo"))
            return bad_input(std::string(name) + ": needs --monte-carlo");
    if (!o.given("--monte-carlo")) return std::nullopt;
    // Works only after read_tolerances has filled plan.scalars; the samples are drawn over those
    // ranges, and limits alone give nothing to vary.
    if (plan.scalars.empty()) return bad_input("--monte-carlo: needs --tolerance");
    monte_carlo_plan& mc = plan.monte_carlo;
    mc.samples = o.count("--monte-carlo");
    if (o.given("--seed")) mc.seed = o.count("--seed");
    if (o.given("--distribution")) {
        const std::string& d = o.text("--distribution");
        if (d == "normal")
            mc.distribution = sample_distribution::normal;
        else if (d != "uniform")
            return bad_input("--distribution " + d + ": choose uniform or normal");
    }
    return std::nullopt;
}

// --plot with --monte-carlo: the histogram of --y KEY, or of the first limited key, or of the
// line's impedance, for a run of one point.
std::optional<run_failure> read_histogram(const signoff_words& r, signoff_plan& plan) {
    // Reached only with an active plan, so --plot without tolerances or limits keeps its usual
    // meaning and never meets these refusals.
    if (r.s.plot_keys.empty()) return std::nullopt;
    if (plan.monte_carlo.samples == 0)
        return bad_input("--plot: with --tolerance or --limit it draws the Monte Carlo "
                         "histogram, which needs --monte-carlo");
    if (r.in.combination_count() != 1)
        return bad_input("--plot: the Monte Carlo histogram is of one point; give no sweep");
    for (const char* name : {"--x-range", "--y-range", "--y2-range"})
        if (r.options.given(name))
            return bad_input(std::string(name) + ": not for the Monte Carlo histogram");
    const std::string& y = r.options.text("--y");
    if (!y.empty()) {
        if (y.find(',') != std::string::npos)
            return bad_input("--y " + y + ": the histogram draws one key");
        if (auto f = check_run_key("--y", y, run_keys(r.s, r.synthesis))) return f;
        plan.kept_key = y;
    } else {
        // With no --y, the first --limit in the order typed decides, so the limits must have been
        // read by now. Without limits, a coupled line falls back to its differential impedance and
        // any other line to z0_ohm.
        plan.kept_key = !plan.limits.empty() ? plan.limits.front().key
                        : r.s.line->coupled  ? "z_diff_ohm"
                                             : "z0_ohm";
    }
    return std::nullopt;
}

} // namespace

// Cuts the item at its first '=', then tries the centre and deviation form before the LO:HI form.
// The key and text are stored before the range is parsed, so a failed call may leave l partly
// written.
std::optional<run_failure> read_limit(const std::string& item, key_limit& l) {
    const std::string at = "--limit " + item + ": ";
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0)
        return bad_input(at + "write KEY=LO:HI, as z0_ohm=45:55");
    l.key = item.substr(0, eq);
    l.text = item;
    const std::string range = item.substr(eq + 1);
    auto number = [&](const std::string& t) -> std::variant<double, parse_error> {
        return parse_quantity(t, quantity_kind::plain);
    };
    std::size_t pm = range.find("+-");
    std::size_t pm_size = 2;
    // Either spelling of the sign takes two bytes, so the deviation starts at pm + 2 in both
    // cases.
    if (pm == std::string::npos) {
        pm = range.find("\xC2\xB1");
        pm_size = 2;
    }
    // A sign in first place has no centre before it, as in "z0_ohm=+-5"; such a range falls
    // through to the colon test and gets the message showing both forms.
    if (pm != std::string::npos && pm > 0) {
        auto c = number(range.substr(0, pm));
        std::string dev = range.substr(pm + pm_size);
        const bool percent = dev.ends_with('%');
        if (percent) dev.pop_back();
        auto d = number(dev);
        if (auto* e = std::get_if<parse_error>(&c)) return bad_input(at + e->message);
        if (auto* e = std::get_if<parse_error>(&d)) return bad_input(at + e->message);
        const double centre = std::get<double>(c);
        // A percentage is of the centre's magnitude, so a negative centre still gives a positive
        // size: "50+-10%" gives 5 and limits 45 to 55, "-20+-10%" gives 2 and limits -22 to -18.
        const double size =
            percent ? std::get<double>(d) / 100 * std::fabs(centre) : std::get<double>(d);
        // Written as a negated comparison so that a NaN is refused along with negative sizes; the
        // same holds for the LO and HI test below.
        if (!(size >= 0)) return bad_input(at + "a deviation is not below zero");
        l.lo = centre - size;
        l.hi = centre + size;
        return std::nullopt;
    }
    const std::size_t colon = range.find(':');
    if (colon == std::string::npos)
        return bad_input(at + "write KEY=LO:HI (LO: or :HI for one end) or KEY=C+-D");
    for (int side = 0; side < 2; ++side) {
        const std::string end = side == 0 ? range.substr(0, colon) : range.substr(colon + 1);
        // An empty end keeps the bound l came in with: "45:" sets only lo, ":55" only hi.
        if (end.empty()) continue;
        auto v = number(end);
        if (auto* e = std::get_if<parse_error>(&v)) return bad_input(at + e->message);
        (side == 0 ? l.lo : l.hi) = std::get<double>(v);
    }
    // A lone ":" passes the loop without setting either end, so it is caught here.
    if (colon == 0 && colon + 1 == range.size()) return bad_input(at + "give LO, HI or both");
    if (!(l.lo <= l.hi)) return bad_input(at + "LO is above HI");
    return std::nullopt;
}

std::optional<run_failure> read_signoff(const command_options& options, const run_inputs& in,
                                        bool synthesis, const length_unit* bare_length,
                                        run_settings& s) {
    const signoff_words r{options, in, synthesis, bare_length, s};
    // plan is the same object as r.s.signoff, so what one reader adds is at once visible to the
    // next and to whoever holds s.
    signoff_plan& plan = s.signoff;
    if (auto f = read_tolerances(r, plan)) return f;
    if (auto f = read_monte_carlo(r, plan)) return f;
    if (auto f = read_limits(r, plan)) return f;
    if (!plan.active()) return std::nullopt;
    if (auto f = read_histogram(r, plan)) return f;
    // The field solver is as exact as its accuracy; the classic model computes in single
    // precision.
    if (s.solver == solver_kind::field) plan.beyond_margin = s.field.solver.accuracy;
    // Comes after the field solver's line, so the classic model's margin wins if both conditions
    // hold.
    if (s.model == line_model::classic) plan.beyond_margin = 1e-6;
    if (auto e = check_signoff(r.in, s, synthesis, plan)) return bad_input(in_option_words(*e));
    const std::size_t cases = cases_per_point(plan);
    const std::size_t points = in.combination_count();
    const std::size_t max_rows =
        r.options.given("--max-rows") ? r.options.count("--max-rows") : default_max_rows;
    // Dividing avoids the overflow that points * cases could have, and rounding down keeps the
    // test exact: with 10 rows allowed and 3 cases, the quotient is 3, so 3 points (9 rows) pass
    // and 4 points (12 rows) are refused.
    if (points > max_rows / cases)
        return bad_input("the tolerance box makes " + std::to_string(cases) + " rows for each of " +
                         std::to_string(points) + " points, more than --max-rows " +
                         std::to_string(max_rows) + "; give a larger --max-rows to make them");
    return std::nullopt;
}

} // namespace mline
