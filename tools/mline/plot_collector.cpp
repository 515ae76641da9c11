#include "tools/mline/plot_collector.hpp"

namespace mline {

namespace {

// The fixed inputs of the run, as typed.
std::string describe(const run_inputs& in) {
    std::string text;
    for (std::size_t i = 0; i < input_count; ++i) {
        if (in.texts[i].empty() || in.values[i].size() > 1) continue;
        if (!text.empty()) text += ", ";
        text += spec_of(static_cast<input>(i)).option + 2;
        text += ' ';
        text += in.texts[i];
    }
    return text;
}

} // namespace

plot_collector::plot_collector(plot_data* plot, const run_inputs& in, std::span<const column> keys,
                               const run_settings& s, const char* what)
    : plot_(plot) {
    if (!plot_) return;
    x_input_ = static_cast<input>(in.single_swept());
    const column* xc = find_column(keys, spec_of(x_input_).column);
    x_scale_ = xc ? xc->table_scale : 1;
    const input_spec& xs = spec_of(x_input_);
    const std::string unit = base_unit_name(xs.kind);
    plot_->x_label = xc             ? std::string(xc->heading)
                     : unit.empty() ? std::string(xs.option + 2)
                                    : std::string(xs.option + 2) + " [" + unit + "]";
    plot_->x_log = in.log_sweep[static_cast<std::size_t>(x_input_)];
    for (const std::string& k : s.plot_keys) {
        const column* c = find_column(keys, k);
        columns_.push_back(c);
        plot_->series.push_back({std::string(c->heading), {}});
        if (!plot_->y_label.empty()) plot_->y_label += ", ";
        plot_->y_label += c->heading;
    }
    std::string title = std::string(what) + " of a microstrip line: " + describe(in);
    if (!s.metal.empty()) title += ", " + s.metal;
    if (s.model == line_model::classic)
        title += " (classic model)";
    else
        title += s.dispersion == lines::dispersion_model::kirschning_jansen   ? " (KJ dispersion)"
                 : s.dispersion == lines::dispersion_model::hammerstad_jensen ? " (HJ dispersion)"
                                                                              : " (no dispersion)";
    plot_->title = title;
}

} // namespace mline
