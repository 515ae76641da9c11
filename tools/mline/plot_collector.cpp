/*
 * Prepares a plot's labels and title when the collector is constructed, and keeps what later calls
 * of add need: the swept input, its scale and the quantity behind each curve. A null plot ends the
 * constructor at once, and add then does nothing either. The points themselves arrive row by row
 * through add.
 */
#include "tools/mline/plot_collector.hpp"

namespace mline {

namespace {

// The fixed inputs of the run, as typed.
std::string describe(const run_inputs& in) {
    std::string text;
    for (std::size_t i = 0; i < input_count; ++i) {
        // Leaves out inputs that were not typed and those with several values, which are swept.
        if (in.texts[i].empty() || in.values[i].size() > 1) continue;
        if (!text.empty()) text += ", ";
        text += spec_of(static_cast<input>(i)).option + 2;
        text += ' ';
        text += in.texts[i];
    }
    return text;
}

} // namespace

plot_collector::plot_collector(plot_data* plot, const run_inputs& in, const run_settings& s,
                               const char* what)
    : plot_(plot) {
    if (!plot_) return;
    x_input_ = static_cast<input>(in.single_swept());
    const input_spec& xs = spec_of(x_input_);
    const quantity* xq = find_quantity(xs.column);
    // An input with no quantity of its own is plotted in its base unit, so its scale is 1.
    x_scale_ = xq ? xq->table_scale : 1;
    const std::string unit = base_unit_name(xs.kind);
    plot_->x_label = xq             ? std::string(xq->heading)
                     : unit.empty() ? std::string(xs.option + 2)
                                    : std::string(xs.option + 2) + " [" + unit + "]";
    plot_->x_log = in.log_sweep[static_cast<std::size_t>(x_input_)];
    for (const std::string& k : s.plot_keys) {
        const quantity* q = find_quantity(k);
        // Grows in step with the series below, since add pairs the two by index.
        quantities_.push_back(q);
        plot_->series.push_back({std::string(q->heading), {}});
        if (!plot_->y_label.empty()) plot_->y_label += ", ";
        plot_->y_label += q->heading;
    }
    std::string title =
        std::string(what) + " of a " + std::string(s.line->title) + ": " + describe(in);
    if (!s.metal.empty()) title += ", " + s.metal;
    if (s.model == line_model::classic)
        title += " (classic model)";
    else
        title += s.options.dispersion == lines::dispersion_model::kirschning_jansen
                     ? " (KJ dispersion)"
                 : s.options.dispersion == lines::dispersion_model::hammerstad_jensen
                     ? " (HJ dispersion)"
                     : " (no dispersion)";
    plot_->title = title;
}

} // namespace mline
