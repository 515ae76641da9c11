/*
 * Runs a microstrip's er, h and W through single-precision closed forms, in both directions, and
 * turns recorded math faults and unusable results into refusals with a status. Synthesis feeds its
 * rounded width back through the same analysis, so the impedance error it reports belongs to that
 * rounded width. The solver class wraps one finished analysis and derives its line constants,
 * phase and delay from the stored eeff and impedance. The value checks use the same rounding
 * helpers as the computation, so both see the same numbers.
 */
#include "engine/classic.hpp"

#include <cfloat>
#include <cmath>

#include "classic/checked_math.hpp"
#include "classic/closed_forms.hpp"
#include "classic/conversions.hpp"
#include "engine/inputs/number_text.hpp"
#include "lines/constants.hpp"

namespace mline {

namespace {

// The values as the dialog would hold them after reading them in its units.
float typed_metres(double m) {
    // The scaling is done in double and rounded once to float as millimetres, before the
    // conversion to metres. Rounding the metres directly could give a different last digit.
    return classic::mm_to_metres(static_cast<float>(m * 1000));
}

float typed_hertz(double f_hz) {
    return classic::ghz_to_hz(static_cast<float>(f_hz / 1e9));
}

bool normal_single(float x) {
    // False for zero, subnormals, infinities and NaN alike, so callers that allow zero must test
    // for it first.
    return std::isnormal(x);
}

std::string single_range() {
    return six_digits(FLT_MIN) + " to " + six_digits(FLT_MAX);
}

std::string fault_text(const classic::math_fault& f) {
    return std::string("the classic closed form fails (") + f.function + ": " + f.kind +
           " error, argument " + shortest(f.argument) + ")";
}

// The analysis of the values as the dialog holds them.
std::variant<classic_line, classic_refusal> analyse_single(float er, float h, float w, double w_m,
                                                           double h_m) {
    // The division runs in double and is then rounded to float. Two lengths that each fit can
    // still have a ratio that doesn't: 1e30 over 1e-10 is 1e40, beyond the largest float. That
    // comes from the inputs, hence status 2.
    const float u = static_cast<double>(w) / h;
    if (!normal_single(u))
        return classic_refusal{"W/h " + six_digits(w_m / h_m) +
                                   " is outside what the classic model holds in single "
                                   "precision (" +
                                   single_range() + ")",
                               2};
    classic::checked_math math;
    classic_line out{};
    classic::analyze_microstrip(math, er, h, w, out.eeff, out.zc_ohm);
    // The fault is looked at before the results, since numbers computed past a failed function
    // mean nothing. Its status is 1 because the inputs themselves were within range.
    if (math.fault()) return classic_refusal{fault_text(*math.fault()), 1};
    if (!std::isfinite(out.eeff) || !std::isfinite(out.zc_ohm) || !(out.zc_ohm > 0))
        return classic_refusal{
            "the classic closed form gives no finite impedance at W/h " + six_digits(w_m / h_m), 1};
    return out;
}

} // namespace

std::optional<std::string> classic_value_refusal(input_id i, double value) {
    switch (i) {
    case input_id::er:
        if (std::isfinite(static_cast<float>(value))) return std::nullopt;
        return "the classic model holds er in single precision, at most " + six_digits(FLT_MAX);
    case input_id::h:
    case input_id::w:
        // The two tests guard opposite ends. Millimetres are the larger number and overflow first:
        // 1e36 m fits a float, but its 1e39 mm does not. Metres are the smaller number and lose
        // precision first near the bottom.
        if (std::isfinite(static_cast<float>(value * 1000)) && normal_single(typed_metres(value)))
            return std::nullopt;
        return "the classic model holds lengths as single-precision millimetres, from " +
               six_digits(FLT_MIN) + " m to " + six_digits(FLT_MAX / 1000) + " m";
    case input_id::f:
        // Zero is let through before the normality test, which would reject it. Gigahertz set the
        // lower limit and hertz the upper: 1e-30 Hz is a normal float, but as 1e-39 GHz it is
        // subnormal and refused.
        if (value == 0 ||
            (normal_single(static_cast<float>(value / 1e9)) && std::isfinite(typed_hertz(value))))
            return std::nullopt;
        return "the classic model holds the frequency as single-precision gigahertz: 0, or "
               "from " +
               six_digits(FLT_MIN * 1e9) + " Hz to " + six_digits(FLT_MAX) + " Hz";
    case input_id::z0:
        if (normal_single(static_cast<float>(value))) return std::nullopt;
        return "the classic model holds impedances in single precision, from " + single_range() +
               " ohm";
    case input_id::phase:
        if (std::isfinite(static_cast<float>(value))) return std::nullopt;
        return "the classic model holds the phase in single-precision degrees, at most " +
               six_digits(FLT_MAX) + " deg";
    default:
        return std::nullopt; // not an input of the classic model
    }
}

std::variant<classic_line, classic_refusal> classic_analysis(double er, double h_m, double w_m) {
    // The unrounded lengths go along only for the W/h shown in a refusal; the computation uses the
    // rounded ones.
    return analyse_single(static_cast<float>(er), typed_metres(h_m), typed_metres(w_m), w_m, h_m);
}

std::variant<classic_design, classic_refusal> classic_synthesis(double er, double h_m,
                                                                double z0_ohm) {
    const float e = static_cast<float>(er);
    const float h = typed_metres(h_m);
    const float z = static_cast<float>(z0_ohm);
    // The closed form's exponent A = Z0/60 sqrt((er+1)/2) + (less than 0.35). Above 80 the
    // single-precision 8 e^A overflows and the formula ends in logarithms of negative
    // numbers; keep well below.
    const double a_bound =
        static_cast<double>(z) / 60 * std::sqrt((static_cast<double>(e) + 1) / 2);
    // Even with the 0.35 left out of the bound, 8 e^80.35 is about 6e35, well under the largest
    // float of 3.4e38. For er = 4 the root is 1.58, so targets from about 3036 ohm up are refused.
    // The negated comparison refuses NaN too.
    if (!(a_bound < 80))
        return classic_refusal{
            "the classic closed form holds only below " +
                std::to_string(80 * 60 / std::sqrt((static_cast<double>(e) + 1) / 2)) +
                " ohm on this substrate",
            1};
    classic::checked_math math;
    const double w = classic::synthesize_width(math, e, h, z);
    if (math.fault()) return classic_refusal{fault_text(*math.fault()), 1};
    // The sign and finiteness are tested after rounding, because a tiny positive double can become
    // 0 as a float and a huge one infinity.
    const float wr = static_cast<float>(w);
    if (!(wr > 0) || !std::isfinite(wr))
        return classic_refusal{"the classic closed form gives no positive width for this target",
                               1};
    // The forward formula is not an exact inverse of the synthesis, so the width is analysed
    // again. A refusal there refuses the whole design.
    auto check = analyse_single(e, h, wr, w, h_m);
    if (auto* r = std::get_if<classic_refusal>(&check)) return *r;
    classic_design d{};
    // The width is kept unrounded while check describes its rounded value; the two differ by the
    // float rounding.
    d.w_m = w;
    d.check = std::get<classic_line>(check);
    d.error_percent = classic::relative_error_percent(d.check.zc_ohm, z);
    return d;
}

classic_phase classic_phase_length(float eeff, double f_hz, double phase_deg) {
    const float f = typed_hertz(f_hz);
    const float phi = classic::degrees_to_radians(static_cast<float>(phase_deg));
    // eeff comes from the analysis, at least 1: the square root has no fault to record.
    classic::checked_math math;
    const classic::phase_line p = classic::phase_length(math, eeff, f, phi);
    return {p.length, p.wavelength};
}

// The frequency is ignored, as the model has no dispersion. L and C are chosen so that sqrt(L/C)
// is the impedance and 1/sqrt(LC) the speed c/sqrt(eeff). For 50 ohm and eeff 4, L is 333 nH/m and
// C 133 pF/m.
lines::line_result classic_solver::at(double) const {
    const double eeff = line_.eeff;
    const double zc = line_.zc_ohm;
    const double root = std::sqrt(eeff);
    lines::line_result r;
    r.mode_count = 1;
    r.modes[0] = {zc, eeff, zc, eeff, 0, 0};
    r.rlgc.l_h_per_m.m11 = zc * root / classic_speed_of_light_m_per_s;
    r.rlgc.c_f_per_m.m11 = root / (zc * classic_speed_of_light_m_per_s);
    return r;
}

std::vector<std::string> classic_solver::models() const {
    return {"classic: the closed forms of microstrip(1), lossless, without thickness or "
            "dispersion"};
}

double classic_solver::phase_length_m(double f_hz, double phase_deg) const {
    return classic_phase_length(line_.eeff, f_hz, phase_deg).len_m;
}

// Computed in double straight from eeff, not from the single-precision wavelength, so the two can
// differ in the last digits. For eeff 4 at 1 GHz it is about 41.9 rad/m.
double classic_solver::phase_constant_rad_per_m(double f_hz) const {
    return 2 * lines::pi * f_hz * std::sqrt(static_cast<double>(line_.eeff)) /
           classic_speed_of_light_m_per_s;
}

void classic_solver::fill_propagation(row& r) const {
    const double root = std::sqrt(static_cast<double>(line_.eeff));
    mode_propagation& m = r.propagation[0];
    // The row's f_hz and len_m must be set before this call. A phase of 0 is passed because only
    // the wavelength is wanted here.
    m.wavelength_m = classic_phase_length(line_.eeff, r.f_hz, 0).wavelength_m;
    m.delay_s_per_m = root / classic_speed_of_light_m_per_s;
    // A quarter of a wavelength gives 90 degrees. At f = 0 the wavelength is infinite, so a finite
    // length gives 0.
    m.phase_deg = r.len_m / m.wavelength_m * 360;
}

std::unique_ptr<lines::line_solver> make_classic_solver(const lines::line_section& section) {
    const auto line = classic_analysis(section.er, section.h_m, section.w_m);
    // The return type has no place for a refusal, so it leaves as an exception that carries the
    // same message and status.
    if (const auto* why = std::get_if<classic_refusal>(&line)) throw classic_model_error(*why);
    return std::make_unique<classic_solver>(std::get<classic_line>(line));
}

std::optional<classic_refusal> classic_value_refusal(const run_inputs& in) {
    for (input_id i :
         {input_id::er, input_id::h, input_id::w, input_id::f, input_id::z0, input_id::phase}) {
        if (!in.given(i)) continue;
        const std::vector<double>& values = in.values_of(i);
        for (double v : values) {
            const std::optional<std::string> why = classic_value_refusal(i, v);
            if (!why) continue;
            std::string message = "{" + std::string(traits_of(i).name) + "}" + " " +
                                  in.texts[static_cast<std::size_t>(i)] + ": " + *why;
            // The option's text may be a whole list, so the one value that failed is added in
            // brackets. A single value needs no such pointer.
            if (values.size() > 1) message += " (" + shortest(v) + ")";
            return classic_refusal{message, 2};
        }
    }
    return std::nullopt;
}

} // namespace mline
