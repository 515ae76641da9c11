/*
 * Reads substrate presets from TOML text and merges a user's file over the shipped one. The text
 * is first passed through an ASCII check, then parsed, then searched for names that compare equal,
 * and only then are its tables read one by one; the first fault ends the reading with the file and
 * line, so a file gives all of its entries or none. Both files go through the same reader, which
 * is why the merge can count on distinct names within each. The comparison by substrate_key is
 * shared by the duplicate check, the merge and the lookup, and must stay the same in all three.
 */
#include "engine/inputs/materials_file.hpp"

#include <cmath>
#include <toml++/toml.h>

#include "engine/inputs/number_text.hpp"
#include "engine/inputs/suggest.hpp"
#include "engine/inputs/toml_text.hpp"

namespace mline {

namespace {

parse_error at_line(std::string_view file, const toml::source_region& where,
                    const std::string& what) {
    return parse_error{std::string(file) + ":" + std::to_string(where.begin.line) + ": " + what};
}

// One key of an entry: its number, or why it is not one.
std::variant<double, parse_error> number_of(std::string_view file, const toml::node& v,
                                            const std::string& entry, std::string_view key) {
    // The node's own kind is tested besides the conversion: 4 and 4.0 are both accepted, a quoted
    // "4" is not.
    const auto d = v.value<double>();
    if (!d || !(v.is_floating_point() || v.is_integer()))
        return at_line(file, v.source(),
                       "[" + entry + "] " + std::string(key) + " must be a number");
    // TOML has inf and nan as floating-point values, so they get past the test above.
    if (!std::isfinite(*d))
        return at_line(file, v.source(),
                       "[" + entry + "] " + std::string(key) + " must be a finite number");
    return *d;
}

// Two names that compare equal would replace each other: the later one is refused, with the
// line of the first. The table holds its entries sorted, so the later is found by its line.
std::optional<parse_error> names_alike(const toml::table& doc, std::string_view file_name) {
    struct seen_name {
        std::string key, name;
        std::size_t line;
    };
    std::vector<seen_name> seen;
    for (auto&& [name, node] : doc) {
        const seen_name here{substrate_key(name.str()), std::string(name.str()),
                             name.source().begin.line};
        for (const seen_name& other : seen) {
            if (other.key != here.key) continue;
            const bool later = here.line >= other.line;
            const seen_name& first = later ? other : here;
            const seen_name& second = later ? here : other;
            return parse_error{std::string(file_name) + ":" + std::to_string(second.line) + ": [" +
                               second.name + "] is the name of [" + first.name + "] (line " +
                               std::to_string(first.line) +
                               "): names are compared without case, '-', '_', '.' and spaces"};
        }
        seen.push_back(here);
    }
    return std::nullopt;
}

} // namespace

std::string substrate_key(std::string_view name) {
    std::string key;
    // "RO-4350 B" and "ro4350b" both give "ro4350b". Other punctuation, such as '+', stays and
    // keeps names apart.
    for (char c : lower_case(name))
        if (c != '-' && c != '_' && c != '.' && c != ' ') key += c;
    return key;
}

std::variant<std::vector<substrate>, parse_error> read_substrates(std::string_view toml_text,
                                                                  std::string_view file_name) {
    toml::table doc;
    // The parser is given the text that this step returns, not the original. A fault here carries
    // its own line, as there is no parsed node to take one from.
    const auto ascii = ascii_toml_text(toml_text);
    if (auto* fault = std::get_if<toml_text_fault>(&ascii))
        return parse_error{std::string(file_name) + ":" + std::to_string(fault->line) + ": " +
                           fault->what};
    try {
        // The library throws its own toml::parse_error, a different type from the parse_error
        // returned here; the catch turns the one into the other, so bad syntax reaches the caller
        // as a value.
        doc = toml::parse(std::get<std::string>(ascii), file_name);
    } catch (const toml::parse_error& e) {
        return at_line(file_name, e.source(), std::string(e.description()));
    }
    std::vector<substrate> out;
    // Two tables spelled exactly alike are already a parse error in TOML; this finds those that
    // differ only in case or separators.
    if (auto e = names_alike(doc, file_name)) return *e;
    // Entries come out sorted by name, not in the order of the file.
    for (auto&& [name, node] : doc) {
        const std::string entry(name.str());
        const toml::table* t = node.as_table();
        if (!t)
            return at_line(file_name, node.source(),
                           "'" + entry + "' must be a table of a substrate ([" + entry + "])");
        substrate s;
        s.name = entry;
        s.file = file_name;
        // A new substrate starts with er 1 and tand 0, which a file may also give, so the values
        // cannot tell whether a key was present. These flags do.
        bool has_er = false, has_tand = false, has_f = false;
        for (auto&& [key_name, v] : *t) {
            const std::string_view key = key_name.str();
            if (key == "er" || key == "tand") {
                auto n = number_of(file_name, v, entry, key);
                if (auto* e = std::get_if<parse_error>(&n)) return *e;
                const double x = std::get<double>(n);
                if (key == "er") {
                    // Both ends are allowed: 1 and 10000 pass, 0.99 does not.
                    if (!(x >= 1 && x <= max_relative_permittivity))
                        return at_line(file_name, v.source(),
                                       "[" + entry + "] er must lie between 1 and " +
                                           shortest(max_relative_permittivity));
                    s.er = x;
                    has_er = true;
                } else {
                    // Zero loss is allowed, and 1 itself is refused.
                    if (!(x >= 0 && x < 1))
                        return at_line(file_name, v.source(),
                                       "[" + entry + "] tand must be at least 0 and below 1");
                    s.tand = x;
                    has_tand = true;
                }
            } else if (key == "f") {
                // TOML numbers carry no unit, so the frequency has to be a string: f = "10GHz",
                // not f = 10.
                const auto text = v.value<std::string>();
                if (!v.is_string() || !text)
                    return at_line(file_name, v.source(),
                                   "[" + entry + "] f must be a frequency in quotes, as \"10GHz\"");
                const auto f = read_quantity(*text, quantity_kind::frequency);
                if (auto* e = std::get_if<parse_error>(&f))
                    return at_line(file_name, v.source(), "[" + entry + "] f: " + e->message);
                const quantity_value& q = std::get<quantity_value>(f);
                // read_quantity can succeed without a unit, so that is checked here: "10" is
                // refused for lacking one and "0GHz" for not being above zero.
                if (!q.has_unit || !(q.value > 0))
                    return at_line(
                        file_name, v.source(),
                        "[" + entry +
                            "] f must be a frequency above zero with its unit, as \"10GHz\"");
                s.f_hz = q.value;
                s.f_text = *text;
                has_f = true;
            } else if (key == "description" || key == "source") {
                const auto text = v.value<std::string>();
                if (!v.is_string() || !text)
                    return at_line(file_name, v.source(),
                                   "[" + entry + "] " + std::string(key) + " must be a string");
                (key == "source" ? s.source : s.description) = *text;
            } else if (v.is_table()) {
                // TOML reads the heading [fr4.1] as a table 1 inside fr4, so a name with a point
                // arrives here as a key whose value is a table. The message shows the quoted form,
                // ["fr4.1"], which keeps the name whole.
                return at_line(file_name, key_name.source(),
                               "[" + entry + "." + std::string(key) + "] is read as a table in [" +
                                   entry + "]; a name with a point takes quotes: [\"" + entry +
                                   "." + std::string(key) + "\"]");
            } else {
                static const std::vector<std::string> keys = {"er", "tand", "f", "description",
                                                              "source"};
                return at_line(file_name, key_name.source(),
                               "[" + entry + "] unknown key '" + std::string(key) +
                                   "'; the keys are er, tand, f, description and source" +
                                   did_you_mean(key, keys));
            }
        }
        // Only the first missing key is named, in the order er, tand, f: an entry without tand and
        // f is told about tand.
        const char* missing = !has_er ? "er" : !has_tand ? "tand" : !has_f ? "f" : nullptr;
        if (missing)
            return at_line(file_name, node.source(),
                           "[" + entry + "] needs " + missing + " (er, tand and f are required)");
        out.push_back(std::move(s));
    }
    return out;
}

std::variant<std::vector<substrate>, parse_error>
substrates_with(const std::optional<materials_text>& user_file) {
    // The shipped text is parsed anew on each call, and a fault in it is returned like one in a
    // user's file.
    auto builtin = read_substrates(builtin_materials_toml(), "materials.toml (built in)");
    if (auto* e = std::get_if<parse_error>(&builtin)) return *e;
    std::vector<substrate> all = std::move(std::get<std::vector<substrate>>(builtin));
    if (!user_file) return all;
    auto user = read_substrates(user_file->text, user_file->path);
    if (auto* e = std::get_if<parse_error>(&user)) return *e;
    for (substrate& s : std::get<std::vector<substrate>>(user)) {
        const std::string key = substrate_key(s.name);
        bool replaced = false;
        for (substrate& b : all)
            if (substrate_key(b.name) == key) {
                // The whole entry is replaced where it stands, with nothing merged: a user's entry
                // without a description leaves none, even if the shipped one had it. Names not yet
                // in the list go to its end.
                b = s;
                replaced = true;
            }
        if (!replaced) all.push_back(std::move(s));
    }
    return all;
}

// The result points into all, so it holds only while that vector lives and is not changed; it is
// null when no name compares equal.
const substrate* find_substrate(const std::vector<substrate>& all, std::string_view name) {
    const std::string key = substrate_key(name);
    for (const substrate& s : all)
        if (substrate_key(s.name) == key) return &s;
    return nullptr;
}

} // namespace mline
