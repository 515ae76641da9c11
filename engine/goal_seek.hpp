// A goal-seek on any input of a point: one or two inputs (engine/goal_inputs) solved for as
// many targets, each trial the point with the inputs set, made into its cross-section and
// solved by the run's solver. The field solver starts from the closed forms' answer for
// the same goal, with their slope or Jacobian there, wherever the closed forms hold the
// inputs; a field-only input's slope is probed.
//
// Another source of trial cross-sections (a stackup's parameters) drives
// lines::solve_scalar and lines::solve_pair the same way, with its own evaluator.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/line_types.hpp"
#include "fields/line_adapter.hpp"
#include "lines/family_synthesis.hpp"
#include "lines/line_family.hpp"

namespace mline {

// How a point is solved. on_solve, when set, is called after each solve of the point's
// solver (a progress bar's step).
struct synthesis_context {
    const line_type_entry* line;
    solver_kind solver;
    lines::model_options options;
    fields::field_options field; // the point's: what the run adds, with its values
    std::function<void()> on_solve = {};
};

// A solved point: its cross-section, the solver already prepared for it, the number of
// cross-sections the point's solver was prepared for (the closed forms' start of a field
// synthesis not counted), and the point with the solved inputs.
struct solved_point {
    lines::line_section section;
    std::shared_ptr<const lines::line_solver> solver;
    int solves = 0;
    input_point point{};
};

// The solver of each cross-section tried, counted; the last few kept, so that the solved
// one need not be solved again and a point tried twice is solved once.
class solver_trials {
  public:
    solver_trials(const synthesis_context& c, double f_hz) : c_(c), f_hz_(f_hz) {}

    // The section of the context's point (its field options the context's).
    lines::line_result operator()(const lines::line_section& s);
    // The section of a trial point, with the field options of that point.
    lines::line_result at(const lines::line_section& s, const input_point& p);

    std::shared_ptr<const lines::line_solver> solver_of(const lines::line_section& s,
                                                        const input_point* p = nullptr) const;

    int solves = 0;

  private:
    struct trial {
        lines::line_section section;
        input_point point;
        bool has_point;
        std::shared_ptr<const lines::line_solver> solver;
    };
    lines::line_result solve(const lines::line_section& s, const input_point* p);

    const synthesis_context& c_;
    double f_hz_;
    std::vector<trial> recent_;
};

// The point p with `unknowns` solved for `targets` (one each, one or two), or the message
// of why it has none (a target out of reach names the range reached over the interval
// searched).
std::variant<solved_point, std::string> seek_goal(std::span<const input_id> unknowns,
                                                  std::span<const input_id> targets,
                                                  const synthesis_context& c,
                                                  const lines::line_section& start,
                                                  const input_point& p, double f_hz);

// The field solver's search: to a ten-thousandth of its accuracy (so that the six digits
// shown of a width are the root's), accepting a tenth where the mesh steps at the root; the
// end of the range where it holds found to 2 %.
lines::search_settings field_search_settings(const synthesis_context& c);

} // namespace mline
