// One row of analyze or synthesize as a value: the point's cross-section and inputs, what the
// solver gave for it, the propagation over the length, the synthesis residuals, or the error
// that left it without values.
#pragma once

#include <array>
#include <string>

#include "engine/inputs/run_inputs.hpp"
#include "engine/line_types.hpp"
#include "lines/line_family.hpp"

namespace mline {

// Along one mode over the point's length.
struct mode_propagation {
    double wavelength_m = 0;
    double delay_s_per_m = 0;
    double phase_deg = 0;
};

// The achieved value less the target, for each target a synthesis may have.
struct synthesis_residuals {
    double z0_error_ohm = 0;
    double z_diff_error_ohm = 0;
    double z_even_error_ohm = 0;
    double z_odd_error_ohm = 0;
    double coupling_error_db = 0;
    double z_common_error_ohm = 0;
    double eeff_error = 0;
    double delay_error_s_per_m = 0;
    double z0_error_percent = 0; // the classic synthesis' relative error
};

struct row {
    input_point p{};                          // the inputs as run (targets included)
    solver_kind solver = solver_kind::closed; // the solver that made it
    lines::line_section section; // the cross-section (a synthesis' solved dimensions in it)
    double f_hz = 0;
    double len_m = 0; // --len, or the length for --phase
    lines::line_result result;
    std::array<mode_propagation, 2> propagation{};
    synthesis_residuals residuals;
    // Not empty: the point failed and has no results (nor, in synthesis, solved dimensions:
    // they are NaN in section). The message names the option or the target at fault.
    std::string error;

    bool failed() const { return !error.empty(); }
};

// The propagation of each of the result's modes at f over len (the model's speed of light).
void fill_propagation(row& r);

// A solver that reckons propagation in a way of its own (the classic model, in the dialog's
// single precision and with its speed of light) gives it beside lines::line_solver; the
// others take fill_propagation's. Such a model has no loss.
class own_propagation {
  public:
    virtual ~own_propagation() = default;
    // The length of phase_deg at f.
    virtual double phase_length_m(double f_hz, double phase_deg) const = 0;
    virtual double phase_constant_rad_per_m(double f_hz) const = 0;
    // The row's propagation over its length, from its result.
    virtual void fill_propagation(row& r) const = 0;
};

} // namespace mline
