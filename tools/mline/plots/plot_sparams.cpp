/*
 * Builds two pictures from one trace: dB magnitudes against frequency, and the input reflection
 * for a Smith chart. Both index a frequency's samples by position in sparams_curves(t.pair), so
 * the samples must be stored in that order.
 */
#include "tools/mline/plots/plot_sparams.hpp"

#include <algorithm>
#include <cmath>

namespace mline {

namespace {

// Where a pair's Sdd11 stands in sparams_curves(true).
constexpr std::size_t pair_sdd11 = 4;

} // namespace

plot_data sparams_magnitude_plot(const sparams_trace& t, const std::vector<std::string>& keys) {
    const std::span<const sparams_curve> curves = sparams_curves(t.pair);
    const std::vector<std::string> chosen = keys.empty() ? default_sparams_curves(t.pair) : keys;
    plot_data p;
    p.title = t.title;
    p.x_label = "f [GHz]";
    p.x_log = t.log_f;
    std::string label;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Curves come out in table order whatever the order of the keys, and a key that matches no
        // curve is passed over silently.
        if (std::find(chosen.begin(), chosen.end(), curves[c].key) == chosen.end()) continue;
        const std::string name = "|" + std::string(curves[c].name) + "|";
        label += (label.empty() ? "" : ", ") + name;
        // The count of series so far numbers the drawn curves without gaps when others are
        // skipped.
        plot_series series{name, {}, {}, 0, static_cast<int>(p.series.size()), 0};
        for (std::size_t i = 0; i < t.f_hz.size(); ++i) {
            // A perfect match has no finite level in dB: the curve has a gap there.
            series.x.push_back(t.f_hz[i] * 1e-9);
            series.y.push_back(20 * std::log10(std::abs(t.s[i][c])));
        }
        p.series.push_back(std::move(series));
    }
    p.y_label[0] = label + " [dB]";
    return p;
}

smith_data sparams_smith_chart(const sparams_trace& t) {
    const std::size_t at = t.pair ? pair_sdd11 : 0;
    smith_data c;
    c.title = t.title;
    c.name = std::string(sparams_curves(t.pair)[at].name);
    // For a pair, a 50 ohm reference becomes 100 ohm.
    c.zref_ohm = t.pair ? 2 * t.zref_ohm : t.zref_ohm;
    c.f_hz = t.f_hz;
    for (const std::vector<std::complex<double>>& s : t.s)
        c.gamma.push_back(s[at]);
    return c;
}

} // namespace mline
