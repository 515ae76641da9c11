// analyze and synthesize with tolerances, Monte Carlo or limits: one toleranced row per
// point of the run, written as it comes.
#include "tools/mline/commands/commands.hpp"

#include <cmath>
#include <optional>

#include "engine/inputs/number_text.hpp"
#include "engine/signoff/toleranced_rows.hpp"
#include "tools/mline/output/progress_bar.hpp"
#include "tools/mline/output/shown_quantity.hpp"
#include "tools/mline/output/signoff_writer.hpp"
#include "tools/mline/plots/plot_collector.hpp"

namespace mline {

namespace {

class signoff_output : public toleranced_consumer {
  public:
    // bar may be null, when no progress is shown; the other references have to outlive this
    // object. check_ writes nothing here: it only answers which value of a plain row cannot be
    // written.
    signoff_output(const run_settings& s, const run_columns& columns,
                   const signoff_columns& signoff, output_sink& sink, progress_bar* bar)
        : check_(s.format, columns, sink), writer_(s.format, signoff, sink), sink_(sink),
          bar_(bar) {}
    std::optional<std::string> unwritable(const row& r) const override {
        return check_.unwritable(r);
    }
    bool take(const toleranced_row& r) override {
        // The flag is set and never cleared, so one point with a yield of 0.98 marks the whole
        // run; a row without a yield leaves it alone.
        if (r.yield && *r.yield < 1) limits_broken = true;
        // A copy, since the row belongs to the caller and the histogram is drawn after the whole
        // run.
        if (!first) first.emplace(r);
        writer_.row(r);
        return !sink_.failed();
    }
    void row_done() override {
        if (bar_) bar_->advance();
    }
    bool limits_broken = false;
    std::optional<toleranced_row> first; // the first row, for the histogram

  private:
    row_writer check_;
    signoff_writer writer_;
    output_sink& sink_;
    progress_bar* bar_;
};

// The histogram of the kept key's samples of the row, in the unit the views show it, with
// its nominal value and the first limit on it.
void fill_histogram(const run_inputs& in, const run_settings& s, const toleranced_row& r,
                    histogram_data& h) {
    const signoff_plan& plan = s.signoff;
    // The kept key has to name a known quantity, as the result is used without a test; the caller
    // comes here only when a histogram was asked for.
    const quantity* q = find_quantity(plan.kept_key);
    const shown_quantity shown_q = shown(*q, view_units_of(s));
    h.title =
        plot_title("Monte Carlo", in, s) + "; " + std::to_string(plan.monte_carlo.samples) +
        (plan.monte_carlo.distribution == sample_distribution::normal ? " normal" : " uniform") +
        " samples of";
    for (const toleranced_scalar& t : plan.scalars)
        h.title += " " + t.name + " " + t.text;
    h.x_label = shown_q.heading();
    // Samples, nominal and limits all take the same scale, so that they share the axis named by
    // the heading.
    for (double v : r.kept_samples)
        h.values.push_back(v * shown_q.scale);
    // A failed row, or one whose nominal does not hold the quantity, leaves the nominal mark
    // unset.
    if (!r.failed() && q->known_in(r.nominal)) h.nominal = q->value(r.nominal) * shown_q.scale;
    // Only the first limit on the key is drawn. A one-sided limit has an infinite bound, and that
    // side stays unset: with lo 45 and hi infinite only limit_lo is filled.
    for (const key_limit& l : plan.limits) {
        if (l.key != q->key) continue;
        if (std::isfinite(l.lo)) h.limit_lo = l.lo * shown_q.scale;
        if (std::isfinite(l.hi)) h.limit_hi = l.hi * shown_q.scale;
        break;
    }
}

} // namespace

std::optional<run_failure> run_signoff(const run_inputs& in, const run_settings& s, bool synthesis,
                                       output_sink& sink, run_warnings& warn, bool& limits_broken,
                                       histogram_data* histogram) {
    const run_columns columns = columns_of_run(in, s, synthesis);
    const signoff_plan& plan = s.signoff;
    // Holds a pointer to columns, so columns has to live as long as the writers made from it.
    signoff_columns shown{&columns,
                          signoff_keys(columns.records, plan),
                          !plan.scalars.empty(),
                          plan.monte_carlo.samples > 0,
                          !plan.limits.empty(),
                          s.columns.empty(),
                          {},
                          {}};
    // The two lists run in parallel: the text at an index belongs to the key at the same index.
    for (const key_limit& l : plan.limits) {
        shown.limits.push_back(l.text);
        shown.limited.push_back(l.key);
    }
    std::optional<progress_bar> bar;
    // The bar counts solved cases, not rows: 3 points of 200 cases each make 600 steps.
    if (s.solver == solver_kind::field) bar.emplace(in.combination_count() * cases_per_point(plan));
    signoff_output out(s, columns, shown, sink, bar ? &*bar : nullptr);
    // The header goes out through a writer of its own, before the first row is streamed.
    signoff_writer(s.format, shown, sink).header();
    const signoff_run run{
        in,        s,    synthesis ? row_command::synthesize : row_command::analyze,
        s.threads, plan, shown.keys};
    stream_toleranced_rows(run, out, warn);
    limits_broken = out.limits_broken;
    // Without a first row, as when no point was taken, the histogram stays as the caller gave it.
    if (histogram && out.first) fill_histogram(in, s, *out.first, *histogram);
    return std::nullopt;
}

} // namespace mline
