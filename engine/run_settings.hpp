// What a run of the line tool asks for, and how a run that cannot be done says so.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/quantity.hpp"
#include "engine/line_types.hpp"
#include "engine/signoff/signoff_plan.hpp"
#include "engine/synthesis_goals.hpp"
#include "fields/line_adapter.hpp"
#include "lines/line_family.hpp"

namespace mline {

enum class output_format { table, csv, json };
enum class touchstone_format { ri, ma, db };
// Touchstone 1.1 holds one reference for every port; 2.0 each port's, and the mixed-mode
// order.
enum class touchstone_version { v1_1, v2_0 };

enum class line_model { hj, classic };

// How the front end names an input in its messages: the models' "{w}" becomes spell("w")
// ("--w" on the command line); a name it leaves empty stays in braces.
using input_speller = std::function<std::string(std::string_view name)>;

// 50 um: a common smallest track and gap of a printed board's etching.
inline constexpr double default_min_feature_m = 50e-6;

// One solver of a --solver list, with the model options its rows use (the field solver adds
// no dispersion unless asked).
struct solver_run {
    solver_kind solver;
    lines::model_options options;
};

struct run_settings {
    const line_type_entry* line = &line_type_of(lines::line_type::microstrip);
    solver_kind solver = solver_kind::closed;
    // --solver closed,field: the rows of each solver in turn, each row with its solver;
    // empty: the solver alone.
    std::vector<solver_run> solver_list;
    lines::model_options options;
    fields::field_options field; // --solver field: what it adds to the cross-section
    line_model model = line_model::hj;
    synthesis_plan synthesis; // synthesize only
    output_format format = output_format::table;
    touchstone_format touchstone = touchstone_format::ri;
    // Not given: 2.0 for mixed-mode data, whose references differ by port, else 1.1.
    std::optional<touchstone_version> touchstone_file_version;
    bool mixed_mode = false;            // sparams of a coupled line
    std::vector<std::string> plot_keys; // empty: no plot
    std::string metal;                  // the --metal named, for the plot's title
    std::string substrate;              // the --substrate named, for titles and headers
    lines::roughness_model roughness = lines::roughness_model::hammerstad; // every point's
    bool complex_zc = false; // sparams: the complex Zc from R', L', G', C'
    unsigned threads = 1;    // for a long CSV or JSON run: the front end sets it
    // --columns: the keys the table shows, {"all"} for every one; empty: the default view.
    std::vector<std::string> columns;
    // --units: lengths are shown in this unit; null: each in its quantity's own.
    const length_unit* shown_length = nullptr;
    // --loss-unit and --delay-unit: the units the views show losses per length and delays
    // per length in ("dB/in", "ps/in"); empty: dB/m and ns/m. CSV and JSON keep SI.
    std::string_view shown_loss, shown_delay;
    // The smallest width or gap a board is made with: a row's strip width, gap between
    // strips or coplanar gap below it is warned of; 0: no warning.
    double min_feature_m = default_min_feature_m;
    int png_dpi = 150;   // --dpi: the resolution of a PNG picture
    input_speller spell; // empty: the names stay in braces
    // --tolerance, --monte-carlo and --limit of analyze and synthesize; inactive: none.
    signoff_plan signoff;
    // synthesize: called after each solve of a point's solver (a progress bar's step).
    std::function<void()> on_synthesis_solve;
    // analyze: called, on the thread that solved it, after each field solve of a
    // cross-section with the seconds it took (a progress bar's estimate up front).
    std::function<void(double)> on_field_solve;
};

// The field options of one point: what s.field adds, with the point's values.
inline fields::field_options field_options_at(const run_settings& s, const input_point& p) {
    return field_options_at(s.field, p);
}

// A model's or the engine's text in the front end's words.
inline std::string spelled(const run_settings& s, std::string_view text) {
    return s.spell ? lines::spell_inputs(text, s.spell) : std::string(text);
}

// A run that cannot be done as asked: message for standard error and exit status.
struct run_failure {
    std::string message;
    int status;
};

// A refusal of what was typed: its message and status 2.
inline run_failure bad_input(std::string message) {
    return run_failure{std::move(message), 2};
}

} // namespace mline
