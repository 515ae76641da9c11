// The family of board lines as every solver sees it: one cross-section description, one set of
// results per frequency (the modes and the per-unit-length matrices), and the interface that
// a closed-form model and the field solver both implement. Everything downstream (derived
// quantities, sections, S-parameters, synthesis, views) is written once against it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lines/roughness_models.hpp"

namespace lines {

// The identity of each line type; what a type is and takes is its entry in the registry of
// line types (engine/line_types.cpp), its models are its own code here and in fields/.
enum class line_type {
    microstrip,
    coupled_microstrip,
    stripline,
    coupled_stripline,
    cpw,
    gcpw,
    broadside_stripline
};

// One cross-section of the family, in SI units. A field that a type has no use for is zero.
struct line_section {
    line_type type = line_type::microstrip;
    double er = 1;
    double tand = 0;
    double h_m = 0;        // the substrate; stripline: lower plane to the strip's bottom
    double h_above_m = 0;  // stripline: the strip's top to the upper plane (h for a centred strip)
    double w_m = 0;        // strip width (each strip of a coupled line)
    double t_m = 0;        // strip thickness; 0 is an infinitely thin strip
    double s_m = 0;        // coupled lines: the gap between the two strips
    double g_m = 0;        // cpw, gcpw: the gap from the strip to each coplanar ground
    double ground_w_m = 0; // cpw, gcpw: the width of each coplanar ground; 0 is semi-infinite
    // broadside stripline: the dielectric between the two strips' facing faces, and the
    // horizontal offset of their centres (0: one above the other); h_m is then below the
    // lower strip and h_above_m above the upper one.
    double layer_gap_m = 0;
    double offset_m = 0;
    double rho_ohm_m = 0; // conductor resistivity; 0 is a perfect conductor
    double roughness_rms_m = 0;
    // The roughness model, and the nodules that the Huray model reads: their radius, and
    // their total surface over the flat area they sit on.
    roughness_model roughness = roughness_model::hammerstad;
    double nodule_radius_m = 0;
    double nodule_surface_ratio = 0;
    bool operator==(const line_section&) const = default;
};

// The surface that a cross-section's roughness fields describe.
inline surface_roughness surface_of(const line_section& s) {
    return {s.roughness, s.roughness_rms_m, s.nodule_radius_m, s.nodule_surface_ratio};
}

enum class dispersion_model { kirschning_jansen, hammerstad_jensen, none };
enum class conductor_loss_model { hammerstad, wheeler };

struct model_options {
    dispersion_model dispersion = dispersion_model::kirschning_jansen;
    // Microstrip's choice; every type uses the incremental-inductance rule by default, and
    // microstrip may take Hammerstad and Bekkadal's formula instead (as circuit simulators
    // compute it).
    conductor_loss_model conductor_loss = conductor_loss_model::wheeler;
    bool operator==(const model_options&) const = default;
};

// One propagating quasi-TEM mode at one frequency.
struct mode_values {
    double z0_static_ohm = 0;
    double eeff_static = 0;
    double z0_ohm = 0; // at f
    double eeff = 0;   // at f
    double alpha_c_np_per_m = 0;
    double alpha_d_np_per_m = 0;
};

// A symmetric per-unit-length matrix of one or two conductors (m22 = m11 and m12 = 0 are
// unused for a single line).
struct sym_matrix2 {
    double m11 = 0, m12 = 0, m22 = 0;
};

struct rlgc_matrices {
    sym_matrix2 r_ohm_per_m, l_h_per_m, g_s_per_m, c_f_per_m;
};

// Everything a solver tells of one cross-section at one frequency. A single line has one mode
// (modes[0]); a coupled pair has the even mode in modes[0] and the odd mode in modes[1].
struct line_result {
    int mode_count = 1;
    std::array<mode_values, 2> modes{};
    rlgc_matrices rlgc{};
    // A numerical solver's estimate of its relative error on C and L (0: a closed form,
    // whose accuracy the model states instead).
    double error_estimate = 0;
    // Its estimate of its relative error on R and G (0: a closed form).
    double loss_error_estimate = 0;
};

// A point that lies outside a model's stated range: the model's name and the range it
// states, for a warning that names both ("Kirschning-Jansen coupled microstrip",
// "0.1 <= W/h <= 10"). A run warns once per model and range; the first point's values
// (at: "W/h 0.05, er 4.4") and what follows from leaving the range (effect: "the conductor
// loss is underestimated"; empty: the values are less accurate) complete the warning.
struct range_note {
    std::string model;
    std::string range;
    std::string at = "";
    std::string effect = "";
    bool operator==(const range_note&) const = default;
};

// A cross-section that a solver cannot compute (a geometry the model cannot hold, a solve
// that did not converge). The message names the inputs at fault by their quantity names in
// braces, "{w}: the strip width must be above zero", "{w-top} and {etch-angle}: give one of
// them"; each front end spells them in its own words (spell_inputs).
class model_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text with every "{name}" replaced by spell(name); a name that spell leaves empty, and
// any other brace, stays as written.
std::string spell_inputs(std::string_view text,
                         const std::function<std::string(std::string_view name)>& spell);

// A solver prepared for one cross-section: the work that does not depend on frequency is done
// once, so that a frequency sweep pays only for the rest.
class line_solver {
  public:
    virtual ~line_solver() = default;
    // Throws model_error when the cross-section cannot be computed at f.
    virtual line_result at(double f_hz) const = 0;
    // The stated ranges that the cross-section (at f) lies outside.
    virtual std::vector<range_note> out_of_range(double f_hz) const = 0;
    // The models the solver uses, each "what: authors (year)", for the headers of the files
    // made from its results.
    virtual std::vector<std::string> models() const { return {}; }
};

} // namespace lines
