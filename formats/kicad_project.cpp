/*
 * Reads the net classes in a KiCad project file's JSON into board.classes. read_kicad_project
 * scans the raw text with too_deep, parses it, then goes through net_settings.classes and converts
 * the sizes with millimetres. A file without net_settings or without classes is no error and adds
 * nothing. Classes are appended one by one as they pass their checks, so when a later one is
 * refused, those before it are already in the board.
 */
#include "formats/kicad_project.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

using json = nlohmann::json;

// The line of a byte offset, for messages.
int line_at(std::string_view text, std::size_t offset) {
    // For a text that stops too early the parser's offset can lie past the end, hence the clamp.
    const std::size_t end = std::min(offset, text.size());
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}

// A size in millimetres as its exact decimal: the shortest text of the number, which is the
// decimal the file wrote when it wrote one of up to 15 digits.
std::optional<board_length> millimetres(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double mm = v.get<double>();
    if (!std::isfinite(mm) || mm < 0 || mm > 1000) return std::nullopt;
    // Going through text makes 0.2 in the file the length "0.2mm", read by the rules of a typed
    // length; 0.2 * 0.001 could end on a neighbouring double.
    const auto q = read_quantity(shortest(mm) + "mm", quantity_kind::length);
    if (std::holds_alternative<parse_error>(q)) return std::nullopt;
    const quantity_value& got = std::get<quantity_value>(q);
    return board_length{got.value, got.exact};
}

// The line where the text's arrays and objects nest deeper than a project file does, or 0:
// such text is refused before a parser builds it.
int too_deep(std::string_view text, int limit) {
    int depth = 0, line = 1;
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\n') ++line;
        if (quoted) {
            // The character after a backslash is jumped over, so that an escaped quote does not
            // end the string. c still holds the backslash, so the next test leaves quoted as it
            // is.
            if (c == '\\') ++k;
            if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            // The outermost object has depth 1, so with a limit of 100 it is the 101st open
            // bracket that is refused.
            if (++depth > limit) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

} // namespace

std::optional<parse_error> read_kicad_project(std::string_view json_text,
                                              std::string_view file_name, board_stackup& board) {
    const std::string file(file_name);
    if (const int line = too_deep(json_text, 100))
        return parse_error{file + ":" + std::to_string(line) +
                           ": arrays and objects nested deeper than 100"};
    json doc;
    try {
        doc = json::parse(json_text.begin(), json_text.end());
    } catch (const json::parse_error& e) {
        // json::parse_error derives from json::exception, so this handler has to stand before the
        // general one. The library's text up to "syntax error" gives a position of its own, which
        // the file and line here replace.
        std::string why = e.what();
        const std::size_t cut = why.find("syntax error");
        if (cut != std::string::npos) why = why.substr(cut);
        return parse_error{file + ":" + std::to_string(line_at(json_text, e.byte)) + ": " + why};
    } catch (const json::exception& e) { // a number out of range, say
        std::string why = e.what();
        // The library's messages begin with an identifier in brackets, "[json.exception...] ";
        // what follows it is kept.
        const std::size_t cut = why.find("] ");
        if (cut != std::string::npos) why = why.substr(cut + 2);
        return parse_error{file + ": " + why};
    }
    if (!doc.is_object()) return parse_error{file + ": a project file holds a JSON object"};
    const auto settings = doc.find("net_settings");
    if (settings == doc.end() || !settings->is_object()) return std::nullopt;
    const auto classes = settings->find("classes");
    if (classes == settings->end()) return std::nullopt;
    if (!classes->is_array())
        return parse_error{file + ": net_settings.classes must be an array of net classes"};
    int k = 0;
    for (const json& c : *classes) {
        ++k;
        const std::string where = file + ": net class " + std::to_string(k);
        if (!c.is_object()) return parse_error{where + " is not an object"};
        net_class n;
        const auto name = c.find("name");
        if (name == c.end() || !name->is_string()) return parse_error{where + " has no name"};
        n.name = name->get<std::string>();
        // The pointers lead into n, so the sizes must be filled in before n is appended to the
        // board.
        const std::pair<const char*, board_length*> sizes[] = {{"track_width", &n.track_w},
                                                               {"diff_pair_width", &n.pair_w},
                                                               {"diff_pair_gap", &n.pair_s}};
        for (const auto& [key, size] : sizes) {
            const auto v = c.find(key);
            // A size that is absent or null keeps the value net_class starts with.
            if (v == c.end() || v->is_null()) continue;
            const auto mm = millimetres(*v);
            if (!mm)
                return parse_error{file + ": net class " + n.name + ": " + key +
                                   " must be a number of millimetres from 0 to 1000"};
            *size = *mm;
        }
        board.classes.push_back(n);
    }
    return std::nullopt;
}

} // namespace mline
