/*
 * Turns the word a user types for an option into a typed value. Constant arrays pair each value
 * with its name, older spellings, label and help text, and one accessor per option wraps its array
 * in a choice_table built on the first call. Matching, name lists and help are done once in the
 * choice_list base, which sees only the words and not the value type. Tables keep pointers into
 * the arrays instead of copies, so the arrays must keep static storage. Row order matters: it sets
 * the order of names in messages and help, and default indexes count by it.
 */
#include "tools/mline/cli/choices.hpp"

#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

// The first row is the default, because dispersion_choices() passes no index and the table then
// takes 0. Putting another row in front changes the default, and also what of() returns for a
// value that no row holds.
constexpr choice<lines::dispersion_model> dispersion[] = {
    {{"kirschning-jansen", "kj", "Kirschning-Jansen",
      "Kirschning and Jansen (1982) for eeff, Jansen and Kirschning (1983) for Z0", "KJ"},
     lines::dispersion_model::kirschning_jansen},
    {{"hammerstad-jensen", "hj", "Hammerstad-Jensen", "Hammerstad and Jensen (1980)", "HJ"},
     lines::dispersion_model::hammerstad_jensen},
    {{"none", "", "no", "the quasi-static values at every frequency"},
     lines::dispersion_model::none},
};

// "standard" is not "hj": the Hammerstad-Jensen name belongs to a dispersion model too.
constexpr choice<line_model> model[] = {
    {{"standard", "hj", "standard", "the published models with thickness, dispersion and loss"},
     line_model::hj},
    {{"classic", "", "classic", "the dialog's closed forms in its single precision"},
     line_model::classic},
};

constexpr choice<output_format> format[] = {
    {{"table", "", "table", "aligned columns for reading"}, output_format::table},
    {{"csv", "", "CSV", "comma-separated values with one header row"}, output_format::csv},
    {{"json", "", "JSON", "one JSON object per line"}, output_format::json},
};

// Only the name and the aliases are matched against the user's text. The label and the meaning are
// for display, so changing them does not change what is accepted.
constexpr choice<touchstone_format> touchstone[] = {
    {{"ri", "", "RI", "real and imaginary parts"}, touchstone_format::ri},
    {{"ma", "", "MA", "magnitude and angle"}, touchstone_format::ma},
    {{"db", "", "DB", "dB and angle"}, touchstone_format::db},
};

constexpr choice<touchstone_version> touchstone_version_words[] = {
    {{"1.1", "", "1.1", "one reference for every port (mixed-mode data renormalised to it)"},
     touchstone_version::v1_1},
    {{"2.0", "", "2.0", "each port's reference and the mixed-mode order"},
     touchstone_version::v2_0},
};

// The value repeats the name, so a change to one must be made in the other. No row is the default
// here; units_choices() passes an index outside the table.
constexpr choice<std::string_view> units[] = {
    {{"m", "", "m", "metres"}, "m"},         {{"mm", "", "mm", "millimetres"}, "mm"},
    {{"um", "", "um", "micrometres"}, "um"}, {{"mil", "", "mil", "thousandths of an inch"}, "mil"},
    {{"in", "", "in", "inches"}, "in"},
};

// The names are those of loss_units() and delay_units() (output/shown_quantity.hpp).
constexpr choice<std::string_view> loss_unit_words[] = {
    {{"dB/m", "", "dB/m", "decibels per metre"}, "dB/m"},
    {{"dB/cm", "", "dB/cm", "decibels per centimetre"}, "dB/cm"},
    {{"dB/mm", "", "dB/mm", "decibels per millimetre"}, "dB/mm"},
    {{"dB/in", "", "dB/in", "decibels per inch"}, "dB/in"},
};

constexpr choice<std::string_view> delay_unit_words[] = {
    {{"ns/m", "", "ns/m", "nanoseconds per metre"}, "ns/m"},
    {{"ps/mm", "", "ps/mm", "picoseconds per millimetre"}, "ps/mm"},
    {{"ps/cm", "", "ps/cm", "picoseconds per centimetre"}, "ps/cm"},
    {{"ps/in", "", "ps/in", "picoseconds per inch"}, "ps/in"},
};

// Here the aliases are longer than the names: "constant" and "djordjevic-sarkar" are accepted, but
// lists of choices show only "const" and "ds".
constexpr choice<dielectric_model> dielectric[] = {
    {{"const", "constant", "constant", "--er and --tand at every frequency"},
     dielectric_model::constant},
    {{"ds", "djordjevic-sarkar", "Djordjevic-Sarkar",
      "the wideband causal model of Djordjevic and Sarkar (2001), fitted at --f-ref"},
     dielectric_model::djordjevic_sarkar},
};

constexpr choice<lines::roughness_model> roughness[] = {
    {{"hammerstad", "", "Hammerstad", "Hammerstad and Bekkadal (1975), from --rough"},
     lines::roughness_model::hammerstad},
    {{"groiss", "", "Groiss", "Groiss et al. (1996), from --rough"},
     lines::roughness_model::groiss},
    {{"huray", "", "Huray",
      "the Huray snowball model (2010), from --huray-radius and --huray-ratio"},
     lines::roughness_model::huray},
};

constexpr choice<solver_kind> solver[] = {
    {{"closed", "", "closed-form", "the closed forms"}, solver_kind::closed},
    {{"field", "", "field", "the field solver"}, solver_kind::field},
};

// The word "hammerstad" also names a roughness model. The two do not clash, because find()
// searches only the table it is called on.
constexpr choice<lines::conductor_loss_model> conductor_loss[] = {
    {{"hammerstad", "", "Hammerstad-Bekkadal", "Hammerstad and Bekkadal"},
     lines::conductor_loss_model::hammerstad},
    {{"wheeler", "", "Wheeler", "Wheeler's incremental-inductance rule"},
     lines::conductor_loss_model::wheeler},
};

constexpr choice<zc_kind> zc[] = {
    {{"real", "", "real", "the model's Z0(f), as circuit simulators use it"}, zc_kind::real},
    {{"complex", "", "complex", "from R', L', G', C'"}, zc_kind::complex},
};

// The name, then the old spellings.
std::vector<std::string_view> spellings_of(const choice_words& c) {
    std::vector<std::string_view> out{c.name};
    std::string_view a = c.aliases;
    // Aliases must be parted by exactly one space. Two in a row would yield an empty spelling,
    // which an empty word would then match.
    while (!a.empty()) {
        const std::size_t space = a.find(' ');
        out.push_back(a.substr(0, space));
        // The last alias has no space after it, so the loop must end before remove_prefix: npos +
        // 1 wraps to 0, nothing would be removed, and the same alias would be added without end.
        if (space == std::string_view::npos) break;
        a.remove_prefix(space + 1);
    }
    return out;
}

// The caller passes text that is already in lower case; only the table's spelling is lowered here.
// That is what lets "DB/M" match the row "dB/m": both sides are compared as "db/m".
bool is_named(const choice_words& c, std::string_view lower) {
    for (std::string_view s : spellings_of(c))
        if (lower_case(s) == lower) return true;
    return false;
}

} // namespace

std::vector<std::string> choice_list::names() const {
    std::vector<std::string> out;
    for (const choice_words* c : entries_)
        out.emplace_back(c->name);
    return out;
}

// With three rows, index 1 is preceded by a comma and index 2, where i + 1 equals the size, by "
// or ". With two rows only " or " appears, and a single row gives the bare name.
std::string choice_list::names_text() const {
    std::string out;
    for (std::size_t i = 0; i < size(); ++i) {
        if (i) out += i + 1 == size() ? " or " : ", ";
        out += words(i).name;
    }
    return out;
}

std::string choice_list::help() const {
    std::string out;
    for (std::size_t i = 0; i < size(); ++i) {
        if (i) out += "; ";
        out += std::string(words(i).name) + ": " + std::string(words(i).meaning);
        // A table without a default holds an index that no i reaches, so none of its names is
        // marked.
        if (i == default_index) out += " (default)";
    }
    return out;
}

// Works in two passes: an exact match, without regard to case, returns at once, and only a miss
// pays for the search of a near name. If two rows shared a spelling, the earlier row would win.
std::variant<std::size_t, parse_error> choice_list::find(std::string_view text) const {
    const std::string lower = lower_case(text);
    for (std::size_t i = 0; i < size(); ++i)
        if (is_named(words(i), lower)) return i;
    // The nearest of the names and the old spellings, told by its name.
    std::vector<std::string> spellings;
    // Runs parallel to spellings: of[i] is the row that spellings[i] came from. For the dispersion
    // table the five spellings get the rows 0, 0, 1, 1, 2, as "none" has no alias.
    std::vector<std::size_t> of;
    for (std::size_t i = 0; i < size(); ++i)
        for (std::string_view s : spellings_of(words(i))) {
            spellings.emplace_back(s);
            of.push_back(i);
        }
    std::string hint;
    // The nearest spelling comes back as text, so its position is looked up again to reach the
    // row. A word close to "kj" is therefore answered with "kirschning-jansen". When nothing is
    // near, the hint stays empty and the message ends after the choices.
    if (const auto n = nearest_name(text, spellings))
        for (std::size_t i = 0; i < spellings.size(); ++i)
            if (spellings[i] == *n) {
                hint = " (did you mean " + std::string(words(of[i]).name) + "?)";
                break;
            }
    // The text is quoted as typed, not in lower case. For the table of --zc, the word foo gives
    // "--zc foo: unknown Zc; choose real or complex", then the hint if there is one.
    return parse_error{std::string(option) + " " + std::string(text) + ": unknown " +
                       std::string(what) + "; choose " + names_text() + hint};
}

// The table is a function-local static, as in the accessors below: it is built on the first call,
// and each later call returns the same object. References and pointers to it therefore stay valid
// while the program runs.
const choice_table<lines::dispersion_model>& dispersion_choices() {
    static const choice_table<lines::dispersion_model> t{"--dispersion", "dispersion model",
                                                         dispersion};
    return t;
}
const choice_table<line_model>& model_choices() {
    static const choice_table<line_model> t{"--model", "model", model};
    return t;
}
const choice_table<output_format>& format_choices() {
    static const choice_table<output_format> t{"--format", "format", format};
    return t;
}
const choice_table<touchstone_format>& touchstone_choices() {
    static const choice_table<touchstone_format> t{"--touchstone", "Touchstone number format",
                                                   touchstone};
    return t;
}
// The index passed is the largest std::size_t, which no row can have. Code that uses default_index
// must allow for this, since indexing the table with it would read past the rows.
const choice_table<touchstone_version>& touchstone_version_choices() {
    // No default: mixed-mode data is 2.0 unless 1.1 is asked for, the rest 1.1.
    static const choice_table<touchstone_version> t{"--touchstone-version", "Touchstone version",
                                                    touchstone_version_words,
                                                    static_cast<std::size_t>(-1)};
    return t;
}
const choice_table<std::string_view>& units_choices() {
    static const choice_table<std::string_view> t{"--units", "length unit", units,
                                                  static_cast<std::size_t>(-1)};
    return t;
}
const choice_table<std::string_view>& loss_unit_choices() {
    // No default: dB/m, or dB/in with --units mil or in.
    static const choice_table<std::string_view> t{"--loss-unit", "loss unit", loss_unit_words,
                                                  static_cast<std::size_t>(-1)};
    return t;
}
// The choice made for an absent option depends on another option, so it cannot be a fixed row of
// this table.
const choice_table<std::string_view>& delay_unit_choices() {
    // No default: ns/m, or ps/in with --units mil or in.
    static const choice_table<std::string_view> t{"--delay-unit", "delay unit", delay_unit_words,
                                                  static_cast<std::size_t>(-1)};
    return t;
}
const choice_table<dielectric_model>& dielectric_choices() {
    static const choice_table<dielectric_model> t{"--dielectric", "dielectric model", dielectric};
    return t;
}
const choice_table<lines::roughness_model>& roughness_choices() {
    static const choice_table<lines::roughness_model> t{"--roughness", "roughness model",
                                                        roughness};
    return t;
}
const choice_table<solver_kind>& solver_choices() {
    static const choice_table<solver_kind> t{"--solver", "solver", solver};
    return t;
}
const choice_table<lines::conductor_loss_model>& conductor_loss_choices() {
    static const choice_table<lines::conductor_loss_model> t{
        "--conductor-loss", "conductor loss model", conductor_loss};
    return t;
}
const choice_table<zc_kind>& zc_choices() {
    static const choice_table<zc_kind> t{"--zc", "Zc", zc};
    return t;
}

// The first call builds the tables not yet built, as it takes the address of each one. The array
// is static because the returned span only points to it. A new accessor must be added here by
// hand, or code that walks the span will not see its option.
std::span<const choice_list* const> all_choice_lists() {
    static const choice_list* const all[] = {&dispersion_choices(),
                                             &model_choices(),
                                             &format_choices(),
                                             &touchstone_choices(),
                                             &touchstone_version_choices(),
                                             &units_choices(),
                                             &loss_unit_choices(),
                                             &delay_unit_choices(),
                                             &dielectric_choices(),
                                             &roughness_choices(),
                                             &solver_choices(),
                                             &conductor_loss_choices(),
                                             &zc_choices()};
    return all;
}

} // namespace mline
