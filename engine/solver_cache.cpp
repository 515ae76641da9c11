#include "engine/solver_cache.hpp"

#include <algorithm>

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

// What a field solve depends on: the key without the conductors' metal.
solver_key without_metal(solver_key key) {
    lines::line_section& m = key.section;
    m.rho_ohm_m = 0;
    m.roughness_rms_m = 0;
    m.roughness = lines::roughness_model::hammerstad;
    m.nodule_radius_m = 0;
    m.nodule_surface_ratio = 0;
    return key;
}

// The field solver of `section` from the solve of the same cross-section in another metal.
std::shared_ptr<const prepared_solver> in_metal(const run_settings& s, const input_point& p,
                                                const prepared_solver& solved,
                                                const lines::line_section& section) {
    const auto* field = dynamic_cast<const fields::field_line_solver*>(solved.solver.get());
    if (!field || !s.line->field) return nullptr;
    auto out = std::make_shared<prepared_solver>();
    out->section = section;
    try {
        out->solver = field->with_metal(*s.line->field, section, field_options_at(s, p));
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
        const solver_key solve_key = field ? without_metal(key) : key;
        if (!solve_key_ || !(*solve_key_ == solve_key)) {
            solved_.reset();
            solve_key_.reset();
            auto make = [&] {
                prepared_solver made;
                made.section = section;
                try {
                    made.solver = s.model == line_model::classic
                                      ? make_classic_solver(section)
                                      : make_solver(*s.line, s.solver, section, s.options,
                                                    field_options_at(s, p));
                } catch (const lines::model_error&) {
                    made.error = std::current_exception();
                }
                return made;
            };
            solved_ = shared_ ? shared_->get(solve_key, make)
                              : std::make_shared<const prepared_solver>(make());
            solve_key_ = solve_key;
        }
        current_ = solved_;
        if (field && solved_->solver && !(solved_->section == section))
            if (auto other = in_metal(s, p, *solved_, section)) current_ = std::move(other);
        key_ = key;
    }
    if (!current_->solver) std::rethrow_exception(current_->error);
    return *current_->solver;
}

} // namespace mline
