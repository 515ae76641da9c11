/*
 * Checks a stackup's impedance, loss and other keys over a box of parameter tolerances and against
 * limits. read_stackup_signoff turns the option texts into a plan whose indices point into the
 * model's parameters and the list of keys, so later calls need that same model and key order.
 * toleranced_stackup_rows builds the cases of one point, solves them in blocks and feeds their
 * values in case order to one summary per frequency, from which the rows and warnings are made.
 * toleranced_keys lists the columns of those rows, so its order and the rows' order must change
 * together.
 */
#include "tools/mline/commands/stackup_tolerance.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "engine/inputs/nearest_name.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/signoff/box_cases.hpp"
#include "engine/signoff/key_statistics.hpp"
#include "engine/signoff/tolerance_range.hpp"
#include "tools/mline/cli/signoff_options.hpp"
#include "tools/mline/commands/stackup_values.hpp"

namespace mline {

namespace {

// Both the parsing of a range and the settings made for a case ask this, so a tolerance read as a
// length is also set as one.
bool is_length(const stackup_model& m, std::size_t i) {
    return m.parameters()[i].kind != dimension::plain;
}

// One frequency's summary of the box, as its cases arrive.
struct frequency_summary {
    std::vector<key_accumulator> acc;
    std::vector<std::size_t> box_outside, samples_outside; // per limit
    // Covers the nominal, the corners and the probes; samples are counted apart, below.
    bool all_inside = true;
    std::size_t samples_inside = 0;

    // Tests one case against the limits and counts it in outside for each limit it breaks. There
    // is no early exit: a case that breaks two limits must raise both counts, as each limit gets
    // its own message.
    bool within(const stackup_signoff& s, const std::vector<keyed_value>& v,
                std::vector<std::size_t>& outside) const {
        bool inside = true;
        for (std::size_t l = 0; l < s.limited.size(); ++l)
            if (!s.plan.limits[l].holds(v[s.limited[l]].value)) {
                ++outside[l];
                inside = false;
            }
        return inside;
    }

    void add(const stackup_signoff& s, case_kind kind, std::size_t c, bool in_box,
             const std::vector<keyed_value>& v) {
        // A sample changes only the sample counts, and the other kinds only the box's. In the
        // second branch within stands before all_inside, since the other order would short-circuit
        // after the first break and leave later cases out of box_outside.
        if (kind == case_kind::sample)
            samples_inside += within(s, v, samples_outside) ? 1 : 0;
        else
            all_inside = within(s, v, box_outside) && all_inside;
        // Values and accumulators are matched by position alone, which holds because the keys and
        // their order depend on the signals' names and not on the dimensions.
        for (std::size_t q = 0; q < v.size(); ++q) {
            const double x = v[q].value;
            if (kind == case_kind::nominal) acc[q].nominal(x);
            if (kind == case_kind::corner) acc[q].corner(x, c);
            if (kind == case_kind::sample) acc[q].sample(x);
            // Probes, and samples that fell in the box, are offered for comparison with the
            // corners. A sample outside the box is left out, as it may pass the corners' values
            // without the key being non-monotone.
            if ((kind == case_kind::probe || kind == case_kind::sample) && in_box)
                acc[q].inside(x, c);
        }
    }
};

} // namespace

std::variant<stackup_signoff, run_failure>
read_stackup_signoff(const std::vector<std::string>& tolerances,
                     const std::vector<std::string>& limits, const monte_carlo_plan& mc,
                     const stackup_model& model, const std::vector<keyed_value>& keys,
                     const length_unit* bare_length, double accuracy) {
    stackup_signoff s;
    s.plan.monte_carlo = mc;
    s.plan.beyond_margin = accuracy;
    const std::vector<std::string> names = model.parameter_names();
    for (const std::string& item : tolerances) {
        // Splits at the first equals sign: "w=+-10%" has it at 1, giving the name "w" and the text
        // "+-10%". At position 0 the name would be empty, so that is refused too.
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0)
            return bad_input("--tolerance " + item + ": write NAME=RANGE, as w=+-10%");
        const std::string name = item.substr(0, eq), text = item.substr(eq + 1);
        const auto index = model.find_parameter(name);
        if (!index) {
            std::string list;
            for (const std::string& n : names)
                list += (list.empty() ? "" : ", ") + n;
            return bad_input("--tolerance " + name + ": not a parameter of the stackup" +
                             did_you_mean(name, names) +
                             (names.empty() ? "; the file has no [parameters]"
                                            : "; its parameters are " + list));
        }
        // Compared by index, so a parameter takes one axis of the box at most.
        if (std::find(s.parameters.begin(), s.parameters.end(), *index) != s.parameters.end())
            return bad_input("--tolerance " + name + " is given twice");
        auto range = parse_tolerance_range(
            text, is_length(model, *index) ? quantity_kind::length : quantity_kind::plain,
            {"", bare_length});
        if (auto* e = std::get_if<parse_error>(&range))
            return bad_input("--tolerance " + item + ": " + e->message);
        // The two lists grow together: scalars[j] and parameters[j] describe the same axis, and
        // the case values use that j as well.
        s.plan.scalars.push_back({name, std::get<tolerance_range>(range), text});
        s.parameters.push_back(*index);
    }
    // The corners double with each parameter, so the count is bounded here, before any case is
    // made.
    if (s.parameters.size() > max_toleranced_scalars)
        return bad_input("--tolerance: at most " + std::to_string(max_toleranced_scalars) +
                         " parameters (2^" + std::to_string(max_toleranced_scalars) + " corners)");
    if (mc.samples > 0 && s.parameters.empty())
        return bad_input("--monte-carlo: needs --tolerance");
    std::vector<std::string> key_names;
    for (const keyed_value& k : keys)
        key_names.push_back(k.key);
    // Each limit's key becomes a position in keys, and limited[l] stays paired with limits[l]. The
    // search covers the keys given, kept for output or not, and one key may have several limits.
    for (const std::string& item : limits) {
        key_limit l;
        if (auto f = read_limit(item, l)) return *f;
        const auto at = std::find(key_names.begin(), key_names.end(), l.key);
        if (at == key_names.end())
            return bad_input("--limit " + l.key + ": not a key of this stackup" +
                             did_you_mean(l.key, key_names));
        s.limited.push_back(static_cast<std::size_t>(at - key_names.begin()));
        s.plan.limits.push_back(std::move(l));
    }
    return s;
}

// The zeros only fill the places; the names and units matter. With two keys kept, a toleranced
// parameter, Monte Carlo and a limit, each key takes 1 + 2 + 5 = 8 columns and the yield one more,
// 17 in all. Without toleranced parameters a key has its own column only.
std::vector<keyed_value> toleranced_keys(const stackup_signoff& s,
                                         const std::vector<keyed_value>& keys,
                                         const std::vector<bool>& kept) {
    std::vector<keyed_value> out;
    const bool spread = s.plan.monte_carlo.samples > 0;
    for (std::size_t q = 0; q < keys.size(); ++q) {
        if (!kept[q]) continue;
        const keyed_value& k = keys[q];
        out.push_back(k);
        if (s.parameters.empty()) continue;
        for (const char* part : {"_min", "_max"})
            out.push_back({k.key + part, 0, k.unit});
        if (spread)
            for (const char* part : {"_mean", "_sigma", "_lo", "_median", "_hi"})
                out.push_back({k.key + part, 0, k.unit});
    }
    if (!s.plan.limits.empty()) out.push_back({"yield", 0, ""});
    return out;
}

std::vector<keyed_row>
toleranced_stackup_rows(const stackup_model& model, const std::vector<parameter_setting>& settings,
                        const stackup_signoff& s, const std::vector<keyed_value>& inputs,
                        const std::vector<keyed_value>& after_f, const std::vector<double>& f_hz,
                        const std::vector<keyed_value>& keys, const std::vector<bool>& kept,
                        const fields::solve_options& solver, const std::string& file,
                        std::size_t first_row, run_warnings& warn, bool& limits_broken) {
    const std::size_t k = s.parameters.size();
    const box_cases cases(k, s.plan.monte_carlo);
    // The box is centred on the values with this point's settings applied, so a swept or solved
    // parameter carries its tolerance along.
    const std::vector<double> nominal = model.parameter_values_at(settings);
    std::vector<scalar_box> box;
    std::vector<std::string> names;
    for (std::size_t j = 0; j < k; ++j) {
        const double x = nominal[s.parameters[j]];
        const auto [lo, hi] = s.plan.scalars[j].range.around(x);
        box.push_back({x, lo, hi});
        names.push_back(s.plan.scalars[j].name);
    }
    std::vector<frequency_summary> at_f(f_hz.size());
    for (frequency_summary& f : at_f) {
        f.acc.resize(keys.size());
        f.box_outside.resize(s.limited.size());
        f.samples_outside.resize(s.limited.size());
    }
    std::string error, first_failure;
    std::size_t failed_samples = 0;
    // Written as a negated test so that a NaN bound or value also fails. An error set here keeps
    // the case loop from starting, and each frequency then gets a failed row; if several
    // parameters fail, the last one is named.
    for (std::size_t j = 0; j < k; ++j)
        if (!(box[j].lo <= box[j].nominal && box[j].nominal <= box[j].hi))
            error = "the tolerance of " + names[j] + " (" + s.plan.scalars[j].text +
                    ") does not hold its value " + shortest(box[j].nominal);
    // The cases in blocks: each block's cross-sections made here (the expressions are
    // evaluated on one thread), solved on the run's threads, one case a thread at a time,
    // and taken in the cases' order, so that any thread count gives the same rows.
    const unsigned threads = std::max(1u, solver.threads);
    // Cases that run side by side each solve on one thread, or the thread count would multiply.
    fields::solve_options one = solver;
    one.threads = 1;
    struct case_result {
        std::vector<double> x;
        std::optional<fields::cross_section> cs;
        std::vector<std::vector<keyed_value>> values; // per frequency
        std::string why;
    };
    // A block limits how many cross-sections and results are held at once, and how much is solved
    // after a failure. With 8 threads it is 32 cases, so 100 cases go as 32, 32, 32 and 4. With
    // one thread it is a single case, and an error stops the run at once.
    const std::size_t block = threads == 1 ? 1 : 4 * std::size_t{threads};
    for (std::size_t first = 0; first < cases.count() && error.empty(); first += block) {
        const std::size_t n = std::min(block, cases.count() - first);
        std::vector<case_result> made(n);
        for (std::size_t i = 0; i < n; ++i) {
            case_result& m = made[i];
            m.x.resize(k);
            cases.values(first + i, box, m.x);
            // The case's values go behind the point's settings, so the list can hold a parameter
            // twice, the case's value last.
            std::vector<parameter_setting> at = settings;
            for (std::size_t j = 0; j < k; ++j)
                at.push_back({s.parameters[j], m.x[j], is_length(model, s.parameters[j])});
            // A cross-section that cannot be made leaves cs empty and the reason in why; solve
            // then skips the case, and the ordered pass below decides what the failure means.
            auto cs = model.cross_section_at(at);
            if (auto* e = std::get_if<parse_error>(&cs))
                m.why = e->message;
            else
                m.cs = std::move(std::get<fields::cross_section>(cs));
        }
        // Runs on several threads at once, so it writes to its own case_result and only reads what
        // is shared. One field solution serves all the frequencies of the case.
        const auto solve = [&](case_result& m, const fields::solve_options& opt) {
            if (!m.cs) return;
            try {
                fields::validate(*m.cs);
                const fields::field_solution solution(*m.cs, opt);
                for (double f : f_hz)
                    m.values.push_back(values_at(signal_names(*m.cs), solution.at(f),
                                                 solution.error_estimate(),
                                                 static_cast<double>(solution.unknowns())));
            } catch (const std::exception& e) {
                m.why = file + ": " + e.what();
            }
        };
        // Also reached by a last block of one case, as the 33rd case with 8 threads.
        if (n == 1) {
            solve(made[0], solver); // one case: its fill on every thread
        } else {
            // Each increment hands out a different index, so no case is solved twice, and a thread
            // that draws n or more stops. Which thread solves which case is left open.
            std::atomic<std::size_t> next{0};
            const auto work = [&] {
                for (std::size_t i; (i = next++) < n;)
                    solve(made[i], one);
            };
            std::vector<std::thread> workers;
            try {
                // Counts from 1 because the calling thread works too: 4 cases on 8 threads start 3
                // workers.
                for (unsigned t = 1; t < std::min<std::size_t>(threads, n); ++t)
                    workers.emplace_back(work);
            } catch (const std::system_error&) {
                // A thread the system cannot start: the others, and this one, share the cases.
            }
            work();
            // The joins must come before the results are read, and before next and work go out of
            // scope while workers still refer to them.
            for (std::thread& w : workers)
                w.join();
        }
        // Back on one thread, so the summaries need no lock, and the failure reported is that of
        // the earliest case whichever finished first.
        for (std::size_t i = 0; i < n && error.empty(); ++i) {
            const std::size_t c = first + i;
            const case_kind kind = cases.kind_of(c);
            const case_result& m = made[i];
            if (!m.why.empty()) {
                // The nominal, a corner or a probe without values fails the whole point. A failed
                // sample is only counted, with the first one's text kept for the warning, and
                // skips the summaries.
                if (kind != case_kind::sample)
                    error = "at the tolerance box's " + cases.name(c, names) + ": " + m.why;
                else if (failed_samples++ == 0)
                    first_failure = cases.name(c, names) + ": " + m.why;
                continue;
            }
            const bool in_box = kind != case_kind::sample || cases.in_box(box, m.x);
            for (std::size_t fi = 0; fi < f_hz.size(); ++fi)
                at_f[fi].add(s, kind, c, in_box, m.values[fi]);
        }
    }
    std::vector<keyed_row> rows;
    // Zero without toleranced parameters, which turns off the spread and the sample yield below.
    const std::size_t samples = k > 0 ? s.plan.monte_carlo.samples : 0;
    for (std::size_t fi = 0; fi < f_hz.size(); ++fi) {
        keyed_row row{inputs, error};
        row.values.push_back({"f_hz", f_hz[fi], "Hz", true});
        row.values.insert(row.values.end(), after_f.begin(), after_f.end());
        const std::string row_name = "row " + std::to_string(first_row + fi);
        if (!error.empty()) {
            // A failed row still carries the full set of columns, with zeros as placeholders, so
            // it lines up with the others.
            for (const keyed_value& v : toleranced_keys(s, keys, kept))
                row.values.push_back(v);
            rows.push_back(std::move(row));
            continue;
        }
        frequency_summary& f = at_f[fi];
        // Every key is finished, not just those kept, because a limit may stand on a key that is
        // left out of the row.
        std::vector<key_summary> summary;
        for (std::size_t q = 0; q < keys.size(); ++q)
            summary.push_back(f.acc[q].finish(samples > 0, s.plan.beyond_margin));
        for (std::size_t q = 0; q < keys.size(); ++q) {
            if (!kept[q]) continue;
            const key_summary& ks = summary[q];
            const keyed_value& key = keys[q];
            row.values.push_back({key.key, ks.nominal, key.unit});
            if (k == 0) continue;
            row.values.push_back({key.key + "_min", ks.min.value, key.unit});
            row.values.push_back({key.key + "_max", ks.max.value, key.unit});
            if (ks.spread)
                for (auto [part, v] : {std::pair{"_mean", ks.spread->mean},
                                       {"_sigma", ks.spread->sigma},
                                       {"_lo", ks.spread->lo},
                                       {"_median", ks.spread->median},
                                       {"_hi", ks.spread->hi}})
                    row.values.push_back({key.key + part, v, key.unit});
            if (ks.beyond) {
                // A value reported as beyond lies under the minimum or over the maximum, so one
                // comparison tells which: with corners from 48 to 52, a value of 53 is not below
                // and is set against the maximum.
                const bool below = ks.beyond->value < ks.min.value;
                warn.once("not monotone " + key.key,
                          row_name + ": " + key.key + " at the tolerance box's " +
                              cases.name(ks.beyond->at, names) + " is " +
                              six_digits(ks.beyond->value) + ", beyond the corners' " +
                              (below ? "minimum " : "maximum ") +
                              six_digits(below ? ks.min.value : ks.max.value) +
                              ": the key is not monotone over the box, and its min and max are "
                              "the corners'");
            }
        }
        if (!s.plan.limits.empty()) {
            // Divides by all samples drawn, so failed ones lower the yield: 950 inside of 1000,
            // with 10 failed, gives 0.95. Without samples the yield is 1 when the nominal, corners
            // and probes hold every limit, otherwise 0.
            const double yield =
                samples > 0 ? static_cast<double>(f.samples_inside) / static_cast<double>(samples)
                            : (f.all_inside ? 1.0 : 0.0);
            row.values.push_back({"yield", yield, ""});
            // The breaks come from the same cases as the yield. With samples, a corner outside a
            // limit does not by itself break it; a sample must fall outside.
            const std::vector<std::size_t>& outside =
                samples > 0 ? f.samples_outside : f.box_outside;
            for (std::size_t l = 0; l < s.limited.size(); ++l) {
                if (outside[l] == 0) continue;
                // Only ever set, not cleared, so one flag can gather the breaks of several calls;
                // the caller must start it at false.
                limits_broken = true;
                const key_summary& ks = summary[s.limited[l]];
                std::string text = row_name + ": the limit " + s.plan.limits[l].text +
                                   " is broken: " + keys[s.limited[l]].key + " ";
                // The range quoted is the corners' even when a probe or a sample broke the limit;
                // without tolerances there is just the nominal to show.
                text += k == 0 ? six_digits(ks.nominal)
                               : "from " + six_digits(ks.min.value) + " (" +
                                     cases.name(ks.min.at, names) + ") to " +
                                     six_digits(ks.max.value) + " (" +
                                     cases.name(ks.max.at, names) + ")";
                if (samples > 0)
                    text += "; " + std::to_string(outside[l]) + " of " + std::to_string(samples) +
                            " samples outside it, yield " + six_digits(yield);
                warn.once("limit " + s.plan.limits[l].text, text);
            }
        }
        rows.push_back(std::move(row));
    }
    // Given once for the point and under its first row, since a failed sample has no values at any
    // of the frequencies.
    if (failed_samples > 0)
        warn.once("failed samples", "row " + std::to_string(first_row) + ": " +
                                        std::to_string(failed_samples) + " of " +
                                        std::to_string(samples) +
                                        " Monte Carlo samples have no values (the first, " +
                                        first_failure + "); they count as outside the limits");
    return rows;
}

} // namespace mline
