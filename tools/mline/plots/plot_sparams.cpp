#include "tools/mline/plots/plot_sparams.hpp"

#include <cmath>

namespace mline {

plot_data sparams_magnitude_plot(const sparams_trace& t) {
    plot_data p;
    p.title = t.title;
    p.x_label = "f [GHz]";
    p.x_log = t.log_f;
    const std::string r = "|" + t.reflection + "|", x = "|" + t.transmission + "|";
    p.y_label[0] = r + ", " + x + " [dB]";
    p.series = {{r, {}, {}, 0, 0, 0}, {x, {}, {}, 0, 1, 0}};
    for (std::size_t i = 0; i < t.f_hz.size(); ++i) {
        const double f_ghz = t.f_hz[i] * 1e-9;
        // A perfect match has no finite level in dB: the curve has a gap there.
        p.series[0].x.push_back(f_ghz);
        p.series[0].y.push_back(20 * std::log10(std::abs(t.s[i].s11)));
        p.series[1].x.push_back(f_ghz);
        p.series[1].y.push_back(20 * std::log10(std::abs(t.s[i].s21)));
    }
    return p;
}

smith_data sparams_smith_chart(const sparams_trace& t) {
    smith_data c;
    c.title = t.title;
    c.name = t.reflection;
    c.zref_ohm = t.zref_ohm;
    c.f_hz = t.f_hz;
    for (const lines::two_port& s : t.s)
        c.gamma.push_back(s.s11);
    return c;
}

} // namespace mline
