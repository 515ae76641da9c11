// mline.CrossSection's engine side: a cross-section for the field solver, from a stackup
// TOML text or from a line type's arguments (the cross-section analyze --solver field
// solves), solved once; its per-unit-length matrices and modes at any frequency, and its
// picture (the SVG of --picture).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "fields/cross_section.hpp"
#include "fields/field_solution.hpp"
#include "lines/line_family.hpp"
#include "run_request.hpp"

namespace mline::python {

// The values at one frequency: the signals' matrices (symmetrised as the command line writes
// them), the eigenmodes, and for a line type's cross-section the line's own modes (a single
// line's one, a pair's even and odd) as analyze gives them.
struct section_values {
    Eigen::MatrixXd c, l, r, g;
    Eigen::VectorXd eeff, z, loss_conductor_db_per_m, loss_dielectric_db_per_m;
    Eigen::MatrixXd voltages, zc;    // a mode per column; Zc
    double z_diff = 0, z_common = 0; // two signals: from Zc
    lines::line_result line;         // line origin only
};

class solved_section {
  public:
    // The stackup text's cross-section, validated and solved; bad text or a cross-section
    // the solver cannot hold throws std::invalid_argument naming the file and the part.
    // sets: "NAME=VALUE" for the file's parameters, one value each (a bare length in metres).
    solved_section(const std::string& toml_text, const std::string& file_name,
                   const fields::solve_options& solver, const std::vector<std::string>& sets = {});
    // The cross-section of the run's one point, as analyze --solver field solves it.
    explicit solved_section(const py_run& run);

    section_values at(double f_hz) const;
    // The range notes of the line's models at f (a line type's cross-section only).
    std::vector<std::string> notes_at(double f_hz) const;
    const fields::field_solution& solution() const;
    const fields::cross_section& section() const { return cs_; }
    bool from_line() const { return line_ != nullptr; }
    // The SVG of the command line's --picture.
    std::string picture() const;

  private:
    fields::cross_section cs_;
    std::optional<fields::field_solution> solution_;
    std::unique_ptr<lines::line_solver> line_;
    const fields::field_solution* solved_ = nullptr;
};

// A stackup text's cross-section as read, not validated nor solved: a piece added to a
// CrossSection is checked so. Bad text throws std::invalid_argument.
void check_stackup_text(const std::string& toml_text, const std::string& file_name);

} // namespace mline::python
