#include "engine/solver_cache.hpp"

#include <algorithm>
#include <chrono>

#include "engine/classic.hpp"

namespace mline {

std::shared_ptr<const prepared_solver>
solver_pool::get(const solver_key& key, const std::function<prepared_solver()>& make) {
    std::promise<std::shared_ptr<const prepared_solver>> made;
    {
        std::unique_lock lock(mutex_);
        auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const entry& e) { return e.key == key; });
        if (found != entries_.end()) {
            // Waited for outside the lock: another thread may be preparing it.
            const auto ready = found->ready;
            lock.unlock();
            return ready.get();
        }
        entries_.push_back({key, made.get_future().share()});
        if (entries_.size() > kept_) entries_.pop_front();
    }
    try {
        auto solver = std::make_shared<const prepared_solver>(make());
        made.set_value(solver);
        return solver;
    } catch (...) {
        // The threads waiting for it see the same failure; a later one tries again.
        made.set_exception(std::current_exception());
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const entry& e) { return e.key == key; });
        throw;
    }
}

namespace {

// The solver of the key's cross-section, or the model error that refuses it.
prepared_solver prepare(const run_settings& s, const input_point& p, const solver_key& key) {
    prepared_solver made;
    made.key = key;
    const auto start = std::chrono::steady_clock::now();
    try {
        made.solver =
            s.model == line_model::classic
                ? make_classic_solver(key.section)
                : make_solver(*s.line, s.solver, key.section, s.options, field_options_at(s, p));
    } catch (const lines::model_error&) {
        made.error = std::current_exception();
    }
    if (s.on_field_solve && s.solver == solver_kind::field && s.model != line_model::classic)
        s.on_field_solve(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return made;
}

constexpr std::size_t field_index(input_id id) {
    for (std::size_t i = 0; i < std::size(field_inputs); ++i) {
        if (field_inputs[i] == id) return i;
    }
    return std::size(field_inputs);
}

// What a field solve depends on: the key without the conductors' metal, and with each loss
// tangent (the substrate's, the mask's, the cover's) only as which of them are zero and
// which are equal (fields::field_solution::with_losses takes their values again).
solver_key field_solve_key(solver_key key) {
    lines::line_section& m = key.section;
    m.rho_ohm_m = 0;
    m.roughness_rms_m = 0;
    m.roughness = lines::roughness_model::hammerstad;
    m.nodule_radius_m = 0;
    m.nodule_surface_ratio = 0;
    double& mask = key.field[field_index(input_id::mask_tand)];
    double& cover = key.field[field_index(input_id::cover_tand)];
    // A negative cover loss tangent is the substrate's.
    if (cover < 0) cover = m.tand;
    const double given[] = {m.tand, mask, cover};
    double* classes[] = {&m.tand, &mask, &cover};
    for (std::size_t i = 0; i < std::size(given); ++i) {
        std::size_t first = 0;
        while (given[first] != given[i])
            ++first;
        *classes[i] = given[i] > 0 ? static_cast<double>(first + 1) : 0;
    }
    return key;
}

// The field solver of `section` from the solve of the same cross-section in another metal
// or with other loss tangents; nullptr where it needs a solve of its own.
std::shared_ptr<const prepared_solver> with_losses(const run_settings& s, const input_point& p,
                                                   const prepared_solver& solved,
                                                   const solver_key& key) {
    const auto* field = dynamic_cast<const fields::field_line_solver*>(solved.solver.get());
    if (!field || !s.line->field) return nullptr;
    auto out = std::make_shared<prepared_solver>();
    out->key = key;
    try {
        out->solver = field->with_losses(*s.line->field, key.section, field_options_at(s, p));
        if (!out->solver) return nullptr;
    } catch (const lines::model_error&) {
        out->error = std::current_exception();
    }
    return out;
}

} // namespace

const lines::line_solver& solver_cache::get(const run_settings& s, const input_point& p,
                                            const lines::line_section& section) {
    solver_key key{section, {}};
    for (std::size_t i = 0; i < key.field.size(); ++i)
        key.field[i] = value_of(p, field_inputs[i]);
    if (!key_ || !(*key_ == key)) {
        current_.reset();
        key_.reset();
        const bool field = s.solver == solver_kind::field;
        const solver_key solve_key = field ? field_solve_key(key) : key;
        if (!solve_key_ || !(*solve_key_ == solve_key)) {
            solved_.reset();
            solve_key_.reset();
            auto make = [&] { return prepare(s, p, key); };
            solved_ = shared_ ? shared_->get(solve_key, make)
                              : std::make_shared<const prepared_solver>(make());
            solve_key_ = solve_key;
        }
        current_ = solved_;
        if (field && solved_->solver && !(solved_->key == key)) {
            // The same solve in other metal or loss tangents; should the media differ in a
            // way the meshes see after all, the cross-section is solved on its own.
            current_ = with_losses(s, p, *solved_, key);
            if (!current_) current_ = std::make_shared<const prepared_solver>(prepare(s, p, key));
        }
        key_ = key;
    }
    if (!current_->solver) std::rethrow_exception(current_->error);
    return *current_->solver;
}

} // namespace mline
