#include "tools/mline/commands/stackup_values.hpp"

#include <cmath>

#include "fields/modes.hpp"
#include "formats/stackup_file.hpp"
#include "lines/constants.hpp"

namespace mline {

// The values at one frequency, in a fixed order: per pair of signals (i <= j) the four
// matrices, then the characteristic impedance matrix, the modes, and for two signals the
// differential and common-mode impedances. The keys depend on the signals' names alone.
std::vector<keyed_value> values_at(const std::vector<std::string>& names, const fields::rlgc& m,
                                   double error_estimate, double unknowns) {
    const int n = static_cast<int>(names.size());
    std::vector<keyed_value> out;
    auto pairs = [&](const char* prefix, const Eigen::MatrixXd& x, const char* suffix,
                     const char* unit) {
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                out.push_back(
                    {std::string(prefix) + "_" + signal_pair_key(names[i], names[j]) + "_" + suffix,
                     0.5 * (x(i, j) + x(j, i)), unit});
    };
    pairs("c", m.c_f_per_m, "f_per_m", "F/m");
    pairs("l", m.l_h_per_m, "h_per_m", "H/m");
    pairs("r", m.r_ohm_per_m, "ohm_per_m", "ohm/m");
    pairs("g", m.g_s_per_m, "s_per_m", "S/m");
    const fields::eigenmodes modes = fields::eigenmodes_of(m.l_h_per_m, m.c_f_per_m);
    pairs("zc", modes.zc_ohm, "ohm", "ohm");
    const Eigen::MatrixXd yc = modes.zc_ohm.inverse();
    for (int k = 0; k < n; ++k) {
        const std::string mode = "mode" + std::to_string(k + 1);
        const Eigen::VectorXd v = modes.voltage_patterns.col(k);
        const Eigen::VectorXd i = yc * v;
        const double p = v.dot(i);
        out.push_back({"eeff_" + mode, modes.eeff(k), ""});
        out.push_back({"z_" + mode + "_ohm", v.dot(v) / p, "ohm"});
        out.push_back({"loss_conductor_" + mode + "_db_per_m",
                       lines::db_per_neper * i.dot(m.r_ohm_per_m * i) / (2 * p), "dB/m"});
        out.push_back({"loss_dielectric_" + mode + "_db_per_m",
                       lines::db_per_neper * v.dot(m.g_s_per_m * v) / (2 * p), "dB/m"});
        for (int c = 0; c < n; ++c)
            out.push_back({"v_" + mode + "_" + names[c], v(c), ""});
    }
    if (n == 2) {
        const Eigen::MatrixXd& z = modes.zc_ohm;
        out.push_back({"z_diff_ohm", z(0, 0) + z(1, 1) - z(0, 1) - z(1, 0), "ohm"});
        out.push_back({"z_common_ohm", 0.25 * (z(0, 0) + z(1, 1) + z(0, 1) + z(1, 0)), "ohm"});
    }
    out.push_back({"error_estimate", error_estimate, ""});
    out.push_back({"unknowns", unknowns, ""});
    return out;
}

// The keys of a row of these signals, their values those of a lossless line of unit L and C
// (a failed row shows none of them).
std::vector<keyed_value> keys_of(const std::vector<std::string>& names) {
    const auto n = static_cast<Eigen::Index>(names.size());
    fields::rlgc m;
    m.c_f_per_m = m.l_h_per_m = Eigen::MatrixXd::Identity(n, n);
    m.r_ohm_per_m = m.g_s_per_m = Eigen::MatrixXd::Zero(n, n);
    return values_at(names, m, 0, 0);
}

std::vector<std::string> signal_names(const fields::cross_section& cs) {
    std::vector<std::string> names;
    for (const fields::conductor& c : cs.conductors)
        if (c.signal) names.push_back(c.name);
    return names;
}

double value_of_key(const std::vector<keyed_value>& values, std::string_view key) {
    for (const keyed_value& v : values)
        if (v.key == key) return v.value;
    return NAN;
}

} // namespace mline
