#include "engine/solver_cache.hpp"

#include <algorithm>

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

const lines::line_solver& solver_cache::get(const run_settings& s, const input_point& p,
                                            const lines::line_section& section) {
    solver_key key{section, {}};
    for (std::size_t i = 0; i < key.field.size(); ++i)
        key.field[i] = value_of(p, field_inputs[i]);
    if (!key_ || !(*key_ == key)) {
        current_.reset();
        key_.reset();
        auto make = [&] {
            prepared_solver made;
            try {
                made.solver =
                    make_solver(*s.line, s.solver, section, s.options, field_options_at(s, p));
            } catch (const lines::model_error& e) {
                made.error = spelled(s, e.what());
            }
            return made;
        };
        current_ =
            shared_ ? shared_->get(key, make) : std::make_shared<const prepared_solver>(make());
        key_ = key;
    }
    if (!current_->solver) throw lines::model_error(current_->error);
    return *current_->solver;
}

} // namespace mline
