/*
 * Solves a conductor cross-section read from a file at each combination of its swept parameters
 * and writes the results as rows. run_stackup loads the model, turns the --set texts into sweeps,
 * fixes the lead and value keys and refuses runs with too many rows, all before the first field
 * solve. It then steps a point_counter and hands each combination to stackup_run. An analysis
 * solves the geometry once and reads it at each frequency; a synthesis searches for parameter
 * values anew for each frequency and target. Both paths end in stackup_run::write, which owns the
 * row count and the moment the header goes out. The order in which the lead keys are built has to
 * match the order in which the rows fill them.
 */
#include "tools/mline/commands/stackup_command.hpp"
#include "engine/signoff/box_cases.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/option_table.hpp"
#include "tools/mline/commands/stackup_synthesis.hpp"
#include "tools/mline/commands/stackup_tolerance.hpp"
#include "tools/mline/commands/stackup_values.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/inputs/nearest_name.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/sweep.hpp"
#include "tools/mline/files/regular_file.hpp"
#include "tools/mline/plots/field_picture.hpp"

namespace mline {

namespace {

// --columns: the keys kept, after the set parameters and the frequency; an unknown key is
// named with the nearest.
std::variant<std::vector<bool>, run_failure> chosen_keys(const std::vector<std::string>& columns,
                                                         const std::vector<keyed_value>& keys) {
    // Parallel to keys: all true when no column is named, otherwise all false until a name turns
    // its flag on. Output therefore follows the order of keys, not the order typed, and naming a
    // column twice changes nothing.
    std::vector<bool> kept(keys.size(), columns.empty());
    std::vector<std::string> names;
    for (const keyed_value& k : keys)
        names.push_back(k.key);
    for (const std::string& c : columns) {
        // The loop goes on after "all", so a misspelt name beside it is still refused.
        if (c == "all") {
            std::fill(kept.begin(), kept.end(), true);
            continue;
        }
        const auto at = std::find(names.begin(), names.end(), c);
        if (at == names.end())
            return run_failure{"--columns " + c + ": not a key of this stackup" +
                                   did_you_mean(c, names) + "; its keys are " + names.front() +
                                   " to " + names.back(),
                               2};
        kept[static_cast<std::size_t>(at - names.begin())] = true;
    }
    return kept;
}

// The part goes between the key and its unit: z0 with "_target" and "_ohm" gives z0_target_ohm,
// while eeff, which has no unit, gives eeff_target.
std::string goal_key(const stackup_goal_kind& kind, const char* part) {
    return std::string(kind.key) + part + kind.key_unit;
}

std::string list_of(const std::vector<std::string>& names) {
    std::string l;
    for (const std::string& n : names)
        l += (l.empty() ? "" : ", ") + n;
    return l;
}

// What a synthesis solves: the parameter of each target, checked against the file.
std::variant<std::vector<std::size_t>, run_failure>
solved_parameters(const stackup_request& r, const stackup_model& model,
                  const std::vector<parameter_sweep>& sweeps, std::size_t signals) {
    const std::vector<std::string> names = model.parameter_names();
    const auto bad = [](std::string m) { return run_failure{std::move(m), 2}; };
    if (r.targets.empty())
        return bad("synthesize --stackup: give a target, " + stackup_goal_names());
    for (const auto& t : r.targets) {
        // Null for an input that is no stackup target. The option's name comes from the id itself,
        // so it is at hand for that message too.
        const stackup_goal_kind* kind = stackup_goal_of(t.first);
        const std::string option = "{" + std::string(traits_of(t.first).name) + "}";
        if (!kind)
            return bad(option + ": not a target of a stackup; its targets are " +
                       stackup_goal_names());
        // A goal kind with 0 signals, such as eeff or delay, fits any stackup; z0 needs exactly
        // one signal and the pair impedances exactly two.
        if (kind->signals != 0 && kind->signals != signals)
            return bad(option + ": needs " + (kind->signals == 1 ? "one signal" : "two signals") +
                       ", and the stackup has " + std::to_string(signals));
    }
    if (r.solve.empty())
        return bad("synthesize --stackup: --solve NAME names the parameter that the target sets" +
                   (names.empty() ? std::string("; the file has no [parameters]")
                                  : "; its parameters are " + list_of(names)));
    // Targets and solved parameters pair up by position: solve[k] is varied to meet targets[k].
    // synthesis_point indexes both with the same k and relies on equal sizes.
    if (r.solve.size() != r.targets.size())
        return bad("--solve " + list_of(r.solve) + ": one parameter for each target, and there " +
                   (r.targets.size() == 1 ? "is 1" : "are " + std::to_string(r.targets.size())));
    std::vector<std::size_t> solved;
    for (const std::string& name : r.solve) {
        const auto index = model.find_parameter(name);
        if (!index)
            return bad("--solve " + name + ": not a parameter of the stackup" +
                       did_you_mean(name, names) +
                       (names.empty() ? "; the file has no [parameters]"
                                      : "; its parameters are " + list_of(names)));
        // Compared by index into the model's parameters. One parameter cannot be the unknown of
        // two goals.
        if (std::find(solved.begin(), solved.end(), *index) != solved.end())
            return bad("--solve " + name + " is named twice");
        // A swept parameter is already fixed at each point; solving it as well would put two
        // settings for one index in the same list.
        for (const parameter_sweep& p : sweeps)
            if (p.index == *index) return bad("--solve " + name + ": --set gives it too");
        solved.push_back(*index);
    }
    return solved;
}

// The keys kept by --columns.
std::vector<keyed_value> row_of_kept(const std::vector<keyed_value>& keys,
                                     const std::vector<bool>& kept) {
    // Walks keys and kept together, so both must have the same length.
    std::vector<keyed_value> out;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (kept[k]) out.push_back(keys[k]);
    return out;
}

using box_cases_count = std::size_t;
// The solves of one point's tolerance box.
box_cases_count case_count(const stackup_signoff& s) {
    // Only counts the cases, which lets run_stackup refuse an oversized box before any of it is
    // solved.
    return box_cases(s.parameters.size(), s.plan.monte_carlo).count();
}

// One combination of the set parameters: the index of each one's value.
struct point_counter {
    std::vector<std::size_t> at;
    // Counts like an odometer with the last sweep fastest. Sweeps of 2 and 3 values go (0,0),
    // (0,1), (0,2), (1,0) and so on to (1,2); the next call resets both digits and returns false.
    // With no sweeps it returns false at once, so the caller's do-while handles the single point
    // of the file's own values.
    bool next(const std::vector<parameter_sweep>& sweeps) {
        for (std::size_t k = sweeps.size(); k-- > 0;) {
            if (++at[k] < sweeps[k].values.size()) return true;
            at[k] = 0;
        }
        return false;
    }
};

// Holds references to run_stackup's locals, so it must not outlive that call. It is initialised as
// an aggregate, by position: moving or adding a member means changing the initialiser there too.
struct stackup_run {
    const stackup_request& request;
    const stackup_model& model;
    const std::vector<parameter_sweep>& sweeps;
    const std::vector<bool>& kept;
    const std::vector<std::size_t>& solved; // a synthesis': the parameter of each target
    const std::vector<keyed_value>& keys;
    const std::vector<keyed_value>& lead; // the keys before the values: inputs, a synthesis'
    const keyed_row& header;
    const stackup_signoff& signoff;
    row_writer& writer;
    run_warnings& warn;
    // Rows handed to write so far, failed ones included. rows + 1 tells toleranced_stackup_rows
    // the number of the next row.
    std::size_t rows = 0;
    bool limits_broken = false;
    // Kept with first_solution for the field picture; the two are set together.
    std::optional<fields::cross_section> first_cs;
    std::optional<fields::field_solution> first_solution;

    // Values must come in the order of keys, since kept is indexed by the same position. A failed
    // point passes keys itself, so its row still has a cell for each kept column.
    keyed_row row_of(const std::vector<keyed_value>& inputs, std::vector<keyed_value> values) {
        keyed_row row{inputs, ""};
        for (std::size_t k = 0; k < values.size(); ++k)
            if (kept[k]) row.values.push_back(std::move(values[k]));
        return row;
    }

    void write(keyed_row& row) {
        // The header once the first point is solved: a failed solve of the file's own
        // values writes nothing.
        if (rows++ == 0) writer.header(header);
        // Only a row without an error is tested for unwritable values, so an earlier reason for
        // failure is not overwritten.
        if (!row.failed())
            if (auto key = writer.unwritable(row))
                row.error = "the field solver gives no finite " + *key;
        // Asked again because the test above may just have failed the row. The row is written
        // either way, which keeps the row numbers in the warnings in step with the output.
        if (row.failed())
            warn.row_failed("row " + std::to_string(rows) + " has no values: " + row.error);
        writer.row(row);
    }

    // Every frequency of one combination of the set parameters. The file's own values alone
    // (no --set) fail the run as a whole where the solver fails.
    void settings_of(const std::vector<std::size_t>& at, std::vector<parameter_setting>& settings,
                     std::vector<keyed_value>& inputs) const {
        // Fills both lists in the order of the sweeps, the same order in which run_stackup puts
        // their keys in lead.
        for (std::size_t k = 0; k < sweeps.size(); ++k) {
            const parameter_sweep& p = sweeps[k];
            settings.push_back({p.index, p.values[at[k]], p.length});
            inputs.push_back({parameter_key(p), p.values[at[k]], p.length ? "m" : "", true});
        }
    }

    // Every frequency and combination of the targets at one combination of the set
    // parameters: a solve of the goals' parameters each.
    void synthesis_point(const std::vector<std::size_t>& at) {
        std::vector<parameter_setting> settings;
        std::vector<keyed_value> inputs;
        settings_of(at, settings, inputs);
        const auto& targets = request.targets;
        // One value index for each target: a second odometer, inside the one over the set
        // parameters.
        std::vector<std::size_t> t(targets.size(), 0);
        for (;;) {
            std::vector<stackup_goal> goals;
            for (std::size_t k = 0; k < targets.size(); ++k)
                goals.push_back(
                    {stackup_goal_of(targets[k].first), solved[k], targets[k].second[t[k]]});
            for (double f : request.f_hz) {
                // Each frequency is a search of its own, because the impedance or eeff reached is
                // read at that frequency. It starts from the model's values under these settings,
                // not from the answer of the row before.
                const solved_stackup s =
                    solve_stackup(model, settings, goals, f, request.solver, request.file);
                std::vector<keyed_value> lead_values = inputs;
                lead_values.push_back({"f_hz", f, "Hz", true});
                for (const stackup_goal& g : goals)
                    lead_values.push_back(
                        {goal_key(*g.kind, "_target"), g.value, g.kind->unit, true});
                // After a failed search s.solved and s.achieved are empty, so 0 fills the cell
                // rather than an index past the end. The row's error marks it as failed.
                for (std::size_t k = 0; k < goals.size(); ++k) {
                    const stackup_parameter& p = model.parameters()[goals[k].parameter];
                    lead_values.push_back({p.kind == dimension::plain ? p.name : p.name + "_m",
                                           s.error.empty() ? s.solved[k].value : 0,
                                           p.kind == dimension::plain ? "" : "m"});
                }
                // Achieved less wanted, in the goal's unit: 49.9 ohm for a target of 50 gives
                // -0.1.
                for (std::size_t k = 0; k < goals.size(); ++k)
                    lead_values.push_back({goal_key(*goals[k].kind, "_error"),
                                           s.error.empty() ? s.achieved[k] - goals[k].value : 0,
                                           goals[k].kind->unit});
                // The inputs and the frequency are passed to the box separately, so only what
                // follows them in lead_values goes along as "after". With one set parameter that
                // starts at index 2, past the parameter and f_hz.
                if (signoff.active()) {
                    // The tolerance box about the design found.
                    const std::vector<keyed_value> after(
                        lead_values.begin() + static_cast<std::ptrdiff_t>(inputs.size() + 1),
                        lead_values.end());
                    // The set parameters followed by the solved ones. No index occurs twice, since
                    // solved_parameters refuses a parameter that --set also gives.
                    std::vector<parameter_setting> found = settings;
                    found.insert(found.end(), s.solved.begin(), s.solved.end());
                    std::vector<keyed_row> boxed;
                    if (s.error.empty())
                        boxed = toleranced_stackup_rows(model, found, signoff, inputs, after, {f},
                                                        keys, kept, request.solver, request.file,
                                                        rows + 1, warn, limits_broken);
                    else
                        boxed.push_back({lead_values, in_option_words(s.error)});
                    // A failed search has one row without values, padded here with the box's own
                    // keys so that its cells match the header.
                    for (keyed_row& row : boxed) {
                        if (!s.error.empty())
                            for (const keyed_value& v : toleranced_keys(signoff, keys, kept))
                                row.values.push_back(v);
                        write(row);
                    }
                    continue;
                }
                // solve_stackup fills cs and solution together, so testing the solution is enough
                // before reading *s.cs.
                keyed_row row = s.solution
                                    ? row_of(lead_values,
                                             values_at(signal_names(*s.cs), s.solution->at(f),
                                                       s.solution->error_estimate(),
                                                       static_cast<double>(s.solution->unknowns())))
                                    : row_of(lead_values, keys);
                row.error = in_option_words(s.error);
                write(row);
            }
            // Steps the last target fastest. With 2 and 3 values, t = (0,2) resets the second
            // index and moves the first, giving (1,0). From (1,2) both reset, and the final k--
            // takes k from 0 round to the largest size_t, which is the sign that all combinations
            // are done.
            std::size_t k = t.size();
            while (k-- > 0 && ++t[k] == targets[k].second.size())
                t[k] = 0;
            if (k == static_cast<std::size_t>(-1)) return;
        }
    }

    // Returns a failure only when the file's own values, with no --set, cannot be solved; in a
    // sweep the same error becomes failed rows and the run goes on.
    std::optional<run_failure> point(const std::vector<std::size_t>& at) {
        std::vector<parameter_setting> settings;
        std::vector<keyed_value> inputs;
        settings_of(at, settings, inputs);
        // The box takes the whole frequency list in one call and has no synthesis values to add,
        // hence the empty list.
        if (signoff.active()) {
            for (keyed_row& row : toleranced_stackup_rows(
                     model, settings, signoff, inputs, {}, request.f_hz, keys, kept, request.solver,
                     request.file, rows + 1, warn, limits_broken))
                write(row);
            return std::nullopt;
        }
        std::string error;
        std::optional<fields::cross_section> cs;
        std::optional<fields::field_solution> s;
        auto made = model.cross_section_at(settings);
        if (auto* e = std::get_if<parse_error>(&made)) error = e->message;
        try {
            // std::get would throw if made held the parse error, so the geometry is taken only
            // when no error was recorded.
            if (error.empty()) {
                cs = std::move(std::get<fields::cross_section>(made));
                fields::validate(*cs);
                s.emplace(*cs, request.solver);
            }
        } catch (const fields::cross_section_error& e) {
            // No early return here: without --set this same geometry already passed validate in
            // load_stackup_model, so in practice a swept value brought it about.
            error = request.file + ": " + e.what();
        } catch (const fields::accuracy_not_reached& e) {
            error = request.file + ": " + e.what();
            // Status 1 for a solve that misses its accuracy, against 2 below for a model that the
            // solver refuses.
            if (sweeps.empty()) return run_failure{error, 1};
        } catch (const lines::model_error& e) {
            error = request.file + ": " + in_option_words(e.what());
            if (sweeps.empty()) return run_failure{error, 2};
        }
        // One solve serves all frequencies. A failed point still writes a row for each of them,
        // with the same error.
        for (double f : request.f_hz) {
            std::vector<keyed_value> row_inputs = inputs;
            row_inputs.push_back({"f_hz", f, "Hz", true});
            keyed_row row =
                s ? row_of(row_inputs, values_at(signal_names(*cs), s->at(f), s->error_estimate(),
                                                 static_cast<double>(s->unknowns())))
                  : row_of(row_inputs, keys);
            row.error = error;
            write(row);
        }
        // Only the first point that solves is kept. Moving from cs and s is fine here because the
        // rows above have already been written.
        if (s && !first_solution) {
            first_cs = std::move(cs);
            first_solution = std::move(s);
        }
        return std::nullopt;
    }
};

} // namespace

// Follows how the value was given, not the file's kind: a parameter that is zero in the file takes
// "_m" only if --set gave it a length.
std::string parameter_key(const parameter_sweep& p) {
    return p.length ? p.name + "_m" : p.name;
}

std::variant<stackup_model, run_failure> load_stackup_model(const std::string& file) {
    const auto text = read_regular_file(file);
    if (auto* e = std::get_if<file_read_error>(&text)) return run_failure{e->message, 2};
    auto model = parse_stackup(std::get<std::string>(text), file);
    if (auto* e = std::get_if<parse_error>(&model)) return run_failure{e->message, 2};
    // The model is built once at its own values only to validate it, so a faulty file stops the
    // run before any sweep. Only errors from validate become a failure here; std::get relies on a
    // parsed model yielding a cross-section.
    auto cs = std::get<stackup_model>(model).cross_section_at();
    try {
        fields::validate(std::get<fields::cross_section>(cs));
    } catch (const fields::cross_section_error& e) {
        return run_failure{file + ": " + e.what(), 2};
    }
    return std::get<stackup_model>(model);
}

std::variant<fields::cross_section, run_failure> load_stackup(const std::string& file) {
    auto model = load_stackup_model(file);
    if (auto* f = std::get_if<run_failure>(&model)) return *f;
    // Built again from the model, since the cross-section validated during loading is not
    // returned.
    return std::get<fields::cross_section>(std::get<stackup_model>(model).cross_section_at());
}

std::variant<std::vector<parameter_sweep>, run_failure>
read_parameter_sweeps(const std::vector<std::string>& sets, const stackup_model& model,
                      const length_unit* bare_length) {
    std::vector<parameter_sweep> out;
    const std::vector<std::string> names = model.parameter_names();
    for (const std::string& set : sets) {
        const std::size_t eq = set.find('=');
        // The first '=' splits the text, and both sides must be non-empty: "w=0.1mm" gives w and
        // 0.1mm, while "=1" and "w=" are refused.
        if (eq == std::string::npos || eq == 0 || eq + 1 == set.size())
            return run_failure{"--set " + set + ": give NAME=VALUE, as --set w=0.1mm", 2};
        const std::string name = set.substr(0, eq), text = set.substr(eq + 1);
        const auto index = model.find_parameter(name);
        if (!index)
            return run_failure{"--set " + name + ": not a parameter of the stackup" +
                                   did_you_mean(name, names) +
                                   (names.empty() ? "; the file has no [parameters]"
                                                  : "; its parameters are " +
                                                        [&] {
                                                            std::string l;
                                                            for (const std::string& n : names)
                                                                l += (l.empty() ? "" : ", ") + n;
                                                            return l;
                                                        }()),
                               2};
        // Compared by index, so each parameter has at most one sweep.
        for (const parameter_sweep& p : out)
            if (p.index == *index)
                return run_failure{"--set " + name +
                                       " is given twice; give it once (a list of "
                                       "values is a,b,c)",
                                   2};
        // The file's kind settles whether the value is a length, except for "either", where the
        // text decides: "0.1mm" contains letters of a unit and is a length, "1e-3" is plain.
        const dimension kind = model.parameters()[*index].kind;
        // A length where the file's parameter is one; zero in the file takes either.
        const bool length =
            kind == dimension::length ||
            (kind == dimension::either && std::any_of(text.begin(), text.end(), [](char c) {
                 // An 'e' is passed over because it may be an exponent. The byte 0xC2 begins the
                 // micro sign in UTF-8, so a unit written with it counts as well.
                 return (c >= 'a' && c <= 'z' && c != 'e') || c == '\xC2';
             }));
        const std::string option = "{set " + name + "}";
        const auto values = parse_sweep(text, length ? quantity_kind::length : quantity_kind::plain,
                                        {option, bare_length});
        if (auto* e = std::get_if<parse_error>(&values))
            return run_failure{"--set " + name + ": " + e->message, 2};
        out.push_back({*index, name, std::get<sweep_values>(values).values, length});
    }
    return out;
}

std::optional<run_failure> run_stackup(const stackup_request& r, output_sink& sink,
                                       run_warnings& warn, bool* limits_broken) {
    auto loaded = load_stackup_model(r.file);
    if (auto* f = std::get_if<run_failure>(&loaded)) return *f;
    const stackup_model& model = std::get<stackup_model>(loaded);
    auto swept = read_parameter_sweeps(r.sets, model, r.bare_length);
    if (auto* f = std::get_if<run_failure>(&swept)) return *f;
    const std::vector<parameter_sweep>& sweeps = std::get<std::vector<parameter_sweep>>(swept);
    // Without a limit the cap is one below the largest size_t, so that cap + 1 can still stand for
    // "too many".
    const std::size_t cap = r.max_rows ? r.max_rows : std::numeric_limits<std::size_t>::max() - 1;
    // The product saturates instead of overflowing: with a cap of 100, 30 rows and a sweep of 4
    // values, 30 exceeds 100 / 4 = 25 and the count becomes 101. It stays there through later
    // factors. Each sweep must hold at least one value, as its size is a divisor.
    std::size_t count = r.f_hz.size();
    for (const parameter_sweep& p : sweeps)
        count = count > cap / p.values.size() ? cap + 1 : count * p.values.size();
    const std::vector<std::string> signals =
        signal_names(std::get<fields::cross_section>(model.cross_section_at()));
    const std::vector<keyed_value> keys = keys_of(signals);
    std::vector<std::size_t> solved;
    std::vector<keyed_value> lead;
    // Only the keys matter here, the zeros being placeholders. The order is set parameters, f_hz,
    // targets, solved parameters, errors, and synthesis_point must build its lead values in the
    // same one.
    for (const parameter_sweep& p : sweeps)
        lead.push_back({parameter_key(p), 0, "", true});
    lead.push_back({"f_hz", 0, "Hz", true});
    if (r.synthesis) {
        auto s = solved_parameters(r, model, sweeps, signals.size());
        if (auto* f = std::get_if<run_failure>(&s)) return *f;
        solved = std::get<std::vector<std::size_t>>(s);
        // Every target has a goal kind by now, since solved_parameters has returned a failure for
        // any that does not, so the pointer can be dereferenced.
        for (const auto& t : r.targets) {
            lead.push_back({goal_key(*stackup_goal_of(t.first), "_target"), 0, "", true});
            count = count > cap / t.second.size() ? cap + 1 : count * t.second.size();
        }
        for (std::size_t i : solved) {
            const stackup_parameter& p = model.parameters()[i];
            lead.push_back({p.kind == dimension::plain ? p.name : p.name + "_m", 0, ""});
        }
        // A loop of its own, so that the errors come after all the solved parameters, as they do
        // in the rows.
        for (const auto& t : r.targets)
            lead.push_back({goal_key(*stackup_goal_of(t.first), "_error"), 0, ""});
    }
    if (r.max_rows && count > r.max_rows)
        return run_failure{"the run would make more than " + std::to_string(r.max_rows) +
                               " rows (--set, the targets and --f multiply); --max-rows allows "
                               "more",
                           2};
    auto kept = chosen_keys(r.columns, keys);
    if (auto* f = std::get_if<run_failure>(&kept)) return *f;
    auto read = read_stackup_signoff(r.tolerances, r.limits, r.monte_carlo, model, keys,
                                     r.bare_length, r.solver.accuracy);
    if (auto* f = std::get_if<run_failure>(&read)) return *f;
    const stackup_signoff& signoff = std::get<stackup_signoff>(read);
    // Dividing avoids overflow in count * cases: with a cap of 1000 and 9 cases, 111 rows pass and
    // 112 are refused.
    if (signoff.active()) {
        const box_cases_count cases = case_count(signoff);
        if (count > cap / cases)
            return run_failure{"the tolerance box makes " + std::to_string(cases) +
                                   " solves for each of " + std::to_string(count) +
                                   " rows, more than --max-rows " + std::to_string(cap) +
                                   "; give a larger --max-rows to make them",
                               2};
    }
    keyed_row header{lead, ""};
    // Chosen with the same kept flags as the rows, so header and rows have the same columns.
    for (const keyed_value& v :
         signoff.active() ? toleranced_keys(signoff, keys, std::get<std::vector<bool>>(kept))
                          : row_of_kept(keys, std::get<std::vector<bool>>(kept)))
        header.values.push_back(v);
    // j runs over lead and then keys as if they were one list. Keys dropped by --columns are
    // compared too, so whether a name clashes does not depend on the columns asked for. A plain
    // parameter called f_hz, for instance, clashes with the frequency's key once it is set.
    for (std::size_t i = 0; i < lead.size(); ++i)
        for (std::size_t j = 0; j < lead.size() + keys.size(); ++j)
            if (j != i && lead[i].key == (j < lead.size() ? lead[j] : keys[j - lead.size()]).key)
                return run_failure{"the stackup's parameter key " + lead[i].key +
                                       " is an output key too; rename the parameter",
                                   2};
    row_writer writer(r.format, sink);
    // In the order of stackup_run's members; the last four are the row count, the limits flag and
    // the two empty picture fields.
    stackup_run run{r,       model,  sweeps, std::get<std::vector<bool>>(kept),
                    solved,  keys,   lead,   header,
                    signoff, writer, warn,   0,
                    false,   {},     {}};
    point_counter at{std::vector<std::size_t>(sweeps.size(), 0)};
    do {
        if (r.synthesis)
            run.synthesis_point(at.at);
        else if (auto f = run.point(at.at))
            return f;
        // A sink that no longer takes output ends the run early without a run_failure;
        // *limits_broken is then left as it was and no picture is drawn.
        if (sink.failed()) return std::nullopt;
    } while (at.next(sweeps));
    if (limits_broken) *limits_broken = run.limits_broken;
    // first_solution is set only by an analysis without a tolerance box, so a synthesis or a
    // toleranced run draws nothing. In a sweep the picture shows the first point that solved.
    if (!r.picture.empty() && run.first_solution)
        return write_field_picture(r.picture, *run.first_cs, *run.first_solution, r.png_dpi);
    return std::nullopt;
}

} // namespace mline
