#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/option_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/inputs/nearest_name.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/sweep.hpp"
#include "fields/modes.hpp"
#include "lines/constants.hpp"
#include "tools/mline/files/regular_file.hpp"
#include "tools/mline/plots/field_picture.hpp"

namespace mline {

namespace {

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

// --columns: the keys kept, after the set parameters and the frequency; an unknown key is
// named with the nearest.
std::variant<std::vector<bool>, run_failure> chosen_keys(const std::vector<std::string>& columns,
                                                         const std::vector<keyed_value>& keys) {
    std::vector<bool> kept(keys.size(), columns.empty());
    std::vector<std::string> names;
    for (const keyed_value& k : keys)
        names.push_back(k.key);
    for (const std::string& c : columns) {
        if (c == "all") {
            std::fill(kept.begin(), kept.end(), true);
            continue;
        }
        const auto at = std::find(names.begin(), names.end(), c);
        if (at == names.end())
            return run_failure{"--columns " + c + ": not a key of this stackup" +
                                   did_you_mean(c, names) + "; its keys are " + names.front() +
                                   " to " + names.back(),
                               2};
        kept[static_cast<std::size_t>(at - names.begin())] = true;
    }
    return kept;
}

// One combination of the set parameters: the index of each one's value.
struct point_counter {
    std::vector<std::size_t> at;
    bool next(const std::vector<parameter_sweep>& sweeps) {
        for (std::size_t k = sweeps.size(); k-- > 0;) {
            if (++at[k] < sweeps[k].values.size()) return true;
            at[k] = 0;
        }
        return false;
    }
};

struct stackup_run {
    const stackup_request& request;
    const stackup_model& model;
    const std::vector<parameter_sweep>& sweeps;
    const std::vector<bool>& kept;
    const std::vector<keyed_value>& keys;
    row_writer& writer;
    run_warnings& warn;
    std::size_t rows = 0;
    std::optional<fields::cross_section> first_cs;
    std::optional<fields::field_solution> first_solution;

    keyed_row row_of(const std::vector<keyed_value>& inputs, std::vector<keyed_value> values) {
        keyed_row row{inputs, ""};
        for (std::size_t k = 0; k < values.size(); ++k)
            if (kept[k]) row.values.push_back(std::move(values[k]));
        return row;
    }

    void write(keyed_row& row) {
        if (rows++ == 0) {
            // The header once the first point is solved: a failed solve of the file's own
            // values writes nothing.
            std::vector<keyed_value> inputs;
            for (const parameter_sweep& p : sweeps)
                inputs.push_back({parameter_key(p), 0, "", true});
            inputs.push_back({"f_hz", 0, "Hz", true});
            writer.header(row_of(inputs, keys));
        }
        if (!row.failed())
            if (auto key = writer.unwritable(row))
                row.error = "the field solver gives no finite " + *key;
        if (row.failed())
            warn.row_failed("row " + std::to_string(rows) + " has no values: " + row.error);
        writer.row(row);
    }

    // Every frequency of one combination of the set parameters. The file's own values alone
    // (no --set) fail the run as a whole where the solver fails.
    std::optional<run_failure> point(const std::vector<std::size_t>& at) {
        std::vector<parameter_setting> settings;
        std::vector<keyed_value> inputs;
        for (std::size_t k = 0; k < sweeps.size(); ++k) {
            const parameter_sweep& p = sweeps[k];
            settings.push_back({p.index, p.values[at[k]], p.length});
            inputs.push_back({parameter_key(p), p.values[at[k]], p.length ? "m" : "", true});
        }
        std::string error;
        std::optional<fields::cross_section> cs;
        std::optional<fields::field_solution> s;
        auto made = model.cross_section_at(settings);
        if (auto* e = std::get_if<parse_error>(&made)) error = e->message;
        try {
            if (error.empty()) {
                cs = std::move(std::get<fields::cross_section>(made));
                fields::validate(*cs);
                s.emplace(*cs, request.solver);
            }
        } catch (const fields::cross_section_error& e) {
            error = request.file + ": " + e.what();
        } catch (const fields::accuracy_not_reached& e) {
            error = request.file + ": " + e.what();
            if (sweeps.empty()) return run_failure{error, 1};
        } catch (const lines::model_error& e) {
            error = request.file + ": " + in_option_words(e.what());
            if (sweeps.empty()) return run_failure{error, 2};
        }
        for (double f : request.f_hz) {
            std::vector<keyed_value> row_inputs = inputs;
            row_inputs.push_back({"f_hz", f, "Hz", true});
            keyed_row row =
                s ? row_of(row_inputs, values_at(signal_names(*cs), s->at(f), s->error_estimate(),
                                                 static_cast<double>(s->unknowns())))
                  : row_of(row_inputs, keys);
            row.error = error;
            write(row);
        }
        if (s && !first_solution) {
            first_cs = std::move(cs);
            first_solution = std::move(s);
        }
        return std::nullopt;
    }
};

} // namespace

std::string parameter_key(const parameter_sweep& p) {
    return p.length ? p.name + "_m" : p.name;
}

std::variant<stackup_model, run_failure> load_stackup_model(const std::string& file) {
    const auto text = read_regular_file(file);
    if (auto* e = std::get_if<file_read_error>(&text)) return run_failure{e->message, 2};
    auto model = parse_stackup(std::get<std::string>(text), file);
    if (auto* e = std::get_if<parse_error>(&model)) return run_failure{e->message, 2};
    auto cs = std::get<stackup_model>(model).cross_section_at();
    try {
        fields::validate(std::get<fields::cross_section>(cs));
    } catch (const fields::cross_section_error& e) {
        return run_failure{file + ": " + e.what(), 2};
    }
    return std::get<stackup_model>(model);
}

std::variant<fields::cross_section, run_failure> load_stackup(const std::string& file) {
    auto model = load_stackup_model(file);
    if (auto* f = std::get_if<run_failure>(&model)) return *f;
    return std::get<fields::cross_section>(std::get<stackup_model>(model).cross_section_at());
}

std::variant<std::vector<parameter_sweep>, run_failure>
read_parameter_sweeps(const std::vector<std::string>& sets, const stackup_model& model,
                      const length_unit* bare_length) {
    std::vector<parameter_sweep> out;
    const std::vector<std::string> names = model.parameter_names();
    for (const std::string& set : sets) {
        const std::size_t eq = set.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == set.size())
            return run_failure{"--set " + set + ": give NAME=VALUE, as --set w=0.1mm", 2};
        const std::string name = set.substr(0, eq), text = set.substr(eq + 1);
        const auto index = model.find_parameter(name);
        if (!index)
            return run_failure{"--set " + name + ": not a parameter of the stackup" +
                                   did_you_mean(name, names) +
                                   (names.empty() ? "; the file has no [parameters]"
                                                  : "; its parameters are " +
                                                        [&] {
                                                            std::string l;
                                                            for (const std::string& n : names)
                                                                l += (l.empty() ? "" : ", ") + n;
                                                            return l;
                                                        }()),
                               2};
        for (const parameter_sweep& p : out)
            if (p.index == *index)
                return run_failure{"--set " + name +
                                       " is given twice; give it once (a list of "
                                       "values is a,b,c)",
                                   2};
        const dimension kind = model.parameters()[*index].kind;
        // A length where the file's parameter is one; zero in the file takes either.
        const bool length =
            kind == dimension::length ||
            (kind == dimension::either && std::any_of(text.begin(), text.end(), [](char c) {
                 return (c >= 'a' && c <= 'z' && c != 'e') || c == '\xC2';
             }));
        const std::string option = "{set " + name + "}";
        const auto values = parse_sweep(text, length ? quantity_kind::length : quantity_kind::plain,
                                        {option, bare_length});
        if (auto* e = std::get_if<parse_error>(&values))
            return run_failure{"--set " + name + ": " + e->message, 2};
        out.push_back({*index, name, std::get<sweep_values>(values).values, length});
    }
    return out;
}

std::optional<run_failure> run_stackup(const stackup_request& r, output_sink& sink,
                                       run_warnings& warn) {
    auto loaded = load_stackup_model(r.file);
    if (auto* f = std::get_if<run_failure>(&loaded)) return *f;
    const stackup_model& model = std::get<stackup_model>(loaded);
    auto swept = read_parameter_sweeps(r.sets, model, r.bare_length);
    if (auto* f = std::get_if<run_failure>(&swept)) return *f;
    const std::vector<parameter_sweep>& sweeps = std::get<std::vector<parameter_sweep>>(swept);
    std::size_t count = r.f_hz.size();
    for (const parameter_sweep& p : sweeps)
        count = count > r.max_rows / p.values.size() ? r.max_rows + 1 : count * p.values.size();
    if (r.max_rows && count > r.max_rows)
        return run_failure{"the run would make more than " + std::to_string(r.max_rows) +
                               " rows (--set and --f multiply); --max-rows allows more",
                           2};
    const std::vector<keyed_value> keys =
        keys_of(signal_names(std::get<fields::cross_section>(model.cross_section_at())));
    auto kept = chosen_keys(r.columns, keys);
    if (auto* f = std::get_if<run_failure>(&kept)) return *f;
    for (const parameter_sweep& p : sweeps)
        for (const keyed_value& k : keys)
            if (k.key == parameter_key(p))
                return run_failure{"--set " + p.name + ": its key " + k.key +
                                       " is an output key of the stackup; rename the parameter",
                                   2};
    row_writer writer(r.format, sink);
    stackup_run run{r, model, sweeps, std::get<std::vector<bool>>(kept), keys, writer, warn,
                    0, {},    {}};
    point_counter at{std::vector<std::size_t>(sweeps.size(), 0)};
    do {
        if (auto f = run.point(at.at)) return f;
        if (sink.failed()) return std::nullopt;
    } while (at.next(sweeps));
    if (!r.picture.empty() && run.first_solution)
        return write_field_picture(r.picture, *run.first_cs, *run.first_solution, r.png_dpi);
    return std::nullopt;
}

} // namespace mline
