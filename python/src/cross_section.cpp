/*
 * Builds a cross-section from stackup text or from a run's point, solves it once in the
 * constructor, and then answers for its matrices, modes, notes and picture. Every query reads the
 * solution through one pointer, which leads either to the object's own solution or into the line
 * solver it holds. Only a section made from a line type has that solver, and the line's own modes
 * and range notes depend on it. Failures reported by the engine as values or as model_error leave
 * as std::invalid_argument.
 */
#include "cross_section.hpp"

#include <stdexcept>
#include <variant>

#include "engine/inputs/field_inputs.hpp"
#include "engine/line_types.hpp"
#include "engine/warnings.hpp"
#include "fields/line_adapter.hpp"
#include "fields/modes.hpp"
#include "formats/stackup_file.hpp"
#include "lines/constants.hpp"
#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/plots/field_picture.hpp"

namespace mline::python {

namespace {

// (x + x^T) / 2 entry by entry, as the command line writes a pair's X12: the diagonal is x's.
Eigen::MatrixXd symmetrised(const Eigen::MatrixXd& x) {
    // Needs a square matrix. A second matrix is filled because each entry reads its mirror:
    // off-diagonals 2 and 4 both become 3.
    Eigen::MatrixXd s(x.rows(), x.cols());
    for (Eigen::Index i = 0; i < x.rows(); ++i)
        for (Eigen::Index j = 0; j < x.cols(); ++j)
            s(i, j) = 0.5 * (x(i, j) + x(j, i));
    return s;
}

fields::cross_section read_section(const std::string& text, const std::string& file_name) {
    auto read = read_stackup(text, file_name);
    if (auto* e = std::get_if<parse_error>(&read))
        throw std::invalid_argument(in_python_words(e->message));
    return std::get<fields::cross_section>(std::move(read));
}

// The file's cross-section with its parameters set as --set sets them, one value each.
fields::cross_section parameters_set(const std::string& text, const std::string& file_name,
                                     const std::vector<std::string>& sets) {
    auto model = parse_stackup(text, file_name);
    if (auto* e = std::get_if<parse_error>(&model))
        throw std::invalid_argument(in_python_words(e->message));
    // Refers into model, so model has to live until the cross-section is built below.
    const stackup_model& m = std::get<stackup_model>(model);
    auto swept = read_parameter_sweeps(sets, m, find_length_unit("m"));
    if (auto* f = std::get_if<run_failure>(&swept))
        throw std::invalid_argument(in_python_words(f->message));
    std::vector<parameter_setting> settings;
    for (const parameter_sweep& p : std::get<std::vector<parameter_sweep>>(swept)) {
        // The shared reader accepts lists of values, but several values would mean several
        // cross-sections, and this object holds one.
        if (p.values.size() != 1)
            throw std::invalid_argument("set " + p.name + ": a CrossSection takes one value");
        settings.push_back({p.index, p.values.front(), p.length});
    }
    auto cs = m.cross_section_at(settings);
    if (auto* e = std::get_if<parse_error>(&cs))
        throw std::invalid_argument(in_python_words(e->message));
    return std::get<fields::cross_section>(std::move(cs));
}

} // namespace

// The section read is thrown away; the outcome is whether reading throws.
void check_stackup_text(const std::string& toml_text, const std::string& file_name) {
    read_section(toml_text, file_name);
}

solved_section::solved_section(const std::string& toml_text, const std::string& file_name,
                               const fields::solve_options& solver,
                               const std::vector<std::string>& sets)
    : cs_(sets.empty() ? read_section(toml_text, file_name)
                       : parameters_set(toml_text, file_name, sets)) {
    try {
        // Validated before the solver sees it. Errors from here get the file name added; those
        // from reading are thrown by the initialiser above, outside this try.
        fields::validate(cs_);
        solution_.emplace(cs_, solver);
    } catch (const lines::model_error& e) {
        throw std::invalid_argument(file_name + ": " + in_python_words(e.what()));
    }
    // Points into this object itself, so the object has to stay where it was built.
    solved_ = &*solution_;
}

// Uses point 0 alone, so the run is expected to have a single point.
solved_section::solved_section(const py_run& run) {
    const run_settings& s = run.settings;
    input_point p{};
    input_point_at(run.in, 0, p);
    // The section and the solver of analyze's row (engine/point_rows, engine/solver_cache).
    lines::line_section section = section_of(*s.line, p);
    // Roughness comes from the settings and not from the point, and must be in place before the
    // section is used below.
    section.roughness = s.roughness;
    const fields::field_options options = field_options_at(s, p);
    try {
        // Kept for the picture and section(); the solver is made from the same section and
        // options, so the two describe one geometry.
        cs_ = fields::line_cross_section(*s.line->field, section, options);
        line_ = make_solver(*s.line, solver_kind::field, section, s.options, options);
    } catch (const lines::model_error& e) {
        throw std::invalid_argument(in_python_words(e.what()));
    }
    // The field solver was asked for above, so the cast holds; another type would throw
    // std::bad_cast. The reference stays valid as long as line_ owns the solver.
    solved_ = &dynamic_cast<const fields::field_line_solver&>(*line_).solution();
}

const fields::field_solution& solved_section::solution() const {
    return *solved_;
}

section_values solved_section::at(double f_hz) const {
    // The modes and losses below use these matrices as solved; only the values handed out are
    // symmetrised.
    const fields::rlgc m = solved_->at(f_hz);
    section_values v;
    v.c = symmetrised(m.c_f_per_m);
    v.l = symmetrised(m.l_h_per_m);
    v.r = symmetrised(m.r_ohm_per_m);
    v.g = symmetrised(m.g_s_per_m);
    // The modes as analyze --stackup gives them: each mode's impedance v.v / v.i, and its
    // losses i.R.i / 2P and v.G.v / 2P over the power P = v.i.
    const fields::eigenmodes modes = fields::eigenmodes_of(m.l_h_per_m, m.c_f_per_m);
    const Eigen::Index n = modes.eeff.size();
    const Eigen::MatrixXd yc = modes.zc_ohm.inverse();
    v.eeff = modes.eeff;
    v.voltages = modes.voltage_patterns;
    v.zc = symmetrised(modes.zc_ohm);
    v.z.resize(n);
    v.loss_conductor_db_per_m.resize(n);
    v.loss_dielectric_db_per_m.resize(n);
    // The scale of a voltage pattern cancels, since doubling u makes the power and both loss
    // products four times as large. For one line with Zc = 50 ohm, R = 10 ohm/m and u = 1: i =
    // 0.02, power = 0.02, z = 50, and the conductor loss is 0.1 Np/m, about 0.87 dB/m.
    for (Eigen::Index k = 0; k < n; ++k) {
        const Eigen::VectorXd u = modes.voltage_patterns.col(k);
        const Eigen::VectorXd i = yc * u;
        const double power = u.dot(i);
        v.z(k) = u.dot(u) / power;
        v.loss_conductor_db_per_m(k) = lines::db_per_neper * i.dot(m.r_ohm_per_m * i) / (2 * power);
        v.loss_dielectric_db_per_m(k) = lines::db_per_neper * u.dot(m.g_s_per_m * u) / (2 * power);
    }
    if (n == 2) {
        const Eigen::MatrixXd& z = modes.zc_ohm;
        // With 50 ohm on the diagonal and 10 ohm off it, the differential impedance is 80 ohm and
        // the common one 30 ohm. Other signal counts leave both at 0.
        v.z_diff = z(0, 0) + z(1, 1) - z(0, 1) - z(1, 0);
        v.z_common = 0.25 * (z(0, 0) + z(1, 1) + z(0, 1) + z(1, 0));
    }
    // A section from stackup text leaves line at its default, so callers should ask from_line()
    // first.
    if (line_) v.line = line_->at(f_hz);
    return v;
}

std::vector<std::string> solved_section::notes_at(double f_hz) const {
    std::vector<std::string> out;
    if (!line_) return out;
    for (const lines::range_note& n : line_->out_of_range(f_hz))
        out.push_back(in_python_words(range_warning(n)));
    return out;
}

// Draws the geometry together with its fields, so cs_ must be the section that solved_ was solved
// for.
std::string solved_section::picture() const {
    return field_picture_svg(cs_, *solved_);
}

} // namespace mline::python
