// analyze --stackup with --tolerance NAME=RANGE over the file's parameters, --monte-carlo
// and --limit KEY=LO:HI: each point's tolerance box (the engine's signoff cases: the nominal,
// the 2^k corners, probes or Monte Carlo samples) is solved case by case, and each frequency
// gives one row of every key's nominal, KEY_min and KEY_max over the corners (and with Monte
// Carlo KEY_mean, KEY_sigma, KEY_lo, KEY_median, KEY_hi), and the yield against the limits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/signoff/signoff_plan.hpp"
#include "engine/warnings.hpp"
#include "fields/field_solution.hpp"
#include "formats/stackup_file.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

// The sign-off plan of a stackup's run: the toleranced parameters (their indices into the
// model's parameters, in plan.scalars' order), the Monte Carlo draw and the limits.
struct stackup_signoff {
    signoff_plan plan;
    std::vector<std::size_t> parameters;
    std::vector<std::size_t> limited; // each limit's key, an index into the keys

    bool active() const { return plan.active(); }
};

// The plan read from --tolerance items ("w=+-10%"), --limit items and the Monte Carlo words,
// against the model's parameters and the stackup's keys; an error is status 2.
std::variant<stackup_signoff, run_failure>
read_stackup_signoff(const std::vector<std::string>& tolerances,
                     const std::vector<std::string>& limits, const monte_carlo_plan& mc,
                     const stackup_model& model, const std::vector<keyed_value>& keys,
                     const length_unit* bare_length, double accuracy);

// The keys of a toleranced row for the keys kept: each key, then its _min and _max (and the
// spread's), then yield with limits.
std::vector<keyed_value> toleranced_keys(const stackup_signoff& s,
                                         const std::vector<keyed_value>& keys,
                                         const std::vector<bool>& kept);

// One toleranced row per frequency of the point set by settings; its values follow the
// inputs given, f_hz and after_f (a synthesis' targets, solved parameters and residuals). A case
// that cannot be solved fails the rows (a sample only counts outside the limits). limits_broken is
// set when a limit is broken.
std::vector<keyed_row>
toleranced_stackup_rows(const stackup_model& model, const std::vector<parameter_setting>& settings,
                        const stackup_signoff& s, const std::vector<keyed_value>& inputs,
                        const std::vector<keyed_value>& after_f, const std::vector<double>& f_hz,
                        const std::vector<keyed_value>& keys, const std::vector<bool>& kept,
                        const fields::solve_options& solver, const std::string& file,
                        std::size_t first_row, run_warnings& warn, bool& limits_broken);

} // namespace mline
