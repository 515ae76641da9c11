/*
 * Makes the Touchstone file of one line section over its frequencies. run_sparams checks the
 * sweep, builds the section and its solver, prepares the header and lets stream_rows feed a
 * sparams_output. For each row, sparams_of returns either a finished data line with the values to
 * draw or a failure, and write passes the line to the sink and the values to the trace. The header
 * is held back until the first line is written. The first failure ends the output and is what
 * run_sparams returns.
 */
#include "formats/touchstone_run.hpp"

#include <cmath>
#include <memory>
#include <variant>

#include "engine/classic.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/point_rows.hpp"
#include "engine/row_stream.hpp"
#include "engine/solver_cache.hpp"
#include "formats/touchstone.hpp"
#include "formats/touchstone_facts.hpp"
#include "formats/touchstone_header.hpp"
#include "lines/constants.hpp"
#include "lines/propagation.hpp"
#include "lines/renormalise.hpp"
#include "lines/section.hpp"

namespace mline {

namespace {

// The order is tied to the order in which sparams_of fills drawn; a curve added here needs its
// value at the same place there.
constexpr sparams_curve single_curves[] = {{"s11", "S11"}, {"s21", "S21"}};
constexpr sparams_curve pair_curves[] = {{"s11", "S11"},     {"s21", "S21"},     {"s31", "S31"},
                                         {"s41", "S41"},     {"sdd11", "Sdd11"}, {"sdd21", "Sdd21"},
                                         {"scc11", "Scc11"}, {"scc21", "Scc21"}};

// The S-parameters of one frequency's row, in the Touchstone line and the trace.
struct sparams_point {
    double f_hz;
    std::string line;
    std::vector<std::complex<double>> drawn; // the curves of sparams_curves, in their order
};

// The section's S-parameters at the row's frequency, or why it has none.
// own: the solver's own propagation (the classic model's), or null.
std::variant<sparams_point, run_failure> sparams_of(const run_settings& s, const row& r, double len,
                                                    double zref, const own_propagation* own) {
    const double f = r.f_hz;
    const std::string at = "{f} " + shortest(f) + " Hz: ";
    // Tested before anything reads r.result. The message starts with the frequency, so the user
    // sees where the sweep stopped.
    if (r.failed()) return run_failure{at + r.error, 1};
    const run_failure not_finite{at + "the models give no finite S-parameters", 1};
    sparams_point out{f, "", {}};
    if (s.line->coupled) {
        // With complex_zc the pair's RLGC matrices give the four-port; otherwise its two modes do,
        // each with its own values at f.
        const lines::four_port single =
            s.complex_zc
                ? lines::coupled_section_sparams(r.result.rlgc, f, len, zref)
                : lines::coupled_section_sparams(lines::mode_at(r.result.modes[0], f),
                                                 lines::mode_at(r.result.modes[1], f), len, zref);
        // Computed for single-ended files too, because drawn holds curves of both kinds. Those
        // curves keep the mixed-mode references even when the file's matrix is renormalised: with
        // zref 50, written goes from 100, 100, 25, 25 to 50 on each port, and drawn does not.
        const lines::four_port mixed = lines::mixed_mode_sparams(single);
        // Touchstone 1.1 has one reference: the mixed-mode ports (2 zref differential, zref/2
        // common) are referred to zref.
        const lines::four_port written =
            !s.mixed_mode ? single
            : written_version(s) == touchstone_version::v2_0
                ? mixed
                : lines::renormalised(mixed, {2 * zref, 2 * zref, zref / 2, zref / 2},
                                      {zref, zref, zref, zref});
        // Tested before the line is built, since the file has no way to write an infinity or a
        // NaN.
        if (!touchstone_line_is_finite(written)) return not_finite;
        append_touchstone_line(out.line, s.touchstone, f, written);
        // Mixed-mode order (d1, d2, c1, c2).
        out.drawn = {single[0][0], single[1][0], single[2][0], single[3][0],
                     mixed[0][0],  mixed[1][0],  mixed[2][2],  mixed[3][2]};
        return out;
    }
    const lines::mode_values& m = r.result.modes[0];
    lines::two_port sp;
    if (own) {
        // Lossless, at the model's own phase constant.
        sp = lines::line_section_sparams(m.z0_ohm, 0, own->phase_constant_rad_per_m(f), len, zref);
    } else if (s.complex_zc) {
        // A single line has only one conductor to describe, so the m11 entry of each matrix is its
        // whole value.
        const lines::rlgc_matrices& x = r.result.rlgc;
        sp = lines::line_section_sparams(lines::per_unit_length{x.r_ohm_per_m.m11, x.l_h_per_m.m11,
                                                                x.g_s_per_m.m11, x.c_f_per_m.m11},
                                         f, len, zref);
    } else {
        // The total attenuation is the sum of conductor and dielectric loss, and the phase
        // constant follows from eeff at f.
        sp = lines::line_section_sparams(m.z0_ohm, m.alpha_c_np_per_m + m.alpha_d_np_per_m,
                                         lines::phase_constant_rad_per_m(m.eeff, f), len, zref);
    }
    if (!touchstone_line_is_finite(sp)) return not_finite;
    append_touchstone_line(out.line, s.touchstone, f, sp);
    out.drawn = {sp.s11, sp.s21};
    return out;
}

// The frequencies' Touchstone lines from the row engine; the first frequency without
// S-parameters ends the run with its failure.
class sparams_output : public row_consumer {
  public:
    // The header goes out with the first line: a run whose first frequency fails writes
    // nothing.
    sparams_output(const run_settings& s, const lines::line_solver& solver, double len, double zref,
                   std::string header, text_sink& sink, sparams_trace* trace)
        : s_(s), own_(dynamic_cast<const own_propagation*>(&solver)), len_(len), zref_(zref),
          header_(std::move(header)), sink_(sink), trace_(trace) {}

    std::unique_ptr<row_block> begin_block(std::size_t, std::size_t, bool direct) override {
        // A direct block writes each line as its row arrives; any other keeps its points until
        // end_block.
        return std::make_unique<block>(*this, direct);
    }
    bool end_block(row_block& b) override {
        // The cast holds because begin_block makes no other type.
        block& done = static_cast<block&>(b);
        // The points made before a failure are written first, so the file runs up to the failing
        // frequency. The lines come out in increasing frequency only if the blocks are ended in
        // that order.
        if (!done.direct) {
            for (const sparams_point& p : done.points)
                write(p);
            // An earlier block's failure is kept, so the first one is reported.
            if (done.failure && !failure) failure = done.failure;
        }
        return !failure && !sink_.failed();
    }

    // Read by run_sparams once the rows are done; empty when each frequency taken gave its
    // S-parameters.
    std::optional<run_failure> failure;

  private:
    // Unless direct, take changes only the block's own members; the header, the sink and the trace
    // are then reached from end_block alone.
    struct block : row_block {
        block(sparams_output& out, bool direct) : out(out), direct(direct) {}
        // No row is turned away here: one that failed goes to take, where sparams_of makes its
        // error the failure of the run.
        std::optional<std::string> unwritable(const row&) const override { return std::nullopt; }
        bool take(const row& r, const input_point&) override {
            auto made = sparams_of(out.s_, r, out.len_, out.zref_, out.own_);
            if (auto* f = std::get_if<run_failure>(&made)) {
                failure = *f;
                // end_block skips direct blocks, so the failure has to be handed over at once.
                if (direct) out.failure = *f;
                return false;
            }
            if (!direct) {
                points.push_back(std::move(std::get<sparams_point>(made)));
                return true;
            }
            out.write(std::get<sparams_point>(made));
            return !out.sink_.failed();
        }
        sparams_output& out;
        bool direct;
        std::vector<sparams_point> points;
        std::optional<run_failure> failure;
    };

    void write(const sparams_point& p) {
        // An empty header_ marks that the header is out; clearing it keeps the second line from
        // repeating it.
        if (!header_.empty()) {
            sink_.append(header_);
            header_.clear();
        }
        sink_.append(p.line);
        // The frequency and its values are pushed together, so f_hz and s stay the same length.
        if (trace_) {
            trace_->f_hz.push_back(p.f_hz);
            trace_->s.push_back(p.drawn);
        }
    }

    // The settings, sink and trace are held by reference or pointer and must outlive this object.
    const run_settings& s_;
    // Null unless the solver has its own propagation; when set, sparams_of takes the lossless
    // branch for a single line.
    const own_propagation* own_;
    double len_, zref_;
    std::string header_;
    text_sink& sink_;
    sparams_trace* trace_;
};

// Why the run sweeps something a Touchstone file cannot hold, or nothing.
std::optional<run_failure> check_sparams_sweep(const run_inputs& in) {
    for (std::size_t i = 0; i < input_count; ++i) {
        // Passes inputs with one value as well as f, whatever its length.
        if (static_cast<input_id>(i) == input_id::f || in.values[i].size() <= 1) continue;
        return run_failure{std::string("sparams sweeps only {f}: {") +
                               traits_of(static_cast<input_id>(i)).name + "} " + in.texts[i] +
                               " has " + std::to_string(in.values[i].size()) + " values",
                           2};
    }
    // A single frequency passes, and a repeated one does not: 1, 2, 2 GHz fails at the third
    // value. The negated comparison also turns away a NaN.
    const std::vector<double>& freqs = in.values_of(input_id::f);
    for (std::size_t k = 1; k < freqs.size(); ++k)
        if (!(freqs[k] > freqs[k - 1]))
            return run_failure{"{f} " + in.texts[static_cast<std::size_t>(input_id::f)] +
                                   ": a Touchstone file needs increasing frequencies",
                               2};
    return std::nullopt;
}

} // namespace

// The span refers to constant arrays with static storage, so it stays valid for the whole program.
std::span<const sparams_curve> sparams_curves(bool pair) {
    if (pair) return pair_curves;
    return single_curves;
}

std::vector<std::string> default_sparams_curves(bool pair) {
    if (pair) return {"sdd11", "sdd21"};
    return {"s11", "s21"};
}

std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s, text_sink& sink,
                                       run_warnings& warn, sparams_trace* trace) {
    // A wrong sweep ends with status 2, while a model without a result at some frequency ends with
    // status 1.
    if (auto f = check_sparams_sweep(in)) return f;
    // Takes the first value of each input, so each must have at least one. After the check only f
    // can have more, and p holds its first frequency.
    input_point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    lines::line_section g = section_of(*s.line, p);
    g.roughness = s.roughness;
    // The section as given, for the file's header: a model that cannot hold it ends the run
    // before anything is written. Its solver serves the frequencies' rows.
    solver_pool solvers(2 * std::max(1u, s.threads) + 2);
    const lines::line_solver* solver = nullptr;
    // Declared after the pool it points to and before out, so it is destroyed between them; out
    // may keep a pointer to the solver obtained here.
    solver_cache first(&solvers);
    try {
        // A classic_model_error brings its own status; a model_error is reworded by spelled and
        // gets status 1.
        solver = &first.get(s, p, g);
    } catch (const classic_model_error& e) {
        return run_failure{e.what(), e.status};
    } catch (const lines::model_error& e) {
        return run_failure{spelled(s, e.what()), 1};
    }
    const double len = value_of(p, input_id::len);
    const double zref = value_of(p, input_id::zref);
    const bool coupled = s.line->coupled;
    // Set before any row is computed, so these fields are filled even if the first frequency
    // fails. The rows are appended to f_hz and s without clearing them, so the caller passes them
    // empty.
    if (trace) {
        trace->zref_ohm = zref;
        trace->pair = coupled;
        trace->log_f = in.log_sweep[static_cast<std::size_t>(input_id::f)];
    }
    const bool version2 = written_version(s) == touchstone_version::v2_0;
    std::string header;
    append_touchstone_header(header, touchstone_facts_of(in, s, p, g, solver));
    // The version line has to stand between the comments and the option line, and the keywords
    // after the option line.
    if (version2) header += touchstone2_version_line;
    append_touchstone_options(header, s.touchstone, zref);
    if (version2) {
        // A pair with zref 50 gets 4 ports and the references 50 50 50 50, in mixed mode too,
        // since the list is per single-ended port.
        const int ports = coupled ? 4 : 2;
        append_touchstone2_keywords(header,
                                    {ports, in.values_of(input_id::f).size(),
                                     std::vector<double>(static_cast<std::size_t>(ports), zref),
                                     s.mixed_mode && coupled ? "D1,2 D3,4 C1,2 C3,4" : ""});
    }
    sparams_output out(s, *solver, len, zref, std::move(header), sink, trace);
    row_run run{in, s, row_command::analyze, s.threads};
    // A failed row already ends the run with its message, so a warning would say the same twice.
    run.warn_failed_rows = false;
    // The rows draw on the same pool as the solver used for the header.
    run.solvers = &solvers;
    stream_rows(run, out, warn);
    // The keywords announced the full number of frequencies, so the end line is written only when
    // no failure cut the data short.
    if (version2 && !out.failure && !sink.failed()) sink.append(std::string(touchstone2_end_line));
    // A write that did not succeed is not reported here; the caller learns of it from
    // sink.failed().
    return out.failure;
}

} // namespace mline
