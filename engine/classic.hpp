// The dialog's own closed forms (classic/closed_forms.hpp), in its single precision and with
// its rounding points: no thickness, dispersion or loss. Inputs are taken the way the dialog
// reads them (h and W in millimetres, f in GHz, the phase in degrees, each rounded to single
// precision). A line the closed forms cannot hold is refused with the reason, never computed
// into an infinity or a NaN, and never ends the program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/inputs/run_inputs.hpp"
#include "engine/row.hpp"

namespace mline {

// Why the classic model gives no value: the message, and the exit status (2 when an input
// lies outside what the model holds, 1 when the closed form itself fails).
struct classic_refusal {
    std::string message;
    int status;
};

struct classic_line {
    float eeff;
    float zc_ohm;
};
// er >= 1, h and W > 0 (metres).
std::variant<classic_line, classic_refusal> classic_analysis(double er, double h_m, double w_m);

struct classic_design {
    double w_m;          // the width as synthesised, unrounded
    classic_line check;  // the analysis of the width rounded to single precision
    float error_percent; // the dialog's relative impedance error
};
// Refused when the closed form gives no usable width for the target (too low an impedance
// gives a negative width; too high a one overflows its exponentials).
std::variant<classic_design, classic_refusal> classic_synthesis(double er, double h_m,
                                                                double z0_ohm);

// Why the classic model cannot take this value of the option, or nothing: the dialog holds
// er, the lengths (in millimetres), the frequency (in GHz) and the impedance as
// single-precision numbers, and every one of them must be a normal one (or zero where zero
// is allowed).
std::optional<std::string> classic_value_refusal(input_id i, double value);

// The first value of a classic run that the model cannot hold, with the option that gives
// it (status 2); checked before anything is written. A line or a target that the closed
// forms cannot hold is the error of its row.
std::optional<classic_refusal> classic_value_refusal(const run_inputs& in);

struct classic_phase {
    double len_m;
    float wavelength_m;
};
// The length for a phase at f on the line of effective permittivity eeff, and the guided
// wavelength; f = 0 gives infinities as in the dialog.
classic_phase classic_phase_length(float eeff, double f_hz, double phase_deg);

// The dialog's speed of light.
inline constexpr double classic_speed_of_light_m_per_s = 3.0e8;

// The classic model as a solver (--model classic): the line of the closed forms, lossless,
// its wavelength in the dialog's single precision and its propagation at the dialog's speed
// of light.
class classic_solver : public lines::line_solver, public own_propagation {
  public:
    explicit classic_solver(const classic_line& line) : line_(line) {}
    lines::line_result at(double f_hz) const override;
    std::vector<lines::range_note> out_of_range(double) const override { return {}; }
    std::vector<std::string> models() const override;
    double phase_length_m(double f_hz, double phase_deg) const override;
    double phase_constant_rad_per_m(double f_hz) const override;
    void fill_propagation(row& r) const override;

  private:
    classic_line line_;
};

// What the classic model cannot hold, as the model error it is.
class classic_model_error : public lines::model_error {
  public:
    explicit classic_model_error(const classic_refusal& r)
        : lines::model_error(r.message), status(r.status) {}
    int status;
};

// The classic solver of a microstrip's er, h and W; throws classic_model_error.
std::unique_ptr<lines::line_solver> make_classic_solver(const lines::line_section& section);

} // namespace mline
