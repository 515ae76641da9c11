// The solvers of a run's cross-sections. A solver is prepared once for a cross-section and
// kept while the rows that follow have the same one (a frequency sweep, a sweep of --len):
// each worker keeps the last one it used, and the workers of a field-solver run share what
// they prepare through one solver_pool, so that a cross-section is solved once, by the
// first worker that needs it, while the others wait for it. The field solver's solve does
// not depend on the metal, nor on the loss tangents' values: cross-sections that differ only
// in resistivity, roughness or loss tangents (--rho, --sigma, --rough, --tand, --mask-tand,
// --cover-tand) share one solve, each taking its losses again.
#pragma once

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/inputs/field_inputs.hpp"
#include "engine/run_settings.hpp"

namespace mline {

// What a solver is prepared for: the cross-section and the field inputs of the point.
struct solver_key {
    lines::line_section section;
    std::array<double, std::size(field_inputs)> field{};
    bool operator==(const solver_key& o) const { return section == o.section && field == o.field; }
};

// A prepared solver, or the model error that says why the model cannot hold the
// cross-section.
struct prepared_solver {
    solver_key key; // as prepared
    std::unique_ptr<lines::line_solver> solver;
    std::exception_ptr error;
};

// The solvers of the last few cross-sections, shared by the threads of a run.
class solver_pool {
  public:
    // Keeps the solvers of the last `kept` cross-sections asked for.
    explicit solver_pool(std::size_t kept) : kept_(kept) {}
    // The solver of the key: prepared by make on this thread when no thread has asked for it
    // yet, else the one prepared (or being prepared) by the thread that first asked.
    std::shared_ptr<const prepared_solver> get(const solver_key& key,
                                               const std::function<prepared_solver()>& make);

  private:
    struct entry {
        solver_key key;
        std::shared_future<std::shared_ptr<const prepared_solver>> ready;
    };
    std::mutex mutex_;
    std::deque<entry> entries_;
    std::size_t kept_;
};

// One worker's solver: the last one it used, else one from the pool (when there is one) or
// a new one.
class solver_cache {
  public:
    explicit solver_cache(solver_pool* shared = nullptr) : shared_(shared) {}
    // The solver of the point's cross-section: section and the field inputs of p. Throws the
    // model's lines::model_error (as the model threw it) when the model cannot hold it.
    const lines::line_solver& get(const run_settings& s, const input_point& p,
                                  const lines::line_section& section);

  private:
    solver_pool* shared_;
    std::optional<solver_key> key_, solve_key_;
    std::shared_ptr<const prepared_solver> current_, solved_;
};

} // namespace mline
