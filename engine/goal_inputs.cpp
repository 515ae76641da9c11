/*
 * Holds the inputs that a synthesis can solve for and the quantities it can aim at, and supplies
 * what the search needs for them. An input's scale in the table selects both its first guess and
 * its search interval, each sized from the other dimensions in a point. A target is turned into a
 * name, a function that reads it from a line result, and the value to reach. The residuals use
 * that same function, so the error reported is measured on the quantity that was solved for.
 */
#include "engine/goal_inputs.hpp"

#include <algorithm>
#include <cmath>

#include "engine/inputs/number_text.hpp"
#include "lines/propagation.hpp"

namespace mline {

namespace {

using sc = search_scale;

// The row order is the order in which solvable_inputs lists them. Rows with both flags set need
// the field solver and drop out on a buried line. A new scale needs a case in guess_of and in
// search_interval, or it gets their fallback values.
constexpr goal_input table[] = {
    {input_id::w, sc::width, false, false},
    {input_id::s, sc::width, false, false},
    {input_id::g, sc::width, false, false},
    {input_id::h, sc::height, false, false},
    {input_id::h_above, sc::height, false, false},
    {input_id::layer_gap, sc::height, false, false},
    {input_id::offset, sc::width, false, false},
    {input_id::ground_w, sc::width, false, false},
    {input_id::t, sc::thickness, false, false},
    {input_id::er, sc::permittivity, false, false},
    {input_id::mask_t, sc::coating, true, true},
    {input_id::mask_t_trace, sc::coating, true, true},
    {input_id::mask_er, sc::permittivity, true, true},
    {input_id::cover_h, sc::height, true, true},
    {input_id::cover_er, sc::permittivity, true, true},
    {input_id::w_top, sc::top_width, true, false},
    {input_id::etch_angle, sc::angle, true, false},
    {input_id::enclosure, sc::distance, true, false},
};

constexpr input_id targets[] = {input_id::z0,     input_id::zdiff, input_id::z_common,
                                input_id::z_even, input_id::z_odd, input_id::coupling,
                                input_id::eeff,   input_id::delay};

// Whether the line type has the input at all: every type has er, h, w and t; the geometry
// options its entry takes.
bool type_has(const line_type_entry& e, input_id i) {
    for (input_id o : type_geometry_options)
        if (o == i) return has(e.takes, i);
    return true;
}

double& at(input_point& p, input_id i) {
    return p[static_cast<std::size_t>(i)];
}

// --h-above not given follows --h.
double above_of(const input_point& p) {
    // The stored value may be the follows_h marker instead of a length, so code that needs the
    // upper height as a number reads it through here.
    const double above = value_of(p, input_id::h_above);
    return above == follows_h ? value_of(p, input_id::h) : above;
}

// The spacing of the line's planes: h for a line over a plane or cpw, h + t + h-above for a
// stripline.
double spacing_of(const line_type_entry& e, const input_point& p) {
    const double h = value_of(p, input_id::h);
    // With h 0.2 mm, t 0.035 mm and the upper height following h, a buried line's planes are 0.435
    // mm apart.
    return e.buried ? h + value_of(p, input_id::t) + above_of(p) : h;
}

// The first guess of an input from the reference point.
double guess_of(const line_type_entry& e, input_id i, const input_point& r) {
    const double h = value_of(r, input_id::h);
    const double w = value_of(r, input_id::w);
    // The lookup is dereferenced unchecked, so i must be a row of the table.
    switch (find_goal_input(i)->scale) {
    case sc::width:
        // Between two planes the guess is the mean of the two heights: 0.2 mm and 0.3 mm give 0.25
        // mm.
        return e.buried ? 0.5 * (h + above_of(r)) : h;
    case sc::top_width:
        return 0.9 * w;
    case sc::height:
        // h can't be its own yardstick, so its guess is w. The other heights start equal to h.
        return i == input_id::h ? w : h;
    case sc::thickness:
        return 0.05 * std::min(w, h);
    case sc::coating:
        return 0.1 * h;
    case sc::permittivity:
        return i == input_id::mask_er ? 3.5 : 4;
    case sc::angle:
        // Lies inside the 1 to 90 degrees that search_interval allows.
        return 60;
    case sc::distance:
        return 5 * spacing_of(e, r);
    }
    return h;
}

} // namespace

std::span<const goal_input> goal_inputs() {
    return table;
}

const goal_input* find_goal_input(input_id i) {
    for (const goal_input& g : table)
        if (g.id == i) return &g;
    return nullptr;
}

std::vector<input_id> solvable_inputs(const line_type_entry& e, solver_kind solver) {
    std::vector<input_id> out;
    for (const goal_input& g : table) {
        if (!type_has(e, g.id)) continue;
        if (g.field_only && solver != solver_kind::field) continue;
        if (g.surface && e.buried) continue;
        out.push_back(g.id);
    }
    return out;
}

std::span<const input_id> goal_targets() {
    return targets;
}

bool is_goal_target(input_id i) {
    return std::find(std::begin(targets), std::end(targets), i) != std::end(targets);
}

// The returned value is in the units that the function yields, so the two can be compared
// directly. For a pair, modes[0] is the even mode and modes[1] the odd one. With Ze 60 and Zo 50
// ohm, Zdiff is 100 and Zcommon 30. The lambdas capture mode by value because they outlive this
// call.
lines::goal_value goal_value_of(input_id target, const line_type_entry& e, const input_point& p) {
    const double v = value_of(p, target);
    const bool pair = e.coupled;
    // A pair's εeff and delay are its odd mode's, a single line's its one mode's.
    const std::size_t mode = pair ? 1 : 0;
    switch (target) {
    case input_id::zdiff:
        return {"Zdiff", [](const lines::line_result& r) { return 2 * r.modes[1].z0_ohm; }, v};
    case input_id::z_common:
        return {"Zcommon", [](const lines::line_result& r) { return r.modes[0].z0_ohm / 2; }, v};
    case input_id::z_even:
        return {"Ze", [](const lines::line_result& r) { return r.modes[0].z0_ohm; }, v};
    case input_id::z_odd:
        return {"Zo", [](const lines::line_result& r) { return r.modes[1].z0_ohm; }, v};
    // Coupling is given in dB with either sign and compared as a plain ratio. Both 20 and -20
    // become 0.1, which Ze 55 and Zo 45 ohm meet: 10 / 100.
    case input_id::coupling:
        return {"coupling",
                [](const lines::line_result& r) {
                    const double ze = r.modes[0].z0_ohm, zo = r.modes[1].z0_ohm;
                    return std::fabs((ze - zo) / (ze + zo));
                },
                std::pow(10.0, -std::fabs(v) / 20)};
    // An input outside the coupling and impedance cases reads the mode chosen above, so a pair is
    // judged by its odd mode here.
    case input_id::eeff:
        return {"eeff", [mode](const lines::line_result& r) { return r.modes[mode].eeff; }, v};
    case input_id::delay:
        return {"delay",
                [mode](const lines::line_result& r) {
                    return lines::delay_s_per_m(r.modes[mode].eeff);
                },
                v};
    default:
        break;
    }
    // A plain impedance target on a pair means the geometric mean of its modes: Ze 60 and Zo 40
    // ohm give about 49.
    if (pair)
        return {"sqrt(Ze Zo)",
                [](const lines::line_result& r) {
                    return std::sqrt(r.modes[0].z0_ohm * r.modes[1].z0_ohm);
                },
                v};
    return {"Z0", [](const lines::line_result& r) { return r.modes[0].z0_ohm; }, v};
}

std::string target_text(input_id target, const input_point& p) {
    const double v = value_of(p, target);
    const std::string name = "{" + std::string(traits_of(target).name) + "} ";
    switch (target) {
    case input_id::coupling:
        return name + shortest(v) + " dB";
    case input_id::eeff:
        return name + shortest(v);
    case input_id::delay:
        // Delay is held in seconds per metre and shown in nanoseconds: 6e-9 reads as 6 ns/m.
        return name + six_digits(v * 1e9) + " ns/m";
    default:
        break;
    }
    return name + shortest(v) + " ohm";
}

column_set goal_columns_of(input_id target) {
    switch (target) {
    case input_id::zdiff:
        return columns::z_diff_goal;
    case input_id::z_common:
        return columns::z_common_goal;
    case input_id::z_even:
    case input_id::z_odd:
        return columns::z_even_odd_goal;
    case input_id::coupling:
        return columns::coupling_goal;
    case input_id::eeff:
        return columns::eeff_goal;
    case input_id::delay:
        return columns::delay_goal;
    default:
        break;
    }
    return columns::z0_goal;
}

// Writes only the member that belongs to the target and leaves the rest of out as it was. A
// positive error means that the line came out above the value asked for.
void fill_residual(input_id target, const line_type_entry& e, const input_point& p,
                   const lines::line_result& r, synthesis_residuals& out) {
    const double achieved = goal_value_of(target, e, p).of(r);
    const double given = value_of(p, target);
    switch (target) {
    case input_id::zdiff:
        out.z_diff_error_ohm = achieved - given;
        return;
    case input_id::z_common:
        out.z_common_error_ohm = achieved - given;
        return;
    case input_id::z_even:
        out.z_even_error_ohm = achieved - given;
        return;
    case input_id::z_odd:
        out.z_odd_error_ohm = achieved - given;
        return;
    case input_id::coupling:
        // The achieved coupling is a ratio while the given one is in dB, so it is converted first.
        // A ratio of 0.11 against 20 dB gives -19.17 + 20 = 0.83 dB, which is stronger coupling
        // than asked. Equal modes give a ratio of 0 and so minus infinity.
        out.coupling_error_db = 20 * std::log10(achieved) + std::fabs(given);
        return;
    case input_id::eeff:
        out.eeff_error = achieved - given;
        return;
    case input_id::delay:
        out.delay_error_s_per_m = achieved - given;
        return;
    default:
        out.z0_error_ohm = achieved - given;
        return;
    }
}

input_point guess_point(const line_type_entry& e, std::span<const input_id> solved,
                        const input_point& p) {
    // Inputs that are not solved keep their given values; only the solved ones are overwritten.
    input_point r = p;
    const auto is_solved = [&](input_id i) {
        return std::find(solved.begin(), solved.end(), i) != solved.end();
    };
    // With both the height and the width solved, the height's scale is the first other
    // length the line has, or a millimetre.
    if (is_solved(input_id::h) && is_solved(input_id::w)) {
        double scale = 1e-3;
        for (input_id i : {input_id::s, input_id::g, input_id::h_above, input_id::layer_gap})
            if (!is_solved(i) && type_has(e, i) && value_of(p, i) > 0) {
                scale = value_of(p, i);
                break;
            }
        at(r, input_id::h) = scale;
    }
    // Heights first (a width's guess is relative to h), then the others.
    for (const bool heights : {true, false})
        for (input_id i : solved) {
            const goal_input* g = find_goal_input(i);
            // Inputs missing from the table are passed over here, before guess_of would
            // dereference the lookup.
            if (!g || (g->scale == sc::height) != heights) continue;
            // h already has its scale from above; guessing it again would copy a w that has no
            // guess yet.
            if (i == input_id::h && is_solved(input_id::w)) continue;
            at(r, i) = guess_of(e, i, r);
        }
    return r;
}

lines::dimension_bracket search_interval(const line_type_entry& e, input_id i,
                                         const input_point& reference,
                                         std::optional<double> top_width_m) {
    const input_point& r = reference;
    const double h = value_of(r, input_id::h);
    const double w = value_of(r, input_id::w);
    // The bounds also carry angles and permittivities, despite the _m in their names. 1 to 100 is
    // the permittivity's interval, which is why its case changes nothing.
    lines::dimension_bracket b{1, 100};
    switch (find_goal_input(i)->scale) {
    case sc::width:
        // The line type's factors are relative to h. The cap of 100 plane spacings keeps a large
        // factor from stretching the search further.
        b = {e.search_lo * h, std::min(e.search_hi * h, 100 * spacing_of(e, r))};
        break;
    case sc::top_width:
        b = {1e-3 * w, w};
        break;
    case sc::height:
        // For w = 0.3 mm this spans 3 µm to 30 mm.
        b = {1e-2 * w, 1e2 * w};
        break;
    case sc::thickness:
        b = {1e-3 * std::min(w, h), std::min(w, h)};
        break;
    case sc::coating:
        b = {1e-3 * h, h};
        break;
    case sc::permittivity:
        break;
    case sc::angle:
        b = {1, 90};
        break;
    case sc::distance:
        b = {0.1 * spacing_of(e, r), 100 * spacing_of(e, r)};
        break;
    }
    // Above every value a geometry rule keeps it above, below every one it keeps it under.
    for (const geometry_rule& g : e.rules) {
        // The margin of 1e-9 keeps the bound strictly on its side of the other dimension, so an
        // end of the interval can't make the two equal.
        if (g.larger == i) b.lo_m = std::max(b.lo_m, value_of(r, g.smaller) * (1 + 1e-9));
        const double larger = g.larger == input_id::h_above ? above_of(r) : value_of(r, g.larger);
        // A larger dimension of 0 sets no limit; without the test it would pull the upper bound
        // down to 0. The upper height goes through above_of because it may hold the marker instead
        // of a length.
        if (g.smaller == i && larger > 0) b.hi_m = std::min(b.hi_m, larger * (1 - 1e-9));
    }
    // A strip's width stays above its top width (--w-top: the top of an etched strip is
    // never the wider face).
    if (i == input_id::w && top_width_m && value_of(r, input_id::t) > 0)
        b.lo_m = std::max(b.lo_m, *top_width_m);
    return b;
}

} // namespace mline
