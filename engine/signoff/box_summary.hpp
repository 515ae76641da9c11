// One tolerance box summarized from the values of its cases, whatever makes them: the line's
// rows (toleranced_rows), or an evaluator of the caller's own over the plan's scalars (a
// stackup's parameters, say) through summarize_box. The cases arrive in order; each key gets
// its nominal, its extremes over the corners with the case of each, a warning where a value
// inside the box lies beyond them, with Monte Carlo its spread, and the yield against the
// plan's limits.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/signoff/box_cases.hpp"
#include "engine/signoff/key_statistics.hpp"
#include "engine/signoff/signoff_plan.hpp"
#include "engine/warnings.hpp"

namespace mline {

// A case's values of the keys (NaN where it has none), or why it has none.
struct case_values {
    std::vector<double> values;
    std::string error;
};

struct box_key {
    bool known = false; // the nominal has a value
    key_summary s;
    std::string min_at, max_at; // the cases that give the extremes: "nominal", "w+ h-"
};

struct box_result {
    std::vector<box_key> keys; // empty when a corner or probe failed
    // With limits: the fraction of the samples inside every one, or without Monte Carlo 1
    // when the nominal, the corners and the probes all are, else 0.
    std::optional<double> yield;
    std::size_t samples = 0, failed_samples = 0;
    std::vector<double> kept_samples; // the plan's kept_key in each sound sample, in order
    std::string error;                // the first corner's or probe's that failed
};

class box_summary {
  public:
    // keys: the name of each value of a case (the plan's limits and kept_key name some);
    // scalars: the plan's names, for the cases' names.
    box_summary(const signoff_plan& plan, const box_cases& cases, std::vector<scalar_box> box,
                const std::vector<std::string>& scalars, const std::vector<std::string>& keys);
    void nominal(const std::vector<double>& values);
    void add(std::size_t c, const case_values& cv);
    // The summary; its warnings (a key not monotone, failed samples, a broken limit) start
    // with point ("row 3"), once per run each.
    box_result finish(const std::string& point, run_warnings& warn);

  private:
    bool within_limits(const std::vector<double>& v, std::vector<std::size_t>& outside) const;
    void warn_beyond(std::size_t q, const box_key& k, const std::string& point,
                     run_warnings& warn) const;
    void warn_broken_limits(const box_result& r, const std::string& point,
                            run_warnings& warn) const;

    const signoff_plan& plan_;
    const box_cases& cases_;
    std::vector<scalar_box> box_;
    const std::vector<std::string>& scalars_;
    const std::vector<std::string>& keys_;
    std::vector<std::size_t> limited_; // each limit's key among keys_ (npos: none)
    std::vector<key_accumulator> acc_;
    std::size_t kept_ = static_cast<std::size_t>(-1);
    std::vector<double> kept_samples_;
    std::string error_, first_failure_;
    std::size_t failed_samples_ = 0, samples_inside_ = 0;
    std::vector<std::size_t> box_outside_, samples_outside_; // per limit
    bool all_inside_ = true;
};

// Evaluates one case: the plan's scalars at these values (in the plan's order), called on
// any of the threads at once.
using case_evaluator = std::function<case_values(std::span<const double> scalars)>;

// The box about the scalars' nominal values, its every case made by evaluate on at most
// `threads` threads in runs of consecutive cases and summarized in order: the same result
// for any number of threads.
box_result summarize_box(const signoff_plan& plan, std::span<const double> nominals,
                         const std::vector<std::string>& keys, const case_evaluator& evaluate,
                         unsigned threads, run_warnings& warn, const std::string& point = "row 1");

} // namespace mline
