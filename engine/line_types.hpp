// The registry of line types, the one place that says what each type is: its name on the
// command line, the geometry inputs it takes, whether it is a pair and whether it is buried
// between two planes, how a point of the run becomes its cross-section, and its solvers. The
// quantities' type sets derive from these entries (engine/quantities.hpp). A new line type is
// one entry here plus its own code: its closed solver in lines/, its cross-section for the
// field solver in fields/line_geometry, and its page in mline.1.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/inputs/run_inputs.hpp"
#include "fields/line_adapter.hpp"
#include "lines/line_family.hpp"

namespace mline {

using solver_factory = std::unique_ptr<lines::line_solver> (*)(const lines::line_section&,
                                                               const lines::model_options&);
enum class solver_kind { closed, field };

// A geometry the type's models cannot hold: the value of `smaller` must stay below that of
// `larger` at every point ("--t must be less than --s").
struct geometry_rule {
    input_id smaller;
    input_id larger;
};

struct line_type_entry {
    lines::line_type type;
    std::string_view name;  // --line NAME
    std::string_view title; // "coupled microstrip line", for titles and file headers
    // Geometry options beyond --er --h --w --t that the type takes, and which of them it
    // needs (the others have defaults: --h-above follows --h, --ground-w 0 is semi-infinite).
    // Every other geometry option is rejected.
    input_set takes;
    input_set needs;
    std::span<const geometry_rule> rules;
    solver_factory closed; // null: not available yet
    // Its cross-section for the field solver (--solver field); null: not available yet.
    const fields::line_geometry* field;
    // The bracket in which synthesis searches a dimension, relative to --h (narrowed to
    // where the model holds).
    double search_lo = 1e-4;
    double search_hi = 1e4;
    // Two strips, with an even and an odd mode (a single line has one mode).
    bool coupled = false;
    // Between two planes, the strip's gaps to them --h and --h-above: no surface to coat.
    bool buried = false;
    // The classic model (--model classic) computes it.
    bool classic = false;
};

// The geometry options a type may take or reject, in the order they are named.
inline constexpr input_id type_geometry_options[] = {input_id::h_above,   input_id::s,
                                                     input_id::g,         input_id::ground_w,
                                                     input_id::layer_gap, input_id::offset};

std::span<const line_type_entry> line_types();
const line_type_entry& line_type_of(lines::line_type t);
// The entry of a --line name, case-insensitive; null when none has it.
const line_type_entry* find_line_type(std::string_view name);
// "microstrip, coupled-microstrip, ..." for messages and help.
std::string line_type_names();

// The cross-section of a point; `w_m` etc. come from the point (a synthesis overrides them).
lines::line_section section_of(const line_type_entry& e, const input_point& p);

// The solver of the kind asked for; throws model_error when none is available or the model
// cannot hold the cross-section.
std::unique_ptr<lines::line_solver> make_solver(const line_type_entry& e, solver_kind kind,
                                                const lines::line_section& section,
                                                const lines::model_options& options,
                                                const fields::field_options& field = {});

} // namespace mline
