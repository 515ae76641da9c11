/*
 * Evaluates the cases of one tolerance box and reduces them to a result per key, a yield and
 * warnings. summarize_box lays out the box, has a pool of threads fill one slot per case, then
 * feeds the slots in index order to a box_summary on the calling thread: nominal for case 0, add
 * for the rest, finish once at the end. Numeric values go on to an accumulator per key, while
 * broken limits, failures and kept samples are counted in the summary itself. finish moves the
 * kept samples out and finishes the accumulators, so it ends the summary's use.
 */
#include "engine/signoff/box_summary.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

// Stands for a limit whose key is not among the summarized keys; such a limit is passed over both
// in judging and in warnings.
constexpr std::size_t none = static_cast<std::size_t>(-1);

} // namespace

// Only the box is owned: the plan, the cases and both name lists are held by reference and must
// outlive the summary.
box_summary::box_summary(const signoff_plan& plan, const box_cases& cases,
                         std::vector<scalar_box> box, const std::vector<std::string>& scalars,
                         const std::vector<std::string>& keys)
    : plan_(plan), cases_(cases), box_(std::move(box)), scalars_(scalars), keys_(keys),
      acc_(keys.size()), box_outside_(plan.limits.size()), samples_outside_(plan.limits.size()) {
    // Each limit's key is looked up once here, so judging a case is a matter of indexes and not of
    // string searches.
    for (const key_limit& l : plan.limits) {
        const auto it = std::find(keys.begin(), keys.end(), l.key);
        limited_.push_back(it == keys.end() ? none : static_cast<std::size_t>(it - keys.begin()));
    }
    // Without a match kept_ stays at the largest size_t, which no key index reaches, so no samples
    // are kept.
    for (std::size_t q = 0; q < keys.size(); ++q)
        if (keys[q] == plan.kept_key) kept_ = q;
}

// A NaN is not passed on, which leaves the key without a nominal and makes finish report it as not
// known.
void box_summary::nominal(const std::vector<double>& v) {
    for (std::size_t q = 0; q < v.size(); ++q)
        if (!std::isnan(v[q])) acc_[q].nominal(v[q]);
    // within_limits stands first so that it runs, and counts the broken limits, even when
    // all_inside_ is already false.
    all_inside_ = within_limits(v, box_outside_) && all_inside_;
}

void box_summary::add(std::size_t c, const case_values& cv) {
    const case_kind kind = cases_.kind_of(c);
    // A failed sample is counted and the box goes on, while a failed corner or probe makes finish
    // give an error in place of keys. Only the first message of either sort is kept.
    if (!cv.error.empty()) {
        if (kind == case_kind::sample) {
            if (failed_samples_++ == 0) first_failure_ = cases_.name(c, scalars_) + ": " + cv.error;
        } else if (error_.empty()) {
            error_ = "at the tolerance box's " + cases_.name(c, scalars_) + ": " + cv.error;
        }
        return;
    }
    const std::vector<double>& v = cv.values;
    bool in_box = kind != case_kind::sample;
    // The sample's scalars are made again from its index to learn whether it lies in the box. A
    // normal draw may fall outside, where a value past the corners' extremes says nothing about
    // monotonicity.
    if (kind == case_kind::sample) {
        std::vector<double> x(box_.size());
        cases_.values(c, box_, x);
        in_box = cases_.in_box(box_, x);
        samples_inside_ += within_limits(v, samples_outside_) ? 1 : 0;
    } else {
        all_inside_ = within_limits(v, box_outside_) && all_inside_;
    }
    // A corner feeds the extremes, a probe only the check for a turn inside the box, and a sample
    // the spread, with the check as well when it lies in the box.
    for (std::size_t q = 0; q < v.size(); ++q) {
        // NaN must stay out of the accumulators: comparisons with it are false, so a NaN taken as
        // the first extreme would never be replaced. The limits above have already counted it as
        // outside.
        if (std::isnan(v[q])) continue;
        if (kind == case_kind::corner) acc_[q].corner(v[q], c);
        if (kind == case_kind::sample) acc_[q].sample(v[q]);
        if (kind == case_kind::sample && q == kept_) kept_samples_.push_back(v[q]);
        if (kind != case_kind::corner && in_box) acc_[q].inside(v[q], c);
    }
}

box_result box_summary::finish(const std::string& point, run_warnings& warn) {
    box_result r;
    const std::size_t n = plan_.monte_carlo.samples;
    // With no scalars there is nothing to draw, so the plan's sample count is ignored and the
    // yield comes from all_inside_.
    r.samples = cases_.scalars() > 0 ? n : 0;
    r.failed_samples = failed_samples_;
    r.kept_samples = std::move(kept_samples_);
    // After a failed corner or probe the extremes would be incomplete, so keys and yield stay
    // empty and no warning is given.
    if (!error_.empty()) {
        r.error = error_;
        return r;
    }
    for (std::size_t q = 0; q < keys_.size(); ++q) {
        // A key without a nominal still gets an entry, since warn_broken_limits finds keys in the
        // result by their index in keys_.
        box_key k;
        k.known = acc_[q].has_nominal();
        if (k.known) {
            k.s = acc_[q].finish(r.samples > 0, plan_.beyond_margin);
            k.min_at = cases_.name(k.s.min.at, scalars_);
            k.max_at = cases_.name(k.s.max.at, scalars_);
            if (k.s.beyond) warn_beyond(q, k, point, warn);
        }
        r.keys.push_back(std::move(k));
    }
    if (failed_samples_ > 0)
        warn.once("failed samples", point + ": " + std::to_string(failed_samples_) + " of " +
                                        std::to_string(n) +
                                        " Monte Carlo samples have no values (the first, " +
                                        first_failure_ + "); they count as outside the limits");
    if (!plan_.limits.empty()) {
        // The divisor is the planned count, so failed samples lower the yield: of 1000 samples
        // with 10 failed and the other 990 inside, it is 0.99.
        r.yield = r.samples > 0 ? static_cast<double>(samples_inside_) / static_cast<double>(n)
                                : (all_inside_ ? 1.0 : 0.0);
        // Needs the yield set first, as its text reads it when there are samples.
        warn_broken_limits(r, point, warn);
    }
    return r;
}

// Whether the values keep every limit; each limit broken counts in outside.
bool box_summary::within_limits(const std::vector<double>& v,
                                std::vector<std::size_t>& outside) const {
    // The loop goes on past the first broken limit so that each limit's own count is complete. A
    // NaN fails holds and so counts as outside.
    bool inside = true;
    for (std::size_t l = 0; l < limited_.size(); ++l)
        if (limited_[l] != none && !plan_.limits[l].holds(v[limited_[l]])) {
            ++outside[l];
            inside = false;
        }
    return inside;
}

// Call only when beyond is set. A value not under the minimum is taken to lie over the maximum.
void box_summary::warn_beyond(std::size_t q, const box_key& k, const std::string& point,
                              run_warnings& warn) const {
    const bool below = k.s.beyond->value < k.s.min.value;
    warn.once("not monotone " + keys_[q],
              point + ": " + keys_[q] + " at the tolerance box's " +
                  cases_.name(k.s.beyond->at, scalars_) + " is " + six_digits(k.s.beyond->value) +
                  ", beyond the corners' " + (below ? "minimum " : "maximum ") +
                  six_digits(below ? k.s.min.value : k.s.max.value) +
                  ": the key is not monotone over the box, and its min and max are the "
                  "corners'");
}

void box_summary::warn_broken_limits(const box_result& r, const std::string& point,
                                     run_warnings& warn) const {
    for (std::size_t l = 0; l < limited_.size(); ++l) {
        if (limited_[l] == none) continue;
        const key_limit& limit = plan_.limits[l];
        const box_key& k = r.keys[limited_[l]];
        // Without a nominal finish filled in no extremes, so there is no range to quote.
        if (!k.known) continue;
        // Judged by the samples with Monte Carlo, else by the box's cases.
        const std::vector<std::size_t>& outside = r.samples > 0 ? samples_outside_ : box_outside_;
        if (outside[l] == 0) continue;
        std::string text = point + ": the limit " + limit.text + " is broken: " + limit.key + " ";
        if (cases_.scalars() == 0)
            text += six_digits(k.s.nominal);
        else
            text += "from " + six_digits(k.s.min.value) + " (" + k.min_at + ") to " +
                    six_digits(k.s.max.value) + " (" + k.max_at + ")";
        if (r.samples > 0)
            text += "; " + std::to_string(outside[l]) + " of " + std::to_string(r.samples) +
                    " samples outside it, yield " + six_digits(*r.yield);
        // The limit's text is the warning's key, so several points breaking one limit share a
        // single warning.
        warn.once("limit " + limit.text, text);
    }
}

// nominals needs an entry for each of the plan's scalars, in the same order; its length is not
// checked.
box_result summarize_box(const signoff_plan& plan, std::span<const double> nominals,
                         const std::vector<std::string>& keys, const case_evaluator& evaluate,
                         unsigned threads, run_warnings& warn, const std::string& point) {
    const box_cases cases(plan.scalars.size(), plan.monte_carlo);
    std::vector<scalar_box> box;
    std::vector<std::string> names;
    for (std::size_t j = 0; j < plan.scalars.size(); ++j) {
        const auto [lo, hi] = plan.scalars[j].range.around(nominals[j]);
        box.push_back({nominals[j], lo, hi});
        names.push_back(plan.scalars[j].name);
    }
    // Every case made into its own slot, each thread a run of consecutive cases.
    std::vector<case_values> made(cases.count());
    // Each call has its own buffer v and writes only its own range of made, so the threads need no
    // lock.
    auto make = [&](std::size_t first, std::size_t last) {
        std::vector<double> v(box.size());
        for (std::size_t c = first; c < last; ++c) {
            cases.values(c, box, v);
            made[c] = evaluate(v);
        }
    };
    // Zero threads become one, and there are never more threads than cases.
    const std::size_t n = std::clamp<std::size_t>(threads, 1, cases.count());
    std::vector<std::thread> pool;
    std::vector<std::exception_ptr> thrown(n);
    for (std::size_t t = 0; t < n; ++t)
        pool.emplace_back([&, t] {
            try {
                // The end of one run is the start of the next, so no case is skipped or made
                // twice: 10 cases on 4 threads split at 0, 2, 5, 7 and 10.
                make(cases.count() * t / n, cases.count() * (t + 1) / n);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // in the thread's own slot and thrown again after the joins.
                thrown[t] = std::current_exception();
            }
        });
    // Every thread is joined before anything is rethrown, because they use this function's locals
    // and destroying a joinable std::thread terminates.
    for (std::thread& t : pool)
        t.join();
    for (const std::exception_ptr& e : thrown)
        if (e) std::rethrow_exception(e);
    box_summary s(plan, cases, box, names, keys);
    // A failed nominal ends the box at once, and its error is passed on as it is, without a case
    // name.
    if (!made[0].error.empty()) {
        box_result failed;
        failed.error = made[0].error;
        return failed;
    }
    s.nominal(made[0].values);
    // Index order keeps the result independent of the thread count: the first failure, the case
    // named on a tie and the rounding of the sums all depend on it.
    for (std::size_t c = 1; c < cases.count(); ++c)
        s.add(c, made[c]);
    return s.finish(point, warn);
}

} // namespace mline
