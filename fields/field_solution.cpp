#include "fields/field_solution.hpp"

#include "lines/constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>

namespace fields {

namespace {

// The largest change of a matrix, each entry relative to the geometric mean of its
// diagonal entries.
double relative_change(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    // The scale comes from the diagonal of a, which must be non-zero. Dividing by each entry
    // itself would let a tiny coupling between distant lines dominate the error.
    double e = 0;
    for (int i = 0; i < a.rows(); ++i) {
        for (int j = 0; j < a.cols(); ++j) {
            const double scale = std::sqrt(std::fabs(a(i, i) * a(j, j)));
            e = std::max(e, std::fabs(a(i, j) - b(i, j)) / scale);
        }
    }
    return e;
}

std::string accuracy_text(double achieved, int unknowns) {
    char buf[160];
    if (achieved > 0) {
        std::snprintf(buf, sizeof buf,
                      "the field solver reached an accuracy of %.2g %% with %d unknowns, its limit",
                      achieved * 100, unknowns);
    } else {
        std::snprintf(buf, sizeof buf,
                      "the field solver needs more than %d unknowns for a first error estimate",
                      unknowns);
    }
    return buf;
}

std::string memory_text(int unknowns) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "not enough memory for the field solver's %d unknowns",
                  unknowns);
    return buf;
}

// The error left after a refinement that changed C or L by e, the one before having changed
// them by e_prev (0: this is the first). Once the mesh resolves the field the changes fall
// geometrically, by the observed ratio q = e / e_prev, and the error left is their tail,
// e q / (1 - q): Richardson's extrapolation with the observed order (P. J. Roache, ASME
// J. Fluids Eng. 116(3), 1994, 405-413, on the uniform reporting of grid refinement). A
// ratio below 0.6 is not taken at its word: the first meshes converge faster than the later
// ones, so a fast fall foretells nothing. On gcpw in a box with t = 0.3 g the
// change fell elevenfold from the second mesh to the third, yet the third's error, with the
// uncertainty of a finite-volume reference, was 1.05 e (tests/validation/
// boxed_coplanar_test.cpp). So the tail is at least 1.5 e, and 10 e when the change did not
// fall. After the first refinement there is no ratio yet; its change is dominated by the
// coarsest mesh's error, and the error left was at most 0.6 e on every validation case.
double error_left(double e, double e_prev) {
    if (e_prev <= 0) return e;
    const double q = std::max(e / e_prev, 0.6);
    return q < 1 ? e * q / (1 - q) : e * 10;
}

Eigen::MatrixXd symmetric(const Eigen::MatrixXd& m) {
    return 0.5 * (m + m.transpose());
}

// Each lossy medium's er dC/der, symmetrised; empty where the medium has no loss tangent.
std::vector<Eigen::MatrixXd> symmetric_each(const std::vector<Eigen::MatrixXd>& by_medium) {
    std::vector<Eigen::MatrixXd> out(by_medium.size());
    for (std::size_t k = 0; k < by_medium.size(); ++k) {
        if (by_medium[k].size() > 0) out[k] = symmetric(by_medium[k]);
    }
    return out;
}

// The largest change of any lossy medium's share: the same measure whatever the loss
// tangents' values, so that the meshes, and every result, depend only on which media are
// lossy.
double dielectric_loss_change(const std::vector<Eigen::MatrixXd>& a,
                              const std::vector<Eigen::MatrixXd>& b) {
    double e = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() > 0) e = std::max(e, loss_matrix_change(a[k], b[k]));
    }
    return e;
}

// sum over the media of tand times er dC/der, in the order of the media.
Eigen::MatrixXd loss_capacitance(const std::vector<Eigen::MatrixXd>& by_medium,
                                 const std::vector<dielectric>& media, int signals) {
    Eigen::MatrixXd c = Eigen::MatrixXd::Zero(signals, signals);
    for (std::size_t k = 0; k < by_medium.size(); ++k) {
        if (by_medium[k].size() > 0) c += media[k].tand * by_medium[k];
    }
    return c;
}

// Whether a cross-section's media, in the order the mesh numbers them, give the mesh of
// `solved` and its sequence of refinements: the same permittivities, the same media lossy,
// and the same pairs of media alike (an interface between like media has no panels).
bool same_dielectric_meshes(const std::vector<dielectric>& solved,
                            const std::vector<dielectric>& other) {
    if (solved.size() != other.size()) return false;
    auto alike = [](const dielectric& a, const dielectric& b) {
        return a.er == b.er && a.tand == b.tand;
    };
    for (std::size_t i = 0; i < solved.size(); ++i) {
        if (solved[i].er != other[i].er || (solved[i].tand > 0) != (other[i].tand > 0))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (alike(solved[i], solved[j]) != alike(other[i], other[j])) return false;
        }
    }
    return true;
}

} // namespace

accuracy_not_reached::accuracy_not_reached(double achieved, int unknowns)
    : lines::model_error(accuracy_text(achieved, unknowns)), achieved_(achieved) {}

out_of_memory::out_of_memory(int unknowns) : lines::model_error(memory_text(unknowns)) {}

field_solution::field_solution(const cross_section& cs, const solve_options& opt) {
    validate(cs);
    for (const conductor& c : cs.conductors) {
        if (c.signal) names_.push_back(c.name);
    }
    // Each mesh is 1.5 times finer than the last; error_left bounds the error of the finest
    // from the last two changes.
    // R and G converge more slowly than C and L (R's change falls by about 2 per mesh): they
    // are asked for ten times the accuracy, 1 % at the default, with an estimate of their
    // own, formed from their changes by error_left as that of C and L is.
    double kappa = 0.6;
    Eigen::MatrixXd c_prev, l_prev, r_prev;
    std::vector<Eigen::MatrixXd> g_prev;
    double e_prev = 0, loss_prev = 0;
    const double loss_accuracy = 10 * opt.accuracy;
    std::shared_ptr<level_solution> best;
    for (int level = 0;; ++level) {
        // The mesh is counted against the limit as it is cut, so that a cross-section far
        // too large for it is refused at once, in little memory.
        auto beyond_limit = [&] {
            return accuracy_not_reached(level > 1 ? error_ : 0,
                                        level > 1 ? unknowns_ : opt.max_unknowns);
        };
        // With C and L within the accuracy and only the losses short of theirs, the finest
        // mesh within the limit stands, its losses' estimate saying how far they are.
        const bool losses_only = level > 1 && error_ <= opt.accuracy;
        discretisation mesh;
        try {
            mesh = discretise(cs, kappa, opt.use_symmetry, opt.max_unknowns);
        } catch (const panel_budget_exceeded&) {
            if (losses_only) break;
            throw beyond_limit();
        }
        const int n = static_cast<int>(mesh.panels.size()) + 1;
        if (n > opt.max_unknowns) {
            if (losses_only) break;
            throw beyond_limit();
        }
        std::shared_ptr<level_solution> s;
        try {
            s = std::make_shared<level_solution>(solve_level(cs, std::move(mesh), opt.threads));
        } catch (const std::bad_alloc&) {
            throw out_of_memory(n);
        }
        const Eigen::MatrixXd c = symmetric(s->c_f_per_m);
        const Eigen::MatrixXd c0 = symmetric(s->c0_f_per_m);
        const Eigen::MatrixXd l = symmetric(
            c0.inverse() / (lines::speed_of_light_m_per_s * lines::speed_of_light_m_per_s));
        c_ = c;
        c0_ = c0;
        l_ = l;
        c_loss_by_medium_ = symmetric_each(s->c_loss_by_medium);
        unknowns_ = s->unknowns;
        levels_ = level + 1;
        best = s;
        const Eigen::MatrixXd r = current_square_shape(cs, *s);
        if (level > 0) {
            const double e = std::max(relative_change(c, c_prev), relative_change(l, l_prev));
            const double el = std::max(loss_matrix_change(r, r_prev),
                                       dielectric_loss_change(c_loss_by_medium_, g_prev));
            error_ = error_left(e, level > 1 ? e_prev : 0);
            loss_error_ = error_left(el, level > 1 ? loss_prev : 0);
            if (error_ <= opt.accuracy && loss_error_ <= loss_accuracy) break;
            e_prev = e;
            loss_prev = el;
        }
        c_prev = c;
        l_prev = l;
        r_prev = r;
        g_prev = c_loss_by_medium_;
        kappa /= 1.5;
    }
    finest_ = best;
    media_ = best->mesh.media;
    c_loss_ = loss_capacitance(c_loss_by_medium_, media_, static_cast<int>(c_.rows()));
    losses_ = loss_surfaces(cs, *best);
    cs_ = cs;
    cells_ = std::make_shared<const current_cells>(cs, 1600, opt.use_symmetry);
    use_symmetry_ = opt.use_symmetry;
}

std::optional<field_solution> field_solution::with_losses(const cross_section& cs) const {
    std::vector<dielectric> media = media_of(cs);
    if (!same_dielectric_meshes(media_, media)) return std::nullopt;
    field_solution out = *this;
    out.media_ = std::move(media);
    out.c_loss_ = loss_capacitance(c_loss_by_medium_, out.media_, static_cast<int>(c_.rows()));
    out.losses_ = loss_surfaces(cs, *finest_);
    out.cs_ = cs;
    out.cells_ = std::make_shared<const current_cells>(cs, 1600, use_symmetry_);
    return out;
}

rlgc field_solution::at(double f_hz) const {
    rlgc m;
    const int ns = static_cast<int>(c_.rows());
    m.c_f_per_m = c_;
    m.g_s_per_m = 2 * lines::pi * f_hz * c_loss_;
    m.r_ohm_per_m = Eigen::MatrixXd::Zero(ns, ns);
    m.l_h_per_m = l_;
    // The transition: the thinnest lossy conductor against its skin depth.
    double depths = std::numeric_limits<double>::infinity();
    for (const conductor& c : cs_.conductors) {
        if (c.rho_ohm_m > 0 && c.thickness_m > 0 && f_hz > 0)
            depths = std::min(depths,
                              c.thickness_m /
                                  std::sqrt(c.rho_ohm_m / (lines::pi * f_hz * lines::mu0_h_per_m)));
    }
    std::optional<cell_impedance> cells;
    if (depths < transition_depths) cells = cells_->at(f_hz);
    if (cells) {
        m.r_ohm_per_m = cells->r_ohm_per_m;
        m.l_h_per_m = cells->l_h_per_m;
    }
    for (const loss_surface& s : losses_) {
        if (cells && !s.plane) continue;
        const surface_impedance z =
            slab_surface_impedance(s.rho_ohm_m, s.slab_depth_m, s.roughness, f_hz);
        m.r_ohm_per_m += z.r_ohm * s.current_products_per_m;
        m.l_h_per_m += z.l_int_h * s.current_products_per_m;
    }
    return m;
}

} // namespace fields
