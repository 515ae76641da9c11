#include "engine/line_types.hpp"

#include <cctype>

#include "lines/coplanar/cpw.hpp"
#include "lines/microstrip/coupled_microstrip.hpp"
#include "lines/microstrip/microstrip_solver.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/stripline.hpp"

namespace mline {

namespace {

constexpr geometry_rule thinner_than_gap[] = {{input_id::t, input_id::s}};
constexpr geometry_rule thinner_than_ground_gap[] = {{input_id::t, input_id::g}};
constexpr geometry_rule stripline_rules[] = {{input_id::t, input_id::h},
                                             {input_id::t, input_id::h_above}};
constexpr geometry_rule coupled_stripline_rules[] = {{input_id::t, input_id::s},
                                                     {input_id::t, input_id::h}};

using lines::line_type;

// In the order of lines::line_type.
const line_type_entry entries[] = {
    {line_type::microstrip,
     "microstrip",
     "microstrip line",
     0,
     0,
     {},
     lines::make_microstrip_solver,
     fields::make_field_line_solver},
    // Far outside its stated range the fitted model loses Ze > Zo: synthesis stays within a
    // decade of it.
    {line_type::coupled_microstrip, "coupled-microstrip", "coupled microstrip line",
     set_of(input_id::s), set_of(input_id::s), thinner_than_gap,
     lines::make_coupled_microstrip_solver, fields::make_field_line_solver, 0.01, 100},
    // Centred or offset.
    {line_type::stripline, "stripline", "stripline", set_of(input_id::h_above), 0, stripline_rules,
     lines::make_stripline_solver, fields::make_field_line_solver},
    // Cohn's mapping is of a pair centred between the planes: --h below and above.
    {line_type::coupled_stripline, "coupled-stripline", "coupled stripline", set_of(input_id::s),
     set_of(input_id::s), coupled_stripline_rules, lines::make_coupled_stripline_solver,
     fields::make_field_line_solver},
    // cpw and gcpw by section.type
    {line_type::cpw, "cpw", "coplanar waveguide", set_of(input_id::g, input_id::ground_w),
     set_of(input_id::g), thinner_than_ground_gap, lines::make_cpw_solver,
     fields::make_field_line_solver},
    {line_type::gcpw, "gcpw", "grounded coplanar waveguide",
     set_of(input_id::g, input_id::ground_w), set_of(input_id::g), thinner_than_ground_gap,
     lines::make_cpw_solver, fields::make_field_line_solver},
};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::span<const line_type_entry> line_types() {
    return entries;
}

const line_type_entry& line_type_of(lines::line_type t) {
    return entries[static_cast<std::size_t>(t)];
}

const line_type_entry* find_line_type(std::string_view name) {
    for (const line_type_entry& e : entries)
        if (same_name(e.name, name)) return &e;
    return nullptr;
}

std::string line_type_names() {
    std::string names;
    for (const line_type_entry& e : entries) {
        if (!names.empty()) names += ", ";
        names += e.name;
    }
    return names;
}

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
    if (lines::is_stripline(e.type)) {
        const double above =
            has(e.takes, input_id::h_above) ? value_of(p, input_id::h_above) : follows_h;
        s.h_above_m = above == follows_h ? s.h_m : above;
    }
    if (has(e.takes, input_id::s)) s.s_m = value_of(p, input_id::s);
    if (has(e.takes, input_id::g)) s.g_m = value_of(p, input_id::g);
    if (has(e.takes, input_id::ground_w)) s.ground_w_m = value_of(p, input_id::ground_w);
    return s;
}

std::unique_ptr<lines::line_solver> make_solver(const line_type_entry& e, solver_kind kind,
                                                const lines::line_section& section,
                                                const lines::model_options& options,
                                                const fields::field_options& field) {
    if (kind == solver_kind::field && e.field) return e.field(section, options, field);
    const solver_factory make = kind == solver_kind::field ? nullptr : e.closed;
    if (!make)
        throw lines::model_error("{line} " + std::string(e.name) +
                                 (kind == solver_kind::field ? " {solver} field" : "") +
                                 ": not available yet");
    return make(section, options);
}

} // namespace mline
