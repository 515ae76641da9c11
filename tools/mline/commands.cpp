/*
 * Turns the inputs of a run into rows of line values, or into Touchstone text, and sends them to
 * the output sink. Analysis and synthesis each build a row function that maps one point to one
 * result, and a shared writer calls it for each combination, on this thread or in parallel blocks.
 * Each result is filled either from the prepared line model or from the classic formulas.
 * Synthesis tests its targets before the header goes out, because its row function uses the
 * solver's result unchecked. The S-parameter run skips the rows and appends one frequency at a
 * time. A plot, where asked for, is collected beside the rows and needs the plot request checked
 * beforehand.
 */
#include "tools/mline/commands.hpp"

#include <cmath>
#include <memory>

#include "lines/constants.hpp"
#include "lines/synthesis.hpp"
#include "tools/mline/classic.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/parallel_rows.hpp"
#include "tools/mline/sweep.hpp"

namespace mline {

namespace {

using lines::db_per_neper;

std::vector<std::size_t> sizes_in_order(const run_inputs& in) {
    std::vector<std::size_t> sizes;
    for (input i : in.order)
        sizes.push_back(in.of(i).size());
    return sizes;
}

// Visits every combination as a point, the first written option outermost.
template <class Visit>
bool for_each_point(const run_inputs& in, Visit&& visit) {
    // One point is reused for the whole walk, so a visitor that needs it later must copy it.
    // Inputs that are not in in.order keep their zero.
    point p{};
    return for_each_combination(sizes_in_order(in), [&](const std::vector<std::size_t>& index) {
        // index[k] belongs to the k-th input in written order, while p is indexed by the input
        // itself. This loop maps one order to the other.
        for (std::size_t k = 0; k < in.order.size(); ++k)
            p[static_cast<std::size_t>(in.order[k])] = in.of(in.order[k])[index[k]];
        return visit(p);
    });
}

lines::line_geometry geometry_of(const point& p, double w_m) {
    return {at(p, input::er), at(p, input::h), w_m, at(p, input::t)};
}

lines::line_materials materials_of(const point& p) {
    return {at(p, input::tand), at(p, input::rho), at(p, input::rough)};
}

// Exact comparison is enough here: successive points take their numbers from the same stored
// lists, so an unchanged input is bit for bit equal. A tolerance would let a fine sweep reuse the
// wrong line.
bool same_line(const lines::line_geometry& a, const lines::line_geometry& b) {
    return a.er == b.er && a.h_m == b.h_m && a.w_m == b.w_m && a.t_m == b.t_m;
}

bool same_materials(const lines::line_materials& a, const lines::line_materials& b) {
    return a.tand == b.tand && a.rho_ohm_m == b.rho_ohm_m && a.roughness_rms_m == b.roughness_rms_m;
}

// The line of the last point, kept while the geometry and materials stay the same so that a
// frequency sweep prepares it once.
class line_cache {
  public:
    // The reference holds until the next call that builds a new line. The dispersion model is not
    // part of the comparison, so one cache must serve one model only; the callers pass the run's
    // fixed setting.
    const lines::prepared_line& get(const lines::line_geometry& g, const lines::line_materials& m,
                                    lines::dispersion_model d) {
        if (!line_ || !same_line(g, g_) || !same_materials(m, m_)) {
            line_ = std::make_unique<lines::prepared_line>(g, m, d);
            g_ = g;
            m_ = m;
        }
        return *line_;
    }

  private:
    std::unique_ptr<lines::prepared_line> line_;
    lines::line_geometry g_{};
    lines::line_materials m_{};
};

// Fills the model's values of a line into the row (the inputs are already there).
void fill_model_values(result_row& r, const lines::line_values& v, double f_hz) {
    r.z0_static_ohm = v.qs.z0_ohm;
    r.eeff_static = v.qs.eeff;
    r.z0_ohm = v.at_f.z0_ohm;
    r.eeff = v.at_f.eeff;
    // The model gives attenuation in nepers and the row holds decibels: 0.1 Np/m becomes about
    // 0.869 dB/m.
    r.loss_conductor_db_per_m = v.alpha_c_np_per_m * db_per_neper;
    r.loss_dielectric_db_per_m = v.alpha_d_np_per_m * db_per_neper;
    r.wavelength_m = v.wavelength_m;
    r.delay_s_per_m = v.delay_s_per_m;
    // r.len_m must be final before this function is called, since the phase here and the two total
    // losses below are multiplied by it.
    r.phase_deg = lines::phase_constant_rad_per_m(v.at_f.eeff, f_hz) * r.len_m * (180 / lines::pi);
    r.r_ohm_per_m = v.rlgc.r_ohm_per_m;
    r.l_h_per_m = v.rlgc.l_h_per_m;
    r.g_s_per_m = v.rlgc.g_s_per_m;
    r.c_f_per_m = v.rlgc.c_f_per_m;
    r.loss_conductor_db = r.loss_conductor_db_per_m * r.len_m;
    r.loss_dielectric_db = r.loss_dielectric_db_per_m * r.len_m;
}

// The classic line's values: lossless, with the dialog's speed of light.
void fill_classic_values(result_row& r, const classic_line& c, double f_hz) {
    // Loss, resistance and conductance fields are left as the new row had them, because this model
    // has no such values. As above, r.len_m must be set first.
    const double eeff = c.eeff;
    const double zc = c.zc_ohm;
    const double root = std::sqrt(eeff);
    r.z0_static_ohm = r.z0_ohm = zc;
    r.eeff_static = r.eeff = eeff;
    // Only the wavelength is wanted, so the phase argument is 0 and the returned length is
    // ignored.
    r.wavelength_m = classic_phase_length(c.eeff, f_hz, 0).wavelength_m;
    r.delay_s_per_m = root / classic_speed_of_light_m_per_s;
    // A length of a quarter wavelength gives 0.25 * 360 = 90 degrees.
    r.phase_deg = r.len_m / r.wavelength_m * 360;
    // With v = c / sqrt(eeff), these are L = Zc / v and C = 1 / (Zc * v), so sqrt(L / C) gives Zc
    // back. For 50 ohm, eeff 4 and c near 3e8 m/s, L is about 333 nH/m and C about 133 pF/m.
    r.l_h_per_m = zc * root / classic_speed_of_light_m_per_s;
    r.c_f_per_m = root / (zc * classic_speed_of_light_m_per_s);
}

void warn_classic_ignores(const run_inputs& in, run_warnings& warn) {
    std::string ignored;
    // Only options the user gave are named, in the order of this list and not of the command line.
    // With none of them given there is no warning.
    for (input i : {input::t, input::tand, input::rho, input::rough}) {
        if (!in.given(i)) continue;
        if (!ignored.empty()) ignored += ", ";
        ignored += spec_of(i).option;
    }
    if (!ignored.empty())
        warn.once(run_warnings::classic_ignores,
                  "--model classic has no thickness, dispersion or loss: " + ignored + " ignored");
}

void warn_loss_without_thickness(const point& p, run_warnings& warn) {
    // Written as a negation so that a thickness that is not a number counts as missing too.
    if (at(p, input::rho) > 0 && !(at(p, input::t) > 0))
        warn.once(run_warnings::loss_without_thickness,
                  "the conductor loss needs a strip thickness (--t above 0): taken as zero");
}

std::vector<table_column> plain_table(std::span<const column> keys, bool with_length_losses) {
    // The entries point at the columns in keys, so the storage behind keys must outlive the table.
    std::vector<table_column> t;
    for (const column& c : keys)
        t.push_back({&c, std::nullopt});
    if (with_length_losses) {
        t.push_back({&conductor_loss_over_length_column(), std::nullopt});
        t.push_back({&dielectric_loss_over_length_column(), std::nullopt});
    }
    return t;
}

// The classic table shows the dialog's own fields where the dialog prints the value.
std::vector<table_column> classic_table(std::span<const column> keys, bool synthesis) {
    // As in plain_table, the entries point into keys. A column without a fixed field keeps an
    // empty optional.
    std::vector<table_column> t;
    for (const column& c : keys) {
        std::optional<fixed_field> f;
        if (synthesis) {
            if (c.key == "w_m") f = fixed_field{10, 3};
            if (c.key == "len_m" || c.key == "wavelength_m") f = fixed_field{10, 5};
        } else if (c.key == "z0_ohm" || c.key == "z0_static_ohm") {
            f = fixed_field{10, 3};
        }
        t.push_back({&c, f});
        // The percentage goes right after the absolute error, and into the table only: keys, which
        // the row writer gets separately, is not extended.
        if (synthesis && c.key == "z0_error_ohm")
            t.push_back({&relative_error_percent_column(), fixed_field{10, 2}});
    }
    return t;
}

// Collects the x value and the chosen y values of each row for the plot.
class plot_collector {
  public:
    plot_collector(plot_data* plot, const run_inputs& in, std::span<const column> keys,
                   const run_settings& s, const char* what)
        : plot_(plot) {
        if (!plot_) return;
        // A plot needs exactly one swept input and known keys, as check_plot_request establishes.
        // With a negative index the cast would name no input, and an unknown key would give a null
        // column that is used below.
        x_input_ = static_cast<input>(in.single_swept());
        const column* xc = find_column(keys, key_of(x_input_));
        // The x values take the scale of the column whose heading labels the axis, so that numbers
        // and label agree. An input without a column is plotted unscaled.
        x_scale_ = xc ? xc->table_scale : 1;
        const input_spec& xs = spec_of(x_input_);
        const std::string unit = base_unit_name(xs.kind);
        // Three cases: the column's heading, the bare option name when there is no unit, or the
        // name with its unit in brackets. The + 2 skips the leading dashes.
        plot_->x_label = xc             ? std::string(xc->heading)
                         : unit.empty() ? std::string(xs.option + 2)
                                        : std::string(xs.option + 2) + " [" + unit + "]";
        plot_->x_log = in.log_sweep[static_cast<std::size_t>(x_input_)];
        for (const std::string& k : s.plot_keys) {
            const column* c = find_column(keys, k);
            // Columns and series grow together, so index k means the same quantity in both when
            // add fills them.
            columns_.push_back(c);
            plot_->series.push_back({std::string(c->heading), {}});
            if (!plot_->y_label.empty()) plot_->y_label += ", ";
            plot_->y_label += c->heading;
        }
        plot_->title = std::string(what) + " of a microstrip line: " + describe(in);
    }
    void add(const result_row& r, const point& p) {
        if (!plot_) return;
        // x and the y values are pushed in the same call, which keeps each series as long as x.
        // Calls must come in sweep order and from one thread.
        plot_->x.push_back(at(p, x_input_) * x_scale_);
        for (std::size_t k = 0; k < columns_.size(); ++k)
            plot_->series[k].y.push_back(r.*(columns_[k]->member) * columns_[k]->table_scale);
    }

  private:
    // The column that shows an input's value, if any.
    static std::string_view key_of(input i) {
        // Inputs without a column of their own fall to the default, and the axis label is then
        // made from the option name.
        switch (i) {
        case input::er:
            return "er";
        case input::h:
            return "h_m";
        case input::w:
            return "w_m";
        case input::t:
            return "t_m";
        case input::f:
            return "f_hz";
        case input::len:
            return "len_m";
        case input::z0:
            return "z0_target_ohm";
        default:
            return "";
        }
    }
    // The fixed inputs of the run, as typed.
    static std::string describe(const run_inputs& in) {
        std::string text;
        for (std::size_t i = 0; i < input_count; ++i) {
            // An empty text means the option was not typed; more than one value means it is the
            // swept one, which the x axis already shows. A --z0 typed as 50 adds "z0 50".
            if (in.texts[i].empty() || in.values[i].size() > 1) continue;
            if (!text.empty()) text += ", ";
            text += spec_of(static_cast<input>(i)).option + 2;
            text += ' ';
            text += in.texts[i];
        }
        return text;
    }
    plot_data* plot_;
    input x_input_{};
    double x_scale_ = 1;
    std::vector<const column*> columns_;
};

// Every row in order: on several threads for a long CSV or JSON run, else on this one
// (the table, a plot and short runs).
template <class MakeRow>
void write_all_rows(const run_inputs& in, const run_settings& s, std::span<const column> keys,
                    row_writer& out, output_sink& sink, run_warnings& warn, plot_collector& collect,
                    bool plotting, MakeRow& make_row) {
    const std::size_t total = combination_count(in);
    // The plot forces the serial path because only that path feeds the collector, which is shared
    // and unlocked. A run of exactly 4 * rows_per_block rows already goes parallel.
    if (s.format == output_format::table || plotting || total < 4 * rows_per_block) {
        line_cache cache;
        for_each_point(in, [&](const point& p) {
            const result_row r = make_row(p, cache, warn);
            out.row(r);
            collect.add(r, p);
            return true;
        });
        return;
    }
    // The row function is shared by the blocks, so it may only read what it captured. Whatever it
    // changes comes in as arguments: the cache and the warning record.
    write_rows_in_parallel(
        s.format, keys, total, sink, warn,
        [&](std::size_t first, std::size_t last, row_writer& w, run_warnings& rec) {
            // The cache and point belong to one block. Sharing a cache would let one block replace
            // the prepared line while another still reads it. The cost is one extra preparation
            // per block in a frequency sweep.
            line_cache cache;
            point p{};
            for (std::size_t i = first; i < last; ++i) {
                // Each row is found from its index alone, so a block can start anywhere without
                // walking the rows before it.
                point_at(in, i, p);
                w.row(make_row(p, cache, rec));
            }
        });
}

} // namespace

std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis) {
    if (s.plot_keys.empty()) return std::nullopt;
    // Negative stands for no input, or more than one, with several values. The x axis would then
    // be undefined, so the request is refused as bad input, code 2.
    const int swept = in.single_swept();
    if (swept < 0)
        return run_failure{"--plot needs a run that sweeps exactly one option over several values",
                           2};
    // The two commands have different columns, so a key valid for one can be unknown to the other.
    const auto keys = synthesis ? synthesis_columns() : analysis_columns();
    for (const std::string& k : s.plot_keys)
        if (!find_column(keys, k)) return run_failure{"--y: unknown key '" + k + "'", 2};
    return std::nullopt;
}

std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot) {
    // This command has no failure of its own and returns nullopt at the end. A null plot means
    // that none is wanted.
    const bool classic = s.model == line_model::classic;
    const auto keys = analysis_columns();
    // The losses over the length are shown only when --len was given, as they would otherwise
    // describe a length nobody asked for.
    row_writer out(s.format, keys,
                   classic ? classic_table(keys, false) : plain_table(keys, in.given(input::len)),
                   sink);
    plot_collector collect(plot, in, keys, s, "Analysis");
    // Issued once here, before the rows, since it depends on the options and not on the point.
    if (classic) warn_classic_ignores(in, warn);
    out.header();
    auto make_row = [&](const point& p, line_cache& cache, run_warnings& w) {
        result_row r;
        r.er = at(p, input::er);
        r.h_m = at(p, input::h);
        r.w_m = at(p, input::w);
        // The classic formulas do not use the thickness, so the row reports 0 even if --t was
        // typed.
        r.t_m = classic ? 0 : at(p, input::t);
        r.f_hz = at(p, input::f);
        r.len_m = at(p, input::len);
        if (classic) {
            fill_classic_values(r, classic_analysis(r.er, r.h_m, r.w_m), r.f_hz);
        } else {
            const lines::line_geometry g = geometry_of(p, r.w_m);
            const lines::line_materials m = materials_of(p);
            // Frequency is not part of the key, so when only --f changes between rows the prepared
            // line is reused and only line.at runs again.
            const lines::prepared_line& line = cache.get(g, m, s.dispersion);
            // The row's own w is used here, not the outer warn, because on the parallel path
            // several blocks may warn at once.
            w.check(g, m, line.out_of_range(r.f_hz), r.f_hz);
            warn_loss_without_thickness(p, w);
            fill_model_values(r, line.at(r.f_hz), r.f_hz);
        }
        return r;
    };
    write_all_rows(in, s, keys, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

namespace {

// Loss tangent, resistivity and roughness are not passed, so they have no influence on the width
// that is found. The frequency is, so the same target may give another width at each frequency.
lines::synthesis_request request_of(const point& p, lines::dispersion_model d) {
    return {at(p, input::er), at(p, input::h), at(p, input::t), at(p, input::f), d,
            at(p, input::z0)};
}

std::string ohms(double z) {
    std::string s;
    append_six_digits(s, z);
    return s + " ohm";
}

// Every target checked before anything is written: the first one out of reach is the
// failure.
std::optional<run_failure> check_targets(const run_inputs& in, const run_settings& s) {
    std::optional<run_failure> failure;
    // Returning false ends the walk at the first bad target, which keeps its message from being
    // overwritten by a later one. Each point is tested, because the range depends on the substrate
    // and frequency as well.
    for_each_point(in, [&](const point& p) {
        const double z0 = at(p, input::z0);
        if (s.model == line_model::classic) {
            std::string why;
            // The design itself is dropped and computed again for the row; only success and the
            // reason text matter here.
            if (!classic_synthesis(at(p, input::er), at(p, input::h), z0, why)) {
                failure = run_failure{"--z0 " + shortest(z0) + ": " + why, 1};
                return false;
            }
            return true;
        }
        const lines::synthesis_request r = request_of(p, s.dispersion);
        const lines::reachable_range range = lines::synthesis_reachable_range(r);
        // Both ends of the range are allowed. The negated form also refuses a target that is not a
        // number. With a range of 20 to 150 ohm, a target of 200 fails with code 1.
        if (!(z0 >= range.z0_min_ohm && z0 <= range.z0_max_ohm)) {
            failure = run_failure{"--z0 " + shortest(z0) +
                                      " ohm cannot be reached: on this substrate the line "
                                      "reaches " +
                                      ohms(range.z0_min_ohm) + " to " + ohms(range.z0_max_ohm) +
                                      " (W/h from 1e-4 to 1e4)",
                                  1};
            return false;
        }
        return true;
    });
    return failure;
}

} // namespace

std::optional<run_failure> run_synthesize(const run_inputs& in, const run_settings& s,
                                          output_sink& sink, run_warnings& warn, plot_data* plot) {
    // Must stay first: the row function dereferences the synthesis results without a test, and a
    // failure found later would leave a partly written output.
    if (auto f = check_targets(in, s)) return f;
    const bool classic = s.model == line_model::classic;
    const bool with_phase = in.given(input::phase);
    const auto keys = synthesis_columns();
    row_writer out(s.format, keys,
                   classic ? classic_table(keys, true)
                           : plain_table(keys, in.given(input::len) || with_phase),
                   sink);
    plot_collector collect(plot, in, keys, s, "Synthesis");
    if (classic) warn_classic_ignores(in, warn);
    out.header();
    // The cache is unnamed and unused, present only to fit the writer's call. Each row solves its
    // own width and prepares its own line.
    auto make_row = [&](const point& p, line_cache&, run_warnings& w) {
        result_row r;
        r.er = at(p, input::er);
        r.h_m = at(p, input::h);
        r.t_m = classic ? 0 : at(p, input::t);
        r.f_hz = at(p, input::f);
        r.len_m = at(p, input::len);
        r.z0_target_ohm = at(p, input::z0);
        if (classic) {
            std::string why;
            const classic_design d = *classic_synthesis(r.er, r.h_m, r.z0_target_ohm, why);
            r.w_m = d.w_m;
            // A given phase replaces the length from --len. It has to be done before
            // fill_classic_values, which derives the row's phase from that length.
            if (with_phase)
                r.len_m = classic_phase_length(d.check.eeff, r.f_hz, at(p, input::phase)).len_m;
            fill_classic_values(r, d.check, r.f_hz);
            // The target is rounded to float before the subtraction so that it has the precision
            // of the classic values. The double 50.1 is about 1.5e-6 away from its nearest float,
            // and that gap would otherwise appear as an error.
            r.z0_error_ohm =
                static_cast<double>(d.check.zc_ohm) - static_cast<float>(r.z0_target_ohm);
            r.z0_error_percent = d.error_percent;
        } else {
            const auto solved = lines::synthesize_width_m(request_of(p, s.dispersion));
            r.w_m = solved->w_m;
            const lines::line_geometry g = geometry_of(p, r.w_m);
            const lines::line_materials m = materials_of(p);
            const lines::prepared_line line(g, m, s.dispersion);
            w.check(g, m, line.out_of_range(r.f_hz), r.f_hz);
            warn_loss_without_thickness(p, w);
            const lines::line_values v = line.at(r.f_hz);
            // Length is phase over phase constant: 90 degrees at 50 rad/m is 1.5708 / 50 = 0.0314
            // m. It uses the effective permittivity at this frequency, as fill_model_values does,
            // so the row shows the requested phase again.
            if (with_phase)
                r.len_m = at(p, input::phase) * (lines::pi / 180) /
                          lines::phase_constant_rad_per_m(v.at_f.eeff, r.f_hz);
            fill_model_values(r, v, r.f_hz);
            // Comes after the fill on purpose: the solver's impedance overwrites the model's
            // value, and the error is then measured from the same number the row shows.
            r.z0_ohm = solved->z0_ohm;
            r.z0_error_ohm = r.z0_ohm - r.z0_target_ohm;
        }
        return r;
    };
    write_all_rows(in, s, keys, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn) {
    // The output is a single network over frequency, so any other input with several values is
    // refused with code 2 before anything is written.
    for (std::size_t i = 0; i < input_count; ++i) {
        if (static_cast<input>(i) == input::f || in.values[i].size() <= 1) continue;
        return run_failure{std::string("sparams sweeps only --f: ") +
                               spec_of(static_cast<input>(i)).option + " " + in.texts[i] + " has " +
                               std::to_string(in.values[i].size()) + " values",
                           2};
    }
    const std::vector<double>& freqs = in.of(input::f);
    // Strictly increasing, so a repeated frequency is refused too; a single frequency passes
    // because the loop does not run.
    for (std::size_t k = 1; k < freqs.size(); ++k)
        if (!(freqs[k] > freqs[k - 1]))
            return run_failure{"--f " + in.texts[static_cast<std::size_t>(input::f)] +
                                   ": a Touchstone file needs increasing frequencies",
                               2};
    const bool classic = s.model == line_model::classic;
    if (classic) warn_classic_ignores(in, warn);
    point p{};
    // Every input must hold at least one value here, as front() on an empty list is undefined. The
    // frequency stored in p is just the first one; the loop below uses its own f.
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    const double len = at(p, input::len);
    const double zref = at(p, input::zref);
    const lines::line_geometry g = geometry_of(p, at(p, input::w));
    const lines::line_materials m = materials_of(p);
    const lines::prepared_line line(g, m, s.dispersion);
    // The classic values do not depend on frequency, so one analysis serves the whole sweep.
    const classic_line c = classic ? classic_analysis(g.er, g.h_m, g.w_m) : classic_line{};

    std::string out;
    // The leading "!" marks a Touchstone comment. It and the option line are held in out and leave
    // with the first frequency's data.
    out += "! microstrip line section: er " + shortest(g.er) + ", h " + shortest(g.h_m) + " m, w " +
           shortest(g.w_m) + " m, ";
    if (classic)
        out += "classic model";
    else
        out += "t " + shortest(g.t_m) + " m, dispersion " +
               (s.dispersion == lines::dispersion_model::kirschning_jansen   ? "kj"
                : s.dispersion == lines::dispersion_model::hammerstad_jensen ? "hj"
                                                                             : "none");
    out += ", length " + shortest(len) + " m\n";
    append_touchstone_options(out, s.touchstone, zref);
    for (double f : freqs) {
        // alpha stays 0 for the classic model, which makes its section lossless; zc and beta are
        // set in both branches.
        double zc, alpha = 0, beta;
        if (classic) {
            zc = c.zc_ohm;
            // At 1 GHz with eeff 4 and c near 3e8 m/s this is about 41.9 rad/m.
            beta = 2 * lines::pi * f * std::sqrt(static_cast<double>(c.eeff)) /
                   classic_speed_of_light_m_per_s;
        } else {
            warn.check(g, m, line.out_of_range(f), f);
            warn_loss_without_thickness(p, warn);
            const lines::line_values v = line.at(f);
            zc = v.at_f.z0_ohm;
            alpha = v.alpha_c_np_per_m + v.alpha_d_np_per_m;
            beta = lines::phase_constant_rad_per_m(v.at_f.eeff, f);
        }
        append_touchstone_line(out, s.touchstone, f,
                               lines::line_section_sparams(zc, alpha, beta, len, zref));
        // Each frequency is handed over at once and the buffer cleared, so memory does not grow
        // with the sweep and no line is sent twice.
        sink.append(out);
        out.clear();
    }
    return std::nullopt;
}

} // namespace mline
