/*
 * Checks the words typed for a run's line against the entry of its type, and fills the settings as
 * it goes. The type is found first because the later checks read its entry; for a synthesis the
 * plan comes before the geometry, since the inputs it solves are excused from being given. The
 * geometry rules are then tested on the extremes of the swept values. The first failure returns at
 * once with the settings partly filled, so they are to be used only after an empty result. The
 * model is read from the settings and not written, so it must be set before the call.
 */
#include "engine/inputs/line_checks.hpp"

#include <algorithm>

#include "engine/inputs/number_text.hpp"
#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

// " (did you mean stripline?)" for a mistyped type, or nothing.
std::string nearest_line_type(const std::string& typed) {
    std::vector<std::string> names;
    for (const line_type_entry& e : line_types())
        names.emplace_back(e.name);
    return did_you_mean(typed, names);
}

std::string option_text(const run_inputs& in, input_id i) {
    return ("{" + std::string(traits_of(i).name) + "}") + " " +
           in.texts[static_cast<std::size_t>(i)];
}

// Every point keeps `smaller` below `larger`: the axes are independent, so the largest of
// the one against the smallest of the other decides.
std::optional<run_failure> check_rule(const line_type_entry& e, const geometry_rule& r,
                                      const run_inputs& in) {
    // An h_above that is not given takes the values of h, so the rule is tested against those.
    const input_id larger =
        r.larger == input_id::h_above && !in.given(input_id::h_above) ? input_id::h : r.larger;
    const std::vector<double>& a = in.values_of(r.smaller);
    const std::vector<double>& b = in.values_of(larger);
    // Both lists must hold at least one value, as the iterators are dereferenced. Smaller values
    // of 1 and 3 mm against larger ones of 2 and 5 mm give most 3 and least 2: the run is refused
    // for that one pair, although the other three would pass. Equal values are refused as well.
    const double most = *std::max_element(a.begin(), a.end());
    const double least = *std::min_element(b.begin(), b.end());
    if (most < least) return std::nullopt;
    std::string text = option_text(in, r.smaller);
    // The text of a sweep does not show which of its values broke the rule, so the deciding one is
    // added in metres.
    if (a.size() > 1) text += " (" + shortest(most) + " m)";
    std::string other = in.given(larger) ? option_text(in, larger)
                                         : "{" + std::string(traits_of(larger).name) + "}";
    if (larger != r.larger) other += " (which {h-above} follows)";
    if (b.size() > 1) other += " (" + shortest(least) + " m)";
    return bad_input(text + ": " + traits_of(r.smaller).what + " must be less than " +
                     traits_of(r.larger).what + ", " + other + ", for {line} " +
                     std::string(e.name));
}

} // namespace

std::optional<run_failure> check_line(const line_words& w, const run_inputs& in,
                                      command_kind command, run_settings& s) {
    const line_type_entry* e = find_line_type(w.line);
    if (!e)
        return bad_input("{line} " + w.line + ": unknown line type" + nearest_line_type(w.line) +
                         "; the types are " + line_type_names());
    s.line = e;
    const std::string line = "{line} " + std::string(e->name);
    // A list such as "closed,field" is not equal to "field" and would pass for closed in the next
    // test, so it is refused first.
    if (w.solver.find(',') != std::string::npos)
        return bad_input("{solver} " + w.solver + ": give one solver");
    s.solver = w.solver == "field" ? solver_kind::field : solver_kind::closed;
    if (s.model == line_model::classic && !e->classic)
        return bad_input("{model} classic: only for {line} microstrip");
    // When the word is empty, s keeps the loss model it came with. A given word other than
    // "wheeler" chooses hammerstad.
    if (!w.conductor_loss.empty()) {
        if (e->type != lines::line_type::microstrip)
            return bad_input(
                "{conductor-loss}: only for {line} microstrip (the other types use the "
                "incremental-inductance rule)");
        s.options.conductor_loss = w.conductor_loss == "wheeler"
                                       ? lines::conductor_loss_model::wheeler
                                       : lines::conductor_loss_model::hammerstad;
    }
    if (command == command_kind::synthesize) {
        auto plan = plan_synthesis(*e, in, w.solve, s.solver);
        if (auto* why = std::get_if<std::string>(&plan)) return bad_input(*why);
        s.synthesis = std::get<synthesis_plan>(plan);
        // The dialog's closed form solves the width for a Z0 and nothing else.
        if (s.model == line_model::classic &&
            (s.synthesis.unknowns != std::vector<input_id>{input_id::w} ||
             s.synthesis.targets != std::vector<input_id>{input_id::z0}))
            return bad_input("{model} classic: synthesize solves only {w} for {z0}");
    }
    for (input_id i : type_geometry_options) {
        const input_traits& o = traits_of(i);
        if (!has(e->takes, i)) {
            if (in.given(i))
                return bad_input("{" + std::string(o.name) + "}" + ": not an option of " + line +
                                 " (" + o.what + ")");
            continue;
        }
        // An input that the plan solves may be left out even where the type needs it. The other
        // commands have no plan, so there a needed option must be given.
        const bool solved = command == command_kind::synthesize && has(s.synthesis.solves, i);
        if (has(e->needs, i) && !in.given(i) && !solved)
            return bad_input("{" + std::string(o.name) + "}" + " is required for " + line + " (" +
                             o.what + ")");
    }
    for (const geometry_rule& r : e->rules) {
        // What synthesis solves meets the rule by its search (--h-above follows a solved --h).
        const bool follows = r.larger == input_id::h_above && !in.given(input_id::h_above);
        const input_id larger = follows ? input_id::h : r.larger;
        // With h solved and h_above not given, a rule against h_above resolves to h and is
        // skipped. With h_above given it is still checked, unless h_above is itself solved.
        if (command == command_kind::synthesize && has(s.synthesis.solves, larger)) continue;
        if (auto f = check_rule(*e, r, in)) return f;
    }
    // Availability comes last, so that a mistake in the options is reported before a solver that
    // the type lacks.
    if (s.solver == solver_kind::field && !e->field)
        return bad_input("{solver} field: not available yet for " + line);
    if (s.solver == solver_kind::closed && !e->closed)
        return bad_input(line + ": not available yet");
    return std::nullopt;
}

} // namespace mline
