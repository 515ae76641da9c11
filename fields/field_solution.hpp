// A cross-section solved to a requested accuracy: the meshes are refined until the change of
// C, L, R and G from one mesh to the next (the error estimate) is below it (R as its
// skin-effect shape, the current's square integrated over the surfaces). The frequency-
// independent work is done once; at() then gives the per-unit-length matrices at any
// frequency cheaply.
#pragma once

#include "fields/conductor_loss.hpp"
#include "fields/cross_section.hpp"
#include "fields/current_cells.hpp"
#include "fields/solve.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fields {

struct solve_options {
    double accuracy = 1e-3; // relative, on C, L, R and G
    int max_unknowns = 3000;
    // A mirror-symmetric cross-section is solved as its even and odd halves (four times
    // less work); the results are the same to within the accuracy.
    bool use_symmetry = true;
    // Threads that fill each mesh's matrices; the results are the same for any number.
    unsigned threads = 1;
};

// The requested accuracy was not reached within the limit of unknowns; achieved() is the
// error estimate of the finest mesh solved (0 when the limit allowed no estimate at all).
class accuracy_not_reached : public lines::model_error {
  public:
    accuracy_not_reached(double achieved, int unknowns);
    double achieved() const { return achieved_; }

  private:
    double achieved_;
};

// The memory for one mesh's matrices could not be had (the mesh was within the limit of
// unknowns).
class out_of_memory : public lines::model_error {
  public:
    explicit out_of_memory(int unknowns);
};

// Per-unit-length matrices of the signal conductors (the grounds and planes are the
// reference), in SI units.
struct rlgc {
    Eigen::MatrixXd r_ohm_per_m, l_h_per_m, g_s_per_m, c_f_per_m;
};

class field_solution {
  public:
    explicit field_solution(const cross_section& cs, const solve_options& opt = {});

    // Static: with the dielectrics, in vacuum, and the external inductance mu0 eps0 C0^-1.
    const Eigen::MatrixXd& c_f_per_m() const { return c_; }
    const Eigen::MatrixXd& c0_f_per_m() const { return c0_; }
    const Eigen::MatrixXd& l_external_h_per_m() const { return l_; }
    // At f: R from the current distribution, L with the internal inductance, G from the loss
    // tangents (first order: G = omega sum er tand dC/der over the media), C. Where a
    // conductor is less than transition_depths skin depths thick, the conductors' R and the
    // whole L come from the current inside them (fields/current_cells.hpp), the planes'
    // share from their surface as above; elsewhere, and where the cells do not apply, from
    // the surface current and the slab's impedance.
    static constexpr double transition_depths = 5;
    rlgc at(double f_hz) const;

    double error_estimate() const { return error_; }
    // The same for R (its skin-effect shape) and G, which are refined to ten times the
    // accuracy; it may exceed that where the limit of unknowns came first.
    double loss_error_estimate() const { return loss_error_; }
    int unknowns() const { return unknowns_; }
    const std::vector<std::string>& signal_names() const { return names_; }
    const level_solution& finest() const { return *finest_; }
    // The solution of a cross-section that differs from this one only in its conductors'
    // metal (resistivity, roughness) and its media's loss tangents: the losses are taken
    // again on the finest mesh, without a new solve, and equal those of a solve of that
    // cross-section bit for bit. No mesh depends on the metal; the meshes depend on the loss
    // tangents only through which media are lossy and which are alike, so a cross-section
    // that differs there (or in anything the caller should not have changed that the media
    // show) gives nullopt: it needs a solve of its own.
    std::optional<field_solution> with_losses(const cross_section& cs) const;

  private:
    Eigen::MatrixXd c_, c0_, l_, c_loss_;
    std::vector<Eigen::MatrixXd> c_loss_by_medium_; // er dC/der of each lossy medium
    std::vector<dielectric> media_;
    std::vector<loss_surface> losses_;
    cross_section cs_;
    std::vector<std::string> names_;
    double error_ = 0, loss_error_ = 0;
    int unknowns_ = 0, levels_ = 0;
    std::shared_ptr<const level_solution> finest_;
    // The current inside the conductors below transition_depths, shared by the copies.
    std::shared_ptr<const current_cells> cells_;
    bool use_symmetry_ = true;
};

} // namespace fields
