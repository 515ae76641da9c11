/*
 * Checks a sign-off plan against a run before it starts and settles which keys the run summarizes.
 * check_signoff takes the toleranced scalars one by one, matches each with the list from
 * tolerable_inputs and lets check_box try its range about every value of the run, returning the
 * first problem as text. signoff_keys picks the output's keys from the records, the tolerances and
 * the limits.
 */
#include "engine/signoff/signoff_checks.hpp"

#include <algorithm>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/signoff/box_cases.hpp"

namespace mline {

// The order here is also the order in which check_signoff lists the names in its message.
std::vector<input_id> tolerable_inputs(const run_settings& s) {
    std::vector<input_id> ids = {input_id::er, input_id::h, input_id::w, input_id::t};
    for (input_id i : type_geometry_options)
        if (has(s.line->takes, i)) ids.push_back(i);
    for (input_id i : {input_id::tand, input_id::rho, input_id::rough, input_id::huray_radius,
                       input_id::huray_ratio, input_id::f, input_id::len})
        ids.push_back(i);
    if (s.solver == solver_kind::field)
        for (input_id i : field_inputs)
            ids.push_back(i);
    return ids;
}

// Asks box_cases itself, so the number agrees with the cases that summarize_box goes through.
std::size_t cases_per_point(const signoff_plan& plan) {
    return box_cases(plan.scalars.size(), plan.monte_carlo).count();
}

// Keys found in the records come first, in their order; those added for the kept key and the
// limits follow.
std::vector<const quantity*> signoff_keys(const std::vector<const quantity*>& records,
                                          const signoff_plan& plan) {
    std::vector<const quantity*> keys;
    for (const quantity* q : records) {
        bool wanted = q->source != quantity_source::input && q->source != quantity_source::target &&
                      q->source != quantity_source::residual;
        // An input's column is wanted only when it carries a tolerance. The scalar's name is
        // matched through its input's traits, since the plan uses input names and the records
        // column keys.
        for (const toleranced_scalar& t : plan.scalars)
            if (auto i = input_named(t.name); i && traits_of(*i).column == q->key) wanted = true;
        for (const key_limit& l : plan.limits)
            wanted = wanted || l.key == q->key;
        if (wanted) keys.push_back(q);
    }
    // A limit on a key that the output leaves out is kept all the same, as is a key drawn.
    std::vector<std::string> more{plan.kept_key};
    for (const key_limit& l : plan.limits)
        more.push_back(l.key);
    // A name that find_quantity does not know is passed over, and a key already picked, judged by
    // its pointer, is not added again.
    for (const std::string& k : more)
        if (const quantity* q = find_quantity(k);
            q && std::find(keys.begin(), keys.end(), q) == keys.end())
            keys.push_back(q);
    return keys;
}

namespace {

std::string names_of(const std::vector<input_id>& ids) {
    std::string text;
    for (input_id i : ids)
        text += (text.empty() ? "" : ", ") + std::string(traits_of(i).name);
    return text;
}

// A box about each value the run gives the scalar, its corners within the input's rule and
// its bounds about the nominal.
std::optional<std::string> check_box(const run_inputs& in, const toleranced_scalar& t, input_id i) {
    const input_traits& traits = traits_of(i);
    // An h_above that is not given takes its nominals from h: with h swept over 1 and 2, its box
    // is tried about 1 and 2.
    const bool follows = i == input_id::h_above && !in.given(i);
    for (double nominal : in.values_of(follows ? input_id::h : i)) {
        const auto [lo, hi] = t.range.around(nominal);
        const std::string at = "{tolerance} " + t.name + "=" + t.text + ": ";
        // This matters for LO:HI bounds, which do not move with the nominal: 4:6 holds a swept
        // value of 5 but not 7. The negated form also refuses a NaN.
        if (!(nominal >= lo && nominal <= hi))
            return at + "the bounds do not hold the nominal " + shortest(nominal);
        for (double corner : {lo, hi})
            if (const char* need = broken_rule(traits.rule, corner))
                return at + "the corner " + shortest(corner) + " about " + shortest(nominal) +
                       ": " + traits.what + " " + need;
    }
    return std::nullopt;
}

} // namespace

// Each test relies on those before it: the name must be a known input before its bit, its value or
// its box can be looked at.
std::optional<std::string> check_signoff(const run_inputs& in, const run_settings& s,
                                         bool synthesis, const signoff_plan& plan) {
    // Each further scalar doubles the corners: 12 make 4096, and 13 would make 8192.
    if (plan.scalars.size() > max_toleranced_scalars)
        return "{tolerance}: " + std::to_string(plan.scalars.size()) + " names make " +
               "too many corners; at most " + std::to_string(max_toleranced_scalars) + " (" +
               std::to_string(std::size_t{1} << max_toleranced_scalars) + " corners)";
    const std::vector<input_id> tolerable = tolerable_inputs(s);
    // The inputs that a synthesis finds for itself: none in a plain run, w in the classic model,
    // else those its settings name.
    const input_set solved = !synthesis                       ? 0
                             : s.model == line_model::classic ? bit(input_id::w)
                                                              : s.synthesis.solves;
    input_set seen = 0;
    for (const toleranced_scalar& t : plan.scalars) {
        const std::optional<input_id> i = input_named(t.name);
        if (!i || std::find(tolerable.begin(), tolerable.end(), *i) == tolerable.end())
            return "{tolerance} " + t.name + ": not an input of this line; the names are " +
                   names_of(tolerable);
        // Compared by input and not by spelling, through one bit for each input seen.
        if (has(seen, *i)) return "{tolerance} " + t.name + ": named twice";
        seen |= bit(*i);
        if (has(solved, *i)) continue; // checked as it is found
        // Two inputs may go without a given value: h_above falls back on h in check_box, and er is
        // tried about whatever values_of yields for it.
        if (!in.given(*i) && *i != input_id::h_above && *i != input_id::er)
            return "{tolerance} " + t.name + ": give {" + t.name + "} its value to put a " +
                   "tolerance on it";
        if (auto e = check_box(in, t, *i)) return e;
    }
    return std::nullopt;
}

} // namespace mline
