// analyze and synthesize with tolerances, Monte Carlo or limits: one toleranced row per
// point of the run, written as it comes.
#include "tools/mline/commands/commands.hpp"

#include <optional>

#include "engine/signoff/toleranced_rows.hpp"
#include "tools/mline/output/progress_bar.hpp"
#include "tools/mline/output/signoff_writer.hpp"

namespace mline {

namespace {

class signoff_output : public toleranced_consumer {
  public:
    signoff_output(const run_settings& s, const run_columns& columns,
                   const signoff_columns& signoff, output_sink& sink, progress_bar* bar)
        : check_(s.format, columns, sink), writer_(s.format, signoff, sink), sink_(sink),
          bar_(bar) {}
    std::optional<std::string> unwritable(const row& r) const override {
        return check_.unwritable(r);
    }
    bool take(const toleranced_row& r) override {
        if (r.yield && *r.yield < 1) limits_broken = true;
        writer_.row(r);
        return !sink_.failed();
    }
    void row_done() override {
        if (bar_) bar_->advance();
    }
    bool limits_broken = false;

  private:
    row_writer check_;
    signoff_writer writer_;
    output_sink& sink_;
    progress_bar* bar_;
};

} // namespace

std::optional<run_failure> run_signoff(const run_inputs& in, const run_settings& s, bool synthesis,
                                       output_sink& sink, run_warnings& warn, bool& limits_broken) {
    const run_columns columns = columns_of_run(in, s, synthesis);
    const signoff_plan& plan = s.signoff;
    signoff_columns shown{&columns,
                          signoff_keys(columns.records, plan),
                          !plan.scalars.empty(),
                          plan.monte_carlo.samples > 0,
                          !plan.limits.empty(),
                          {}};
    for (const key_limit& l : plan.limits)
        shown.limits.push_back(l.text);
    std::optional<progress_bar> bar;
    if (s.solver == solver_kind::field) bar.emplace(in.combination_count() * cases_per_point(plan));
    signoff_output out(s, columns, shown, sink, bar ? &*bar : nullptr);
    signoff_writer(s.format, shown, sink).header();
    const signoff_run run{
        in,        s,    synthesis ? row_command::synthesize : row_command::analyze,
        s.threads, plan, shown.keys};
    stream_toleranced_rows(run, out, warn);
    limits_broken = out.limits_broken;
    return std::nullopt;
}

} // namespace mline
