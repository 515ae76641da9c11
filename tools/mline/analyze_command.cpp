// analyze: the model's values (or the classic ones) of every combination of the inputs.
#include "tools/mline/commands.hpp"

#include "tools/mline/row_loop.hpp"
#include "tools/mline/table_layouts.hpp"

namespace mline {

std::optional<run_failure> check_plot_request(const run_inputs& in, const run_settings& s,
                                              bool synthesis) {
    if (s.plot_keys.empty()) return std::nullopt;
    return check_plot_keys_and_sweeps(in, synthesis ? synthesis_columns() : analysis_columns(),
                                      s.plot_keys);
}

std::optional<run_failure> run_analyze(const run_inputs& in, const run_settings& s,
                                       output_sink& sink, run_warnings& warn, plot_data* plot) {
    const bool classic = s.model == line_model::classic;
    const auto keys = analysis_columns();
    row_writer out(s.format, keys,
                   classic ? classic_table(keys, false) : plain_table(keys, in.given(input::len)),
                   sink);
    plot_collector collect(plot, in, keys, s, "Analysis");
    if (classic) warn_classic_ignores(in, warn);
    out.header();
    auto make_row = [&](const point& p, line_cache& cache, run_warnings& w) {
        result_row r;
        r.er = at(p, input::er);
        r.h_m = at(p, input::h);
        r.w_m = at(p, input::w);
        r.t_m = classic ? 0 : at(p, input::t);
        r.f_hz = at(p, input::f);
        r.len_m = at(p, input::len);
        if (classic) {
            fill_classic_values(r, classic_analysis(r.er, r.h_m, r.w_m), r.f_hz);
        } else {
            const lines::line_geometry g = geometry_of(p, r.w_m);
            const lines::line_materials m = materials_of(p);
            const lines::prepared_line& line = cache.get(g, m, s.dispersion);
            w.check(g, m, line.out_of_range(r.f_hz), r.f_hz);
            warn_loss_without_thickness(p, w);
            fill_model_values(r, line.at(r.f_hz), r.f_hz);
        }
        return r;
    };
    write_all_rows(in, s, keys, out, sink, warn, collect, plot != nullptr, make_row);
    return std::nullopt;
}

} // namespace mline
