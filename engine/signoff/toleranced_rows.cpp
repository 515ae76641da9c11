/*
 * Turns each point of a run into one toleranced row. The run goes in chunks: stream_rows first
 * makes the points' own rows, a box of low and high values is drawn about each row that succeeded,
 * and a second stream_rows pass analyses the cases of all those boxes. Case results arrive in
 * index order, so one box_summary at a time is open and a row is handed over when its last case is
 * in. Failed rows are put in at their own places, which keeps the output in point order. A
 * consumer that returns false sets a flag that ends the remaining work.
 */
#include "engine/signoff/toleranced_rows.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/signoff/box_cases.hpp"
#include "engine/signoff/box_summary.hpp"

namespace mline {

namespace {

// A toleranced input resolved to its id. t points into the plan's own scalars, so the plan must
// outlive it and that vector must not be changed meanwhile.
struct bound_scalar {
    input_id id;
    const toleranced_scalar* t;
};

std::vector<bound_scalar> bound_scalars(const signoff_plan& plan) {
    std::vector<bound_scalar> b;
    // input_named's result is dereferenced untested, so each scalar of the plan must already name
    // a known input.
    for (const toleranced_scalar& t : plan.scalars)
        b.push_back({*input_named(t.name), &t});
    return b;
}

// A scalar's nominal at a point: --h-above not given follows --h.
double nominal_of(const input_point& p, input_id i) {
    // follows_h is a marker and not a height; taken as a number it would put the box or a geometry
    // check about a meaningless value.
    const double v = value_of(p, i);
    return i == input_id::h_above && v == follows_h ? value_of(p, input_id::h) : v;
}

// Entry k of the box belongs to scalar k of b. case_points writes the case values back by the same
// index, so the order must not change.
std::vector<scalar_box> box_about(const input_point& p, const std::vector<bound_scalar>& b) {
    std::vector<scalar_box> box;
    for (const bound_scalar& s : b) {
        const double nominal = nominal_of(p, s.id);
        // A nominal of 0.2 mm with ±10% gives 0.18 and 0.22 mm.
        const auto [lo, hi] = s.t->range.around(nominal);
        box.push_back({nominal, lo, hi});
    }
    return box;
}

std::string braced(input_id i) {
    return std::string("{") + traits_of(i).name + "}";
}

// Why a case's point cannot be made: a value that breaks its input's rule, or a geometry
// that the line's models cannot hold.
std::optional<std::string> case_refusal(const line_type_entry& e, const input_point& p,
                                        const std::vector<bound_scalar>& b) {
    // Only the toleranced inputs are tested: the others hold the values of the design, whose own
    // row has already been made.
    input_set toleranced = 0;
    for (const bound_scalar& s : b) {
        toleranced |= bit(s.id);
        const input_traits& t = traits_of(s.id);
        if (const char* need = broken_rule(t.rule, value_of(p, s.id)))
            return braced(s.id) + " " + shortest(value_of(p, s.id)) + ": " + t.what + " " + need;
    }
    for (const geometry_rule& r : e.rules) {
        // A rule between two inputs without a tolerance gives the same answer in each case, so it
        // is skipped.
        if (!has(toleranced, r.smaller) && !has(toleranced, r.larger)) continue;
        const double small = nominal_of(p, r.smaller), large = nominal_of(p, r.larger);
        // The negated comparison refuses equal values and NaN as well as a wrong order.
        if (!(small < large))
            return braced(r.smaller) + " " + shortest(small) + " must be less than " +
                   braced(r.larger) + " " + shortest(large);
    }
    return std::nullopt;
}

// The point a box is made about, from its combination and its row: the inputs as typed,
// with a synthesis' solved dimensions and the row's length (a --phase fixes the length at
// the nominal; the cases' phase follows from it).
input_point design_point(const signoff_run& run, std::size_t combination, const row& r) {
    input_point p{};
    combination_at(run.in, combination, p);
    if (run.command == row_command::synthesize) {
        // The classic model solves the width alone; for the others the synthesis plan's set says
        // which inputs to take from the row.
        const input_set solved =
            run.s.model == line_model::classic ? bit(input_id::w) : run.s.synthesis.solves;
        for (std::size_t k = 0; k < input_count; ++k) {
            const auto i = static_cast<input_id>(k);
            if (!has(solved, i)) continue;
            // A solved input with no quantity under its column name keeps the value it has in the
            // combination.
            if (const quantity* q = find_quantity(traits_of(i).column)) p[k] = q->value(r);
        }
    }
    p[static_cast<std::size_t>(input_id::len)] = r.len_m;
    p[static_cast<std::size_t>(input_id::phase)] = 0;
    return p;
}

// The run's own points [first, first + n).
class combination_points : public point_source {
  public:
    combination_points(const run_inputs& in, std::size_t first, std::size_t n)
        : in_(in), first_(first), n_(n) {}
    std::size_t count() const override { return n_; }
    // i counts from the start of the chunk: with first 4096, i = 3 is combination 4099. No point
    // is refused here, so the reason string stays untouched.
    bool point_at(std::size_t i, input_point& p, std::string&) const override {
        input_point_at(in_, first_ + i, p);
        return true;
    }

  private:
    const run_inputs& in_;
    std::size_t first_, n_;
};

// The cases of the boxes about the designs, every case but the nominal of each in turn.
class case_points : public point_source {
  public:
    // All arguments are held by reference, so the designs and boxes must be complete before the
    // stream starts and must stay in place until it ends.
    case_points(const signoff_run& run, const box_cases& cases,
                const std::vector<bound_scalar>& scalars, const std::vector<input_point>& designs,
                const std::vector<std::vector<scalar_box>>& boxes)
        : run_(run), cases_(cases), scalars_(scalars), designs_(designs), boxes_(boxes) {}
    std::size_t count() const override { return designs_.size() * (cases_.count() - 1); }
    bool point_at(std::size_t i, input_point& p, std::string& why) const override {
        // With 5 cases, 4 are made per design, so i = 6 is design 1, case 3. A count of 1 would
        // divide by zero; run_chunk returns before it builds this source in that case.
        const std::size_t j = i / (cases_.count() - 1), c = 1 + i % (cases_.count() - 1);
        // Starting from the design keeps its values for the inputs without a tolerance.
        p = designs_[j];
        std::vector<double> v(scalars_.size());
        cases_.values(c, boxes_[j], v);
        for (std::size_t q = 0; q < scalars_.size(); ++q)
            p[static_cast<std::size_t>(scalars_[q].id)] = v[q];
        if (auto refusal = case_refusal(*run_.s.line, p, scalars_)) {
            why = *refusal;
            return false;
        }
        // Resolved after the case's values are written, so that it works from those and not from
        // the design's.
        resolve_dielectric(run_.in, p);
        return true;
    }
    const box_cases& cases() const { return cases_; }

  private:
    const signoff_run& run_;
    const box_cases& cases_;
    const std::vector<bound_scalar>& scalars_;
    const std::vector<input_point>& designs_;
    const std::vector<std::vector<scalar_box>>& boxes_;
};

// The points' own rows, kept whole in order.
class kept_rows : public row_consumer {
  public:
    kept_rows(toleranced_consumer& out, std::vector<row>& rows) : out_(out), rows_(rows) {}
    std::unique_ptr<row_block> begin_block(std::size_t, std::size_t, bool) override {
        return std::make_unique<block>(out_);
    }
    bool end_block(row_block& b) override {
        // run_chunk takes rows[j] as point first + j, so the blocks must end in order and hold a
        // row for failed points too.
        for (row& r : static_cast<block&>(b).rows)
            rows_.push_back(std::move(r));
        return true;
    }
    void row_done() override { out_.row_done(); }

  private:
    struct block : row_block {
        explicit block(const toleranced_consumer& out) : out(out) {}
        // The question goes to the run's own consumer, so a nominal row is refused by the front
        // end's rule; case_rows has a narrower one.
        std::optional<std::string> unwritable(const row& r) const override {
            return out.unwritable(r);
        }
        bool take(const row& r, const input_point&) override {
            rows.push_back(r);
            return true;
        }
        const toleranced_consumer& out;
        std::vector<row> rows;
    };
    toleranced_consumer& out_;
    std::vector<row>& rows_;
};

// One value per key, in the order of the keys. NAN holds the place of a quantity the row does not
// have.
std::vector<double> key_values(const std::vector<const quantity*>& keys, const row& r) {
    std::vector<double> v;
    v.reserve(keys.size());
    for (const quantity* q : keys)
        v.push_back(q->known_in(r) ? q->value(r) : NAN);
    return v;
}

// A point's toleranced row from its own row and its box's summary.
toleranced_row toleranced(row nominal, box_result b, const std::vector<const quantity*>& keys) {
    toleranced_row t;
    // The row is moved here, so the known_in test below has to read t.nominal and not the
    // parameter.
    t.nominal = std::move(nominal);
    t.yield = b.yield;
    t.samples = b.samples;
    t.failed_samples = b.failed_samples;
    t.kept_samples = std::move(b.kept_samples);
    t.error = std::move(b.error);
    // b.keys runs parallel to keys; when it is empty the row gets no keys.
    for (std::size_t q = 0; q < b.keys.size(); ++q) {
        box_key& k = b.keys[q];
        t.keys.push_back({keys[q], k.known && keys[q]->known_in(t.nominal), k.s,
                          std::move(k.min_at), std::move(k.max_at)});
    }
    return t;
}

} // namespace

namespace {

// The cases' rows as the summarized keys' values, handed to the point summaries in order.
class case_rows : public row_consumer {
  public:
    using feed = std::function<bool(std::size_t index, const case_values&)>;
    case_rows(const std::vector<const quantity*>& keys, toleranced_consumer& out, feed f)
        : keys_(keys), out_(out), feed_(std::move(f)) {}
    std::unique_ptr<row_block> begin_block(std::size_t first, std::size_t, bool) override {
        return std::make_unique<block>(keys_, first);
    }
    bool end_block(row_block& b) override {
        auto& made = static_cast<block&>(b);
        // made.first + i is the case's index in the whole chunk, from which feed finds the point
        // and the case.
        for (std::size_t i = 0; i < made.cases.size(); ++i)
            if (!feed_(made.first + i, made.cases[i])) return false;
        return true;
    }
    void row_done() override { out_.row_done(); }

  private:
    struct block : row_block {
        block(const std::vector<const quantity*>& keys, std::size_t first)
            : keys(keys), first(first) {}
        std::optional<std::string> unwritable(const row& r) const override {
            // A quantity outside the summarized keys does not fail a case, even when it is not
            // finite.
            for (const quantity* q : keys)
                if (q->known_in(r) && !std::isfinite(q->value(r))) return std::string(q->key);
            return std::nullopt;
        }
        bool take(const row& r, const input_point&) override {
            // A failed case is stored as its error without values and not dropped, since feed
            // relies on one entry for each index.
            cases.push_back(r.failed() ? case_values{{}, r.error}
                                       : case_values{key_values(keys, r), {}});
            return true;
        }
        const std::vector<const quantity*>& keys;
        std::size_t first;
        std::vector<case_values> cases;
    };
    const std::vector<const quantity*>& keys_;
    toleranced_consumer& out_;
    feed feed_;
};

class signoff_stream {
  public:
    signoff_stream(const signoff_run& run, toleranced_consumer& out, run_warnings& warn)
        : run_(run), out_(out), warn_(warn), scalars_(bound_scalars(run.plan)),
          cases_(scalars_.size(), run.plan.monte_carlo), case_settings_(run.s) {
        for (const bound_scalar& s : scalars_)
            names_.push_back(s.t->name);
        for (const quantity* q : run.keys)
            key_names_.emplace_back(q->key);
        // The cases share the run's threads, one solve each.
        case_settings_.field.solver.threads = 1;
        // Cases are analysed even in a synthesis run, so there is no synthesis solve to report.
        case_settings_.on_synthesis_solve = nullptr;
    }

    void run() {
        const std::size_t total = run_.in.combination_count();
        // Keeps a chunk near 65536 cases: 100 cases a point give 655 points, a single case is
        // capped at 4096 points, and more than 65536 cases still leave one point.
        const std::size_t chunk = std::clamp<std::size_t>(65536 / cases_.count(), 1, 4096);
        for (std::size_t first = 0; first < total && !stopped_; first += chunk)
            run_chunk(first, std::min(chunk, total - first));
    }

  private:
    void run_chunk(std::size_t first, std::size_t n) {
        std::vector<row> rows;
        const combination_points own(run_.in, first, n);
        kept_rows keep(out_, rows);
        row_run points{run_.in, run_.s, run_.command, run_.threads, false};
        points.points = &own;
        stream_rows(points, keep, warn_);
        // Without cases beside the nominal there is no second pass.
        if (cases_.count() == 1) {
            for (std::size_t j = 0; j < rows.size() && !stopped_; ++j)
                emit_alone(std::move(rows[j]), first + j);
            return;
        }
        std::vector<input_point> designs;
        std::vector<std::vector<scalar_box>> boxes;
        std::vector<std::size_t> good; // the rows with a box
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // Failed rows get no design, so good maps a design's index back to its row: with row 1
            // of 4 failed, good is {0, 2, 3}.
            if (rows[j].failed()) continue;
            good.push_back(j);
            designs.push_back(design_point(run_, first + j, rows[j]));
            boxes.push_back(box_about(designs.back(), scalars_));
        }
        std::size_t next = 0; // the next row to hand over
        // Hands over the failed rows waiting before row j. The rows between two good ones are all
        // failed, so emit_alone suits each of them.
        auto emit_failed_before = [&](std::size_t j) {
            for (; next < j && !stopped_; ++next)
                emit_alone(std::move(rows[next]), first + next);
        };
        std::unique_ptr<box_summary> current;
        const std::size_t per = cases_.count() - 1;
        auto feed = [&](std::size_t index, const case_values& cv) {
            const std::size_t g = index / per, c = 1 + index % per;
            // The first case of a point opens its summary, after the failed rows before it have
            // gone out. The nominal is given from the row already made.
            if (c == 1) {
                emit_failed_before(good[g]);
                if (stopped_) return false;
                current =
                    std::make_unique<box_summary>(run_.plan, cases_, boxes[g], names_, key_names_);
                current->nominal(key_values(run_.keys, rows[good[g]]));
            }
            current->add(c, cv);
            if (c == per) {
                // The last case closes the summary. The row is moved out, so next must step past
                // it or emit_failed_before would hand it over again.
                hand_over(toleranced(std::move(rows[good[g]]),
                                     current->finish(point_name(first + good[g]), warn_),
                                     run_.keys));
                ++next;
            }
            return !stopped_;
        };
        const case_points points_of_cases(run_, cases_, scalars_, designs, boxes);
        case_rows made(run_.keys, out_, feed);
        // The command is analyze whatever the run's own is: a synthesis' cases vary the found
        // design and do not solve it again.
        row_run cases{run_.in, case_settings_, row_command::analyze, run_.threads, false};
        cases.points = &points_of_cases;
        if (!good.empty()) stream_rows(cases, made, warn_);
        // Failed rows after the last good one have no case to trigger them, and when no row is
        // good this hands over the whole chunk.
        emit_failed_before(rows.size());
    }

    // A row without a box: a failed point, or a run of limits alone.
    void emit_alone(row r, std::size_t point) {
        if (r.failed()) {
            toleranced_row t;
            // The error is copied before the row that holds it is moved.
            t.error = r.error;
            t.nominal = std::move(r);
            hand_over(std::move(t));
            return;
        }
        // The box is empty and no case is added, so the summary rests on the nominal values alone.
        box_summary s(run_.plan, cases_, {}, names_, key_names_);
        s.nominal(key_values(run_.keys, r));
        hand_over(toleranced(std::move(r), s.finish(point_name(point), warn_), run_.keys));
    }

    static std::string point_name(std::size_t point) { return "row " + std::to_string(point + 1); }

    void hand_over(toleranced_row t) {
        if (t.failed())
            warn_.row_failed("row " + std::to_string(rows_handed_ + 1) +
                             " has no values: " + t.error);
        ++rows_handed_;
        // The flag is only ever set, so once a row is refused no later one is handed over.
        if (!out_.take(t)) stopped_ = true;
    }

    const signoff_run& run_;
    toleranced_consumer& out_;
    run_warnings& warn_;
    // Must stay declared before cases_, whose initializer reads its size.
    std::vector<bound_scalar> scalars_;
    box_cases cases_;
    run_settings case_settings_;
    std::vector<std::string> names_, key_names_;
    std::size_t rows_handed_ = 0;
    bool stopped_ = false;
};

} // namespace

void stream_toleranced_rows(const signoff_run& run, toleranced_consumer& out, run_warnings& warn) {
    signoff_stream(run, out, warn).run();
}

std::vector<toleranced_row> toleranced_rows_of(const signoff_run& run, run_warnings& warn) {
    struct keeper : toleranced_consumer {
        explicit keeper(const std::vector<const quantity*>& keys) : keys(keys) {}
        // The same test as for the cases: a summarized key that the row has must be finite.
        std::optional<std::string> unwritable(const row& r) const override {
            for (const quantity* q : keys)
                if (q->known_in(r) && !std::isfinite(q->value(r))) return std::string(q->key);
            return std::nullopt;
        }
        bool take(const toleranced_row& r) override {
            rows.push_back(r);
            return true;
        }
        const std::vector<const quantity*>& keys;
        std::vector<toleranced_row> rows;
    } k(run.keys);
    stream_toleranced_rows(run, k, warn);
    // rows is a member of k, so without the move the return would copy it.
    return std::move(k.rows);
}

} // namespace mline
