/*
 * Wraps a prepared microstrip line as a line_solver, adding the choice of conductor loss model,
 * readable range notes and refusal of results that cannot be physical. The factory checks the
 * cross-section, builds the solver and then checks its static permittivity, so a solver it returns
 * has passed both. Each call of at computes the line values, checks the dispersed ones, replaces
 * the conductor loss if Wheeler's rule is chosen and packs a single mode. Range notes are a
 * separate query and do not stop a calculation.
 */
#include "lines/microstrip/microstrip_solver.hpp"

#include <cmath>

#include "lines/incremental_inductance.hpp"
#include "lines/microstrip/dispersion.hpp"
#include "lines/microstrip/line_analysis.hpp"
#include "lines/microstrip/losses.hpp"
#include "lines/note_text.hpp"

namespace lines {

namespace {

// Its members are set during construction and the methods are const, so frequencies can be asked
// for in any order without affecting each other.
class microstrip_solver final : public line_solver {
  public:
    // The two brace lists fill line_geometry and line_materials by position: height comes before
    // width, and the order must follow the fields of those structs. A swap of two lengths would
    // still compile.
    microstrip_solver(const line_section& s, const model_options& o)
        : section_(s), line_({s.er, s.h_m, s.w_m, s.t_m},
                             {s.tand, s.rho_ohm_m, s.roughness_rms_m, s.roughness,
                              s.nodule_radius_m, s.nodule_surface_ratio},
                             o.dispersion),
          dispersion_(o.dispersion), wheeler_(o.conductor_loss == conductor_loss_model::wheeler) {
        // The derivative depends on the cross-section alone, so it is computed once here and
        // reused at each frequency. Without Wheeler's rule it stays zero and is not read.
        if (wheeler_) dz_air_ = microstrip_recession_derivative_ohm_per_m(s.w_m, s.h_m, s.t_m);
    }

    line_result at(double f_hz) const override {
        line_values v = line_.at(f_hz);
        // Checked before anything is derived further, so an invalid impedance ends in model_error
        // and not in a result.
        check_dispersed(v.at_f, f_hz);
        if (wheeler_) {
            // Replaces the Hammerstad-Bekkadal loss that prepared_line has already filled in. The
            // rule takes the static impedance, and roughness enters through the surface
            // resistance.
            v.alpha_c_np_per_m = incremental_inductance_loss_np_per_m(
                dz_air_, v.qs.z0_ohm,
                rough_surface_resistance_ohm(section_.rho_ohm_m, surface_of(section_), f_hz));
            // The series resistance was derived from the replaced loss and must follow the new
            // one. It uses the impedance at f: 50 ohm with 0.1 Np/m gives 10 ohm/m.
            v.rlgc.r_ohm_per_m = 2 * v.at_f.z0_ohm * v.alpha_c_np_per_m;
        }
        line_result r;
        r.mode_count = 1;
        // Filled by position: static impedance and permittivity, the same pair at f, then
        // conductor and dielectric loss.
        r.modes[0] = {v.qs.z0_ohm, v.qs.eeff,          v.at_f.z0_ohm,
                      v.at_f.eeff, v.alpha_c_np_per_m, v.alpha_d_np_per_m};
        r.rlgc = single_line_rlgc(v.rlgc);
        return r;
    }

    // Turns each raised flag into a note with the model, its stated range, the actual values and
    // the consequence. The limits quoted in the texts repeat those tested in the range functions,
    // so both must change together.
    std::vector<range_note> out_of_range(double f_hz) const override {
        const range_flags flags = line_.out_of_range(f_hz);
        std::vector<range_note> notes;
        if (!flags.quasi_static && !flags.kirschning_jansen && !flags.conductor_thickness)
            return notes;
        const std::string u = note_number(section_.w_m / section_.h_m);
        const std::string er = note_number(section_.er);
        if (flags.quasi_static)
            notes.push_back({"Hammerstad-Jensen quasi-static", "0.01 <= W/h <= 100, er <= 128",
                             "W/h " + u + ", er " + er,
                             "Z0 and eeff (static and at f) are less accurate"});
        if (flags.kirschning_jansen)
            notes.push_back({"Kirschning-Jansen dispersion",
                             "0.1 <= W/h <= 100, 1 <= er <= 20, f*h <= 25 GHz*mm",
                             "W/h " + u + ", er " + er + ", f*h " +
                                 note_number(normalised_frequency_ghz_mm(f_hz, section_.h_m)) +
                                 " GHz*mm",
                             "Z0 and eeff at f are less accurate"});
        // The flag alone does not guarantee a note: thin_conductor_note returns an optional, and
        // an empty one adds nothing.
        if (flags.conductor_thickness)
            if (auto n =
                    thin_conductor_note(wheeler_ ? "Wheeler incremental-inductance conductor loss"
                                                 : "Hammerstad-Bekkadal conductor loss",
                                        section_, f_hz))
                notes.push_back(*n);
        return notes;
    }

    // Describes the models chosen at construction, so the text does not vary with frequency.
    std::vector<std::string> models() const override {
        const char* dispersion =
            dispersion_ == dispersion_model::kirschning_jansen
                ? "Kirschning and Jansen (1982), impedance after Jansen and Kirschning (1983)"
            : dispersion_ == dispersion_model::hammerstad_jensen ? "Hammerstad and Jensen (1980)"
                                                                 : "none (the quasi-static values)";
        return {"impedance and effective permittivity: Hammerstad and Jensen (1980), with the "
                "strip thickness",
                std::string("dispersion: ") + dispersion,
                std::string(wheeler_ ? "conductor loss: Wheeler's incremental-inductance rule "
                                       "(1942) on the Hammerstad-Jensen line, ground plane "
                                       "included"
                                     : "conductor loss: Hammerstad and Bekkadal") +
                    "; roughness factor: " + roughness_model_source(section_.roughness),
                "dielectric loss: the filling-factor formula"};
    }

    // The quasi-static model does not hold at all where its effective permittivity leaves
    // [1, er]: far below the stated range in W/h (about 1e-9), a(u) of the permittivity
    // formula turns negative and E(u) grows without bound.
    void check_permittivity_bounds() const {
        const double eeff = line_.quasi_static_values().eeff;
        // A NaN fails both comparisons and so goes on to the throw, as an infinite value does.
        if (eeff >= 1 && eeff <= section_.er) return;
        // NaN and infinity have no useful number to print, so they get their own wording.
        const std::string value =
            std::isfinite(eeff) ? note_number(eeff) + " lies outside" : "is unbounded, not within";
        throw model_error("{w}: the Hammerstad-Jensen quasi-static model does not hold at W/h " +
                          note_number(section_.w_m / section_.h_m) +
                          ": its effective permittivity " + value + " 1 to er " +
                          note_number(section_.er) + " (its stated range is 0.01 <= W/h <= 100)");
    }

  private:
    // Far outside the stated range of the dispersion models (er and f*h many times their
    // bounds) Jansen and Kirschning's impedance takes the power of a negative ratio R13/R14,
    // and Hammerstad and Jensen's can change sign: no value is given then.
    void check_dispersed(const dispersed_line& d, double f_hz) const {
        // A negative R13/R14 shows up here as a NaN impedance, which isfinite catches; a change of
        // sign is caught by the test against zero. The permittivity must also stay between 1 and
        // er, the bounds applied to the static value.
        if (std::isfinite(d.z0_ohm) && d.z0_ohm > 0 && d.eeff >= 1 && d.eeff <= section_.er) return;
        const bool kj = dispersion_ == dispersion_model::kirschning_jansen;
        throw model_error(
            std::string("{dispersion} ") + (kj ? "kirschning-jansen" : "hammerstad-jensen") +
            ": the dispersive impedance does not hold at er " + note_number(section_.er) +
            ", f*h " + note_number(normalised_frequency_ghz_mm(f_hz, section_.h_m)) + " GHz*mm" +
            (kj ? " (its stated range is 1 <= er <= 20, f*h <= 25 GHz*mm)" : "") +
            "; {dispersion} none gives the quasi-static values");
    }

    line_section section_;
    prepared_line line_;
    dispersion_model dispersion_;
    bool wheeler_;
    double dz_air_ = 0; // ∂Z_air/∂n of the incremental-inductance rule
};

} // namespace

// The order matters: h and w must be known to be positive before the constructor divides by h and
// takes logarithms of W/h. The negated comparisons reject NaN as well.
std::unique_ptr<line_solver> make_microstrip_solver(const line_section& section,
                                                    const model_options& options) {
    if (!(section.h_m > 0)) throw model_error("{h}: a microstrip needs a substrate above zero");
    if (!(section.w_m > 0)) throw model_error("{w}: a microstrip needs a strip width above zero");
    if (!(section.er >= 1)) throw model_error("{er}: the permittivity must be at least 1");
    // The thickness correction describes a strip thinner than its substrate.
    if (section.t_m > section.h_m)
        throw model_error("{t}: the strip (t " + note_number(section.t_m) +
                          " m) is thicker than the substrate (h " + note_number(section.h_m) +
                          " m); the thickness correction of Hammerstad and Jensen holds for a "
                          "strip thinner than its substrate");
    auto solver = std::make_unique<microstrip_solver>(section, options);
    // This has to follow construction, as it reads the static permittivity that the constructor
    // computed.
    solver->check_permittivity_bounds();
    return solver;
}

} // namespace lines
