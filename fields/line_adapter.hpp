// The field solver behind every line type of the family: a line_section becomes its type's
// cross_section (fields/line_geometry.hpp), with what the closed forms cannot hold (a solder
// mask, a cover layer, a trapezoidal etch, an enclosure), solved once; at(f) is then cheap.
//
// Z0, eeff and L at f include the internal inductance; the static values do not. The solver
// is quasi-TEM: it adds dispersion only when the model options ask for it (microstrip only,
// the closed-form model applied to the static values); the command line passes none unless
// asked.
#pragma once

#include "fields/cross_section.hpp"
#include "fields/field_solution.hpp"
#include "fields/line_geometry.hpp"
#include "lines/line_family.hpp"

#include <memory>
#include <optional>

namespace fields {

struct cover_layer {
    double h_m = 0; // above the substrate, burying the strip
    // A negative er or tand stands for the substrate's.
    dielectric material{};
};

struct field_options {
    solve_options solver{};
    std::optional<coating> mask;
    std::optional<cover_layer> cover;
    std::optional<double> top_width_m;
    std::optional<double> etch_angle_deg; // between the strip's side and its bottom face
    std::optional<double> enclosure_m;    // side walls (and a lid) at this distance
};

// Throws lines::model_error naming the option at fault.
cross_section line_cross_section(const line_geometry& geometry, const lines::line_section& section,
                                 const field_options& opt);

class field_line_solver : public lines::line_solver {
  public:
    field_line_solver(const line_geometry& geometry, const lines::line_section& section,
                      const lines::model_options& model, const field_options& opt);
    lines::line_result at(double f_hz) const override;
    std::vector<lines::range_note> out_of_range(double f_hz) const override;
    // The method with the accuracy asked and the estimate reached, the loss models, and the
    // dispersion model where one applies.
    std::vector<std::string> models() const override;
    const field_solution& solution() const { return solution_; }
    // The solver of a section that differs from this one only in its metal (resistivity,
    // roughness) and its loss tangents: the same solve, its losses taken again
    // (field_solution::with_losses); nullptr where the loss tangents change the meshes.
    std::unique_ptr<field_line_solver> with_losses(const line_geometry& geometry,
                                                   const lines::line_section& section,
                                                   const field_options& opt) const;

  private:
    lines::line_section section_;
    lines::model_options model_;
    bool dispersed_;
    double accuracy_;
    field_solution solution_;
};

std::unique_ptr<lines::line_solver> make_field_line_solver(const line_geometry& geometry,
                                                           const lines::line_section& section,
                                                           const lines::model_options& model,
                                                           const field_options& opt = {});

} // namespace fields
