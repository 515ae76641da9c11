#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/option_table.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/inputs/number_text.hpp"
#include "fields/modes.hpp"
#include "formats/stackup_file.hpp"
#include "lines/constants.hpp"
#include "tools/mline/files/regular_file.hpp"
#include "tools/mline/plots/field_picture.hpp"

namespace mline {

namespace {

// The values at one frequency, in a fixed order: per pair of signals (i <= j) the four
// matrices, then the characteristic impedance matrix, the modes, and for two signals the
// differential and common-mode impedances.
keyed_row values_at(const fields::field_solution& s, double f_hz) {
    const std::vector<std::string>& names = s.signal_names();
    const int n = static_cast<int>(names.size());
    const fields::rlgc m = s.at(f_hz);
    std::vector<keyed_value> out{{"f_hz", f_hz, "Hz", true}};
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
    out.push_back({"error_estimate", s.error_estimate(), ""});
    out.push_back({"unknowns", static_cast<double>(s.unknowns()), ""});
    return {std::move(out), ""};
}

} // namespace

std::variant<fields::cross_section, run_failure> load_stackup(const std::string& file) {
    const auto text = read_regular_file(file);
    if (auto* e = std::get_if<file_read_error>(&text)) return run_failure{e->message, 2};
    auto cs = read_stackup(std::get<std::string>(text), file);
    if (auto* e = std::get_if<parse_error>(&cs)) return run_failure{e->message, 2};
    try {
        fields::validate(std::get<fields::cross_section>(cs));
    } catch (const fields::cross_section_error& e) {
        return run_failure{file + ": " + e.what(), 2};
    }
    return std::get<fields::cross_section>(cs);
}

std::optional<run_failure> run_stackup(const stackup_request& r, output_sink& sink,
                                       run_warnings& warn) {
    auto loaded = load_stackup(r.file);
    if (auto* f = std::get_if<run_failure>(&loaded)) return *f;
    const fields::cross_section& cs = std::get<fields::cross_section>(loaded);
    std::optional<fields::field_solution> s;
    try {
        s.emplace(cs, r.solver);
    } catch (const fields::accuracy_not_reached& e) {
        return run_failure{r.file + ": " + e.what(), 1};
    } catch (const lines::model_error& e) {
        return run_failure{r.file + ": " + in_option_words(e.what()), 2};
    }
    row_writer writer(r.format, sink);
    for (std::size_t i = 0; i < r.f_hz.size(); ++i) {
        keyed_row row = values_at(*s, r.f_hz[i]);
        if (i == 0) writer.header(row);
        if (auto key = writer.unwritable(row)) {
            row.error = "the field solver gives no finite " + *key;
            warn.row_failed("row " + std::to_string(i + 1) + " has no values: " + row.error);
        }
        writer.row(row);
    }
    if (!r.picture.empty()) return write_field_picture(r.picture, cs, *s);
    return std::nullopt;
}

} // namespace mline
