/*
 * Holds the table of line types and the functions that read it. A caller gets an entry by enum
 * value or by name, passes it with an input point to build a cross-section, then passes entry and
 * cross-section on to get a solver. What differs between types sits in the entries as data: input
 * sets, rules, flags, a closed-form factory and a field geometry. The functions therefore branch
 * on those members, not on the type itself. The table is constant and shares no mutable state.
 */
#include "engine/line_types.hpp"

#include <cctype>

#include "lines/coplanar/cpw.hpp"
#include "lines/microstrip/coupled_microstrip.hpp"
#include "lines/microstrip/microstrip_solver.hpp"
#include "lines/stripline/broadside_stripline.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/stripline.hpp"

namespace mline {

namespace {

// The rule arrays are named constants because an entry keeps only a span of them: they must live
// as long as the table. In each pair the first input must stay below the second, here the strip
// thickness below the gap between the strips.
constexpr geometry_rule thinner_than_gap[] = {{input_id::t, input_id::s}};
constexpr geometry_rule thinner_than_ground_gap[] = {{input_id::t, input_id::g}};
// A buried strip has a plane on both sides, so its thickness is held below the gap to each of
// them. The broadside pair uses the same two rules.
constexpr geometry_rule stripline_rules[] = {{input_id::t, input_id::h},
                                             {input_id::t, input_id::h_above}};
constexpr geometry_rule coupled_stripline_rules[] = {
    {input_id::t, input_id::s}, {input_id::t, input_id::h}, {input_id::t, input_id::h_above}};

using lines::line_type;

// In the order of lines::line_type.
constexpr line_type_entry entries[] = {
    {.type = line_type::microstrip,
     .name = "microstrip",
     .title = "microstrip line",
     .takes = 0,
     .needs = 0,
     .rules = {},
     .closed = lines::make_microstrip_solver,
     .field = &fields::microstrip_geometry,
     .classic = true},
    // Far outside its stated range the fitted model loses Ze > Zo: synthesis stays within a
    // decade of it.
    {.type = line_type::coupled_microstrip,
     .name = "coupled-microstrip",
     .title = "coupled microstrip line",
     .takes = set_of(input_id::s),
     .needs = set_of(input_id::s),
     .rules = thinner_than_gap,
     .closed = lines::make_coupled_microstrip_solver,
     .field = &fields::coupled_microstrip_geometry,
     .search_lo = 0.01,
     .search_hi = 100,
     .coupled = true},
    // Centred or offset.
    {.type = line_type::stripline,
     .name = "stripline",
     .title = "stripline",
     .takes = set_of(input_id::h_above),
     .needs = 0,
     .rules = stripline_rules,
     .closed = lines::make_stripline_solver,
     .field = &fields::stripline_geometry,
     .buried = true},
    // Centred or offset (the closed form is of a centred pair; the field solver takes both).
    {.type = line_type::coupled_stripline,
     .name = "coupled-stripline",
     .title = "coupled stripline",
     .takes = set_of(input_id::s, input_id::h_above),
     .needs = set_of(input_id::s),
     .rules = coupled_stripline_rules,
     .closed = lines::make_coupled_stripline_solver,
     .field = &fields::coupled_stripline_geometry,
     .coupled = true,
     .buried = true},
    // cpw and gcpw by section.type
    {.type = line_type::cpw,
     .name = "cpw",
     .title = "coplanar waveguide",
     .takes = set_of(input_id::g, input_id::ground_w),
     .needs = set_of(input_id::g),
     .rules = thinner_than_ground_gap,
     .closed = lines::make_cpw_solver,
     .field = &fields::cpw_geometry},
    {.type = line_type::gcpw,
     .name = "gcpw",
     .title = "grounded coplanar waveguide",
     .takes = set_of(input_id::g, input_id::ground_w),
     .needs = set_of(input_id::g),
     .rules = thinner_than_ground_gap,
     .closed = lines::make_cpw_solver,
     .field = &fields::gcpw_geometry},
    // Two strips on two layers, one above the other or offset; Cohn's closed form is of thin
    // strips one above the other and centred, the field solver takes every pair.
    {.type = line_type::broadside_stripline,
     .name = "broadside-stripline",
     .title = "broadside-coupled stripline",
     .takes = set_of(input_id::h_above, input_id::layer_gap, input_id::offset),
     .needs = set_of(input_id::layer_gap),
     .rules = stripline_rules,
     .closed = lines::make_broadside_stripline_solver,
     .field = &fields::broadside_stripline_geometry,
     .coupled = true,
     .buried = true},
};

// Compares each entry's position with its enum value at compile time, because line_type_of uses
// the value as an index. It checks the entries that are listed, so a new enumerator also needs its
// entry before it is passed there.
constexpr bool in_enum_order() {
    for (std::size_t i = 0; i < std::size(entries); ++i)
        if (static_cast<std::size_t>(entries[i].type) != i) return false;
    return true;
}
static_assert(in_enum_order(), "the registry lists the line types in the order of their enum");

// Compares whole names without regard to case: "CPW" matches cpw, but "cp" does not. The casts to
// unsigned char are needed because tolower is undefined for a negative char.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// The span covers a static table, so it and the references and pointers to entries handed out
// below stay valid for the whole run, and nobody has to free them.
std::span<const line_type_entry> line_types() {
    return entries;
}

// A direct index without a bounds check: t must be a type that has an entry.
const line_type_entry& line_type_of(lines::line_type t) {
    return entries[static_cast<std::size_t>(t)];
}

// An unknown name gives null, which the caller must test before using the entry.
const line_type_entry* find_line_type(std::string_view name) {
    for (const line_type_entry& e : entries)
        if (same_name(e.name, name)) return &e;
    return nullptr;
}

// The names come in table order, so a new entry appears in messages without a change here.
std::string line_type_names() {
    std::string names;
    for (const line_type_entry& e : entries) {
        if (!names.empty()) names += ", ";
        names += e.name;
    }
    return names;
}

// Copies the inputs common to all types first, then those that the entry takes. Members for inputs
// the type does not take keep the defaults of line_section, so a stray value in the point cannot
// reach the solver.
lines::line_section section_of(const line_type_entry& e, const input_point& p) {
    lines::line_section s;
    s.type = e.type;
    s.er = value_of(p, input_id::er);
    s.tand = value_of(p, input_id::tand);
    s.h_m = value_of(p, input_id::h);
    s.w_m = value_of(p, input_id::w);
    s.t_m = value_of(p, input_id::t);
    s.rho_ohm_m = value_of(p, input_id::rho);
    s.roughness_rms_m = value_of(p, input_id::rough);
    s.nodule_radius_m = value_of(p, input_id::huray_radius);
    s.nodule_surface_ratio = value_of(p, input_id::huray_ratio);
    if (e.buried) {
        // follows_h is a marker, not a height: it stands for an upper gap equal to the lower one.
        // With h at 0.2 mm and no height of its own above, the strip gets 0.2 mm on both sides, so
        // it is centred. A buried type that does not take h_above is treated the same way. The
        // marker is compared exactly, so it must arrive here unscaled, and h_m must be set before
        // this point.
        const double above =
            has(e.takes, input_id::h_above) ? value_of(p, input_id::h_above) : follows_h;
        s.h_above_m = above == follows_h ? s.h_m : above;
    }
    // From here on each input is read only if the entry's takes set has it. A new geometry input
    // needs its own line here as well as its place in that set, or its value never gets to the
    // cross-section.
    if (has(e.takes, input_id::s)) s.s_m = value_of(p, input_id::s);
    if (has(e.takes, input_id::g)) s.g_m = value_of(p, input_id::g);
    if (has(e.takes, input_id::ground_w)) s.ground_w_m = value_of(p, input_id::ground_w);
    if (has(e.takes, input_id::layer_gap)) s.layer_gap_m = value_of(p, input_id::layer_gap);
    if (has(e.takes, input_id::offset)) s.offset_m = value_of(p, input_id::offset);
    return s;
}

std::unique_ptr<lines::line_solver> make_solver(const line_type_entry& e, solver_kind kind,
                                                const lines::line_section& section,
                                                const lines::model_options& options,
                                                const fields::field_options& field) {
    // The field solver is one routine for all types; the entry supplies only the geometry that
    // describes the cross-section to it.
    if (kind == solver_kind::field && e.field)
        return fields::make_field_line_solver(*e.field, section, options, field);
    // A request for the field solver that gets this far has no geometry, so make is set to null
    // and the call ends in the error below. Falling back to the closed form would return results
    // of a solver the user did not ask for.
    const solver_factory make = kind == solver_kind::field ? nullptr : e.closed;
    // This also covers a type whose closed factory is null; the message names the solver only when
    // the field one was asked for.
    if (!make)
        throw lines::model_error("{line} " + std::string(e.name) +
                                 (kind == solver_kind::field ? " {solver} field" : "") +
                                 ": not available yet");
    // The field options play no part in a closed form and are dropped here. The caller owns the
    // solver returned.
    return make(section, options);
}

} // namespace mline
