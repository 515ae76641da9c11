// The current inside the conductors, from DC through the onset of the skin effect.
//
// Each conductor's cross-section is cut into cells of uniform current density, graded toward
// its faces from a fraction of the skin depth; the cells are coupled by their vector
// potential, that of a uniform current on a polygon (exact, by the divergence theorem on
// its edges) and of its images in the planes, which are perfect conductors here as in the
// charge solution. On every cell rho J + j omega A = U, the conductor's voltage drop per
// unit length (the grounds': that of the planes, or a common one with the total current
// zero where there is no plane). This is the partial-element equivalent circuit of the
// cross-section (Ruehli, "Inductance calculations in a complex integrated circuit
// environment", IBM J. Res. Dev. 16, 1972, 470-481; for the skin effect in rectangular
// conductors, Weeks, Wu, McAllister and Singh, IBM J. Res. Dev. 23, 1979, 652-660).
// R is the power the unit currents dissipate in the cells (each conductor's share times
// its roughness factor), L the imaginary part of the voltage drops over omega.
//
// The cells are graded from each conductor's skin depth rounded to the nearest step of a
// ladder of quarter octaves (2^(k/4) metres), so that the frequencies of a band, a factor
// of about 1.4 wide, share the cells and their coupling, which do not depend on the
// frequency; each frequency then only factorises its own impedance matrix. A cross-section
// whose conductors are mirror-symmetric is cut on its right half and mirrored, and solved
// as its symmetric and antisymmetric halves (half the coupling, a quarter of the work).
#pragma once

#include "fields/cross_section.hpp"

#include <Eigen/Dense>

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace fields {

struct cell_impedance {
    Eigen::MatrixXd r_ohm_per_m; // signals x signals, the conductors' share (not the planes')
    Eigen::MatrixXd l_h_per_m;   // the whole inductance, external and internal
};

// The cells of a cross-section, band by band of skin depths; thread-safe. A band is cut
// and coupled once, by the first thread that needs it, and kept while it is among the last
// few used.
class current_cells {
  public:
    explicit current_cells(const cross_section& cs, int max_cells = 1600, bool use_symmetry = true);
    current_cells(const current_cells&) = delete;
    current_cells& operator=(const current_cells&) = delete;

    // The impedance of the signals at f_hz > 0; empty where the cells do not apply (a
    // conductor that is lossless or of zero thickness, side walls) or would be more than
    // max_cells.
    std::optional<cell_impedance> at(double f_hz) const;

    struct band;

  private:
    std::shared_ptr<const band> band_of(const std::vector<int>& steps) const;
    std::shared_ptr<const band> cut_band(const std::vector<int>& steps) const;

    cross_section cs_;
    int max_cells_;
    bool apply_;
    double centre_ = 0;                 // the axis of a mirror-symmetric cross-section
    std::vector<int> conductor_mirror_; // each conductor's mirror image; empty: no mirror
    mutable std::mutex mutex_;
    struct kept {
        std::vector<int> steps; // each conductor's step on the ladder of skin depths
        std::shared_future<std::shared_ptr<const band>> ready;
    };
    mutable std::deque<kept> bands_;
};

} // namespace fields
