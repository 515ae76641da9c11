#include "tools/mline/cli/choices.hpp"

#include "engine/inputs/suggest.hpp"
#include "formats/touchstone.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

namespace {

constexpr choice dispersion[] = {
    {"kirschning-jansen", "kj", "Kirschning-Jansen",
     "Kirschning and Jansen (1982) for eeff, Jansen and Kirschning (1983) for Z0",
     static_cast<int>(lines::dispersion_model::kirschning_jansen), "KJ"},
    {"hammerstad-jensen", "hj", "Hammerstad-Jensen", "Hammerstad and Jensen (1980)",
     static_cast<int>(lines::dispersion_model::hammerstad_jensen), "HJ"},
    {"none", "", "no", "the quasi-static values at every frequency",
     static_cast<int>(lines::dispersion_model::none)},
};

// "standard" is not "hj": the Hammerstad-Jensen name belongs to a dispersion model too.
constexpr choice model[] = {
    {"standard", "hj", "standard", "the published models with thickness, dispersion and loss", 0},
    {"classic", "", "classic", "the dialog's closed forms in its single precision", 1},
};

constexpr choice format[] = {
    {"table", "", "table", "aligned columns for reading", static_cast<int>(output_format::table)},
    {"csv", "", "CSV", "comma-separated values with one header row",
     static_cast<int>(output_format::csv)},
    {"json", "", "JSON", "one JSON object per line", static_cast<int>(output_format::json)},
};

constexpr choice touchstone[] = {
    {"ri", "", "RI", "real and imaginary parts", static_cast<int>(touchstone_format::ri)},
    {"ma", "", "MA", "magnitude and angle", static_cast<int>(touchstone_format::ma)},
    {"db", "", "DB", "dB and angle", static_cast<int>(touchstone_format::db)},
};

// The values index length_units().
constexpr choice units[] = {
    {"m", "", "m", "metres", 4},        {"mm", "", "mm", "millimetres", 0},
    {"um", "", "um", "micrometres", 1}, {"mil", "", "mil", "thousandths of an inch", 2},
    {"in", "", "in", "inches", 3},
};

constexpr choice dielectric[] = {
    {"const", "constant", "constant", "--er and --tand at every frequency",
     static_cast<int>(dielectric_model::constant)},
    {"ds", "djordjevic-sarkar", "Djordjevic-Sarkar",
     "the wideband causal model of Djordjevic and Sarkar (2001), fitted at --f-ref",
     static_cast<int>(dielectric_model::djordjevic_sarkar)},
};

constexpr choice roughness[] = {
    {"hammerstad", "", "Hammerstad", "Hammerstad and Bekkadal (1975), from --rough",
     static_cast<int>(lines::roughness_model::hammerstad)},
    {"groiss", "", "Groiss", "Groiss et al. (1996), from --rough",
     static_cast<int>(lines::roughness_model::groiss)},
    {"huray", "", "Huray", "the Huray snowball model (2010), from --huray-radius and --huray-ratio",
     static_cast<int>(lines::roughness_model::huray)},
};

constexpr choice solver[] = {
    {"closed", "", "closed-form", "the closed forms", 0},
    {"field", "", "field", "the field solver", 1},
};

constexpr choice conductor_loss[] = {
    {"hammerstad", "", "Hammerstad-Bekkadal", "Hammerstad and Bekkadal",
     static_cast<int>(lines::conductor_loss_model::hammerstad)},
    {"wheeler", "", "Wheeler", "Wheeler's incremental-inductance rule",
     static_cast<int>(lines::conductor_loss_model::wheeler)},
};

constexpr choice zc[] = {
    {"real", "", "real", "the model's Z0(f), as circuit simulators use it", 0},
    {"complex", "", "complex", "from R', L', G', C'", 1},
};

// The name, then the old spellings.
std::vector<std::string_view> spellings_of(const choice& c) {
    std::vector<std::string_view> out{c.name};
    std::string_view a = c.aliases;
    while (!a.empty()) {
        const std::size_t space = a.find(' ');
        out.push_back(a.substr(0, space));
        if (space == std::string_view::npos) break;
        a.remove_prefix(space + 1);
    }
    return out;
}

bool names(const choice& c, std::string_view lower) {
    for (std::string_view s : spellings_of(c))
        if (lower_case(s) == lower) return true;
    return false;
}

} // namespace

std::vector<std::string> choice_table::names() const {
    std::vector<std::string> out;
    for (const choice& c : choices)
        out.emplace_back(c.name);
    return out;
}

std::string choice_table::names_text() const {
    std::string out;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i) out += i + 1 == choices.size() ? " or " : ", ";
        out += choices[i].name;
    }
    return out;
}

std::string choice_table::help() const {
    std::string out;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i) out += "; ";
        out += std::string(choices[i].name) + ": " + std::string(choices[i].meaning);
        if (i == default_index) out += " (default)";
    }
    return out;
}

std::variant<const choice*, parse_error> find_choice(const choice_table& t, std::string_view text) {
    const std::string lower = lower_case(text);
    for (const choice& c : t.choices)
        if (names(c, lower)) return &c;
    // The nearest of the names and the old spellings, told by its name.
    std::vector<std::string> spellings;
    std::vector<const choice*> of;
    for (const choice& c : t.choices)
        for (std::string_view s : spellings_of(c)) {
            spellings.emplace_back(s);
            of.push_back(&c);
        }
    std::string hint;
    if (const auto n = nearest_name(text, spellings))
        for (std::size_t i = 0; i < spellings.size(); ++i)
            if (spellings[i] == *n) {
                hint = " (did you mean " + std::string(of[i]->name) + "?)";
                break;
            }
    return parse_error{std::string(t.option) + " " + std::string(text) + ": unknown " +
                       std::string(t.what) + "; choose " + t.names_text() + hint};
}

const choice_table& dispersion_choices() {
    static const choice_table t{"--dispersion", "dispersion model", dispersion};
    return t;
}
const choice_table& model_choices() {
    static const choice_table t{"--model", "model", model};
    return t;
}
const choice_table& format_choices() {
    static const choice_table t{"--format", "format", format};
    return t;
}
const choice_table& touchstone_choices() {
    static const choice_table t{"--touchstone", "Touchstone number format", touchstone};
    return t;
}
const choice_table& units_choices() {
    static const choice_table t{"--units", "length unit", units, static_cast<std::size_t>(-1)};
    return t;
}
const choice_table& dielectric_choices() {
    static const choice_table t{"--dielectric", "dielectric model", dielectric};
    return t;
}
const choice_table& roughness_choices() {
    static const choice_table t{"--roughness", "roughness model", roughness};
    return t;
}

const choice_table& solver_choices() {
    static const choice_table t{"--solver", "solver", solver};
    return t;
}
const choice_table& conductor_loss_choices() {
    static const choice_table t{"--conductor-loss", "conductor loss model", conductor_loss};
    return t;
}
const choice_table& zc_choices() {
    static const choice_table t{"--zc", "Zc", zc};
    return t;
}

const choice& dispersion_choice(lines::dispersion_model d) {
    for (const choice& c : dispersion)
        if (c.value == static_cast<int>(d)) return c;
    return dispersion[0];
}

} // namespace mline
