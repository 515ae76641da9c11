// The one table of output quantities: every key that analyze and synthesize can write, with
// its unit, its table heading, its meaning, the model that computes it, the line types it
// applies to, and how it is computed from a row. The table, CSV, JSON, the plots and the
// key list all read it; a new quantity is one entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/line_types.hpp"
#include "engine/row.hpp"
#include "lines/line_family.hpp"

namespace mline {

// The line types a quantity applies to, as a property of their entries in the registry
// (engine/line_types.hpp): a new type falls into the scopes its entry says.
struct type_scope {
    enum class kind { every, single, coupled, open_top, classic, taking } what = kind::every;
    input_id input = input_id::er; // kind::taking: the types that take this geometry input
    bool holds(const line_type_entry& e) const;
};
inline constexpr type_scope all_lines{type_scope::kind::every};
inline constexpr type_scope single_lines{type_scope::kind::single};
inline constexpr type_scope coupled_lines{type_scope::kind::coupled};
inline constexpr type_scope surface_lines{type_scope::kind::open_top}; // a surface to coat
inline constexpr type_scope classic_lines{type_scope::kind::classic};
constexpr type_scope taking(input_id i) {
    return {type_scope::kind::taking, i};
}

// A set of line types, one bit each, and the set of a scope's types.
using type_set = std::uint32_t;
constexpr type_set type_bit(lines::line_type t) {
    return type_set{1} << static_cast<unsigned>(t);
}
type_set types_of(type_scope scope);

// What computes a quantity.
enum class quantity_source {
    input,           // an input of the point (a synthesis solves some of them)
    target,          // a synthesis target, as given
    residual,        // achieved less target, after synthesis
    quasi_static,    // the line type's static model
    dispersion,      // its model at f (the static values where it has none)
    conductor_loss,  // its conductor-loss model
    dielectric_loss, // its dielectric-loss model
    line_matrices,   // its per-unit-length matrices
    derived,         // from the values above, the same for every line type
    field_solver,    // the field solver itself (--solver field only)
};
// "the line type's quasi-static model" etc., for the key list and the man page.
std::string_view source_text(quantity_source s);

// The sets of columns that a run asks for; a quantity belongs to one or more.
using column_set = std::uint32_t;
namespace columns {
inline constexpr column_set inputs = 1u << 0;      // the point's inputs
inline constexpr column_set results = 1u << 1;     // the solver's values
inline constexpr column_set length_loss = 1u << 2; // losses over --len (the table shows them
                                                   // when --len or --phase is given)
inline constexpr column_set extra = 1u << 3;       // written only when asked for by key
inline constexpr column_set z0_goal = 1u << 4;     // synthesis targets and residuals
inline constexpr column_set z_diff_goal = 1u << 5;
inline constexpr column_set z_even_odd_goal = 1u << 6;
inline constexpr column_set coupling_goal = 1u << 7;
inline constexpr column_set classic_error = 1u << 8; // the classic synthesis' table only
// The main results, which a sweep's table shows beside the swept inputs; with a length,
// those over it too.
inline constexpr column_set main = 1u << 9;
inline constexpr column_set main_with_length = 1u << 10;
inline constexpr column_set field_solver = 1u << 11; // runs with --solver field only
// The field solver's additions to the cross-section, in the runs that give them.
inline constexpr column_set mask_layer = 1u << 12;
inline constexpr column_set cover_layer = 1u << 13;
inline constexpr column_set top_width = 1u << 14;
inline constexpr column_set etch_angle = 1u << 15;
inline constexpr column_set enclosure = 1u << 16;
inline constexpr column_set z_common_goal = 1u << 17; // the goal-seek's further targets
inline constexpr column_set eeff_goal = 1u << 18;
inline constexpr column_set delay_goal = 1u << 19;
} // namespace columns

struct quantity {
    std::string_view key;     // CSV and JSON key
    std::string_view unit;    // SI unit of the value; empty for a pure number
    std::string_view heading; // table heading, with the unit of table_scale
    double table_scale;       // the table and plots show value × table_scale
    std::string_view meaning;
    quantity_source source;
    type_scope applies;
    column_set sets;
    double (*value)(const row&);

    // A guided wavelength has no value at f = 0: its CSV cell is empty, its JSON key is left
    // out and its table cell blank, as for any value a row does not have.
    bool none_at_zero_frequency = false;

    bool applies_to(lines::line_type t) const { return applies.holds(line_type_of(t)); }
    // A failed row shows only its inputs and targets, and of those not the unsolved ones nor
    // one that is not finite.
    bool known_in(const row& r) const;
};

std::span<const quantity> all_quantities();
const quantity* find_quantity(std::string_view key);

// The quantities of a run in the table's order: those that apply to the line type and
// belong to one of the sets.
std::vector<const quantity*> quantities_for(lines::line_type t, column_set sets);

} // namespace mline
