// What the page's JS API needs to know of the command line to turn an inputs object into
// arguments and to name its files: each option's kind of value (for a number, the unit its
// base is written in and whether a unit is required), and the line types. Read from the
// option table and the line-type registry, so that the page knows no option of its own.
#include <emscripten/bind.h>
#include <map>
#include <string>

#include "engine/inputs/quantity.hpp"
#include "engine/line_types.hpp"
#include "tools/mline/cli/option_table.hpp"

namespace {

const char* kind_name(mline::value_kind k) {
    switch (k) {
    case mline::value_kind::number:
        return "number";
    case mline::value_kind::word:
        return "word";
    case mline::value_kind::text:
        return "text";
    case mline::value_kind::flag:
        return "flag";
    case mline::value_kind::count:
        return "count";
    }
    return "text";
}

// {"h": {"kind": "number", "unit": "m", "unit_required": true, "commands": ["analyze", ...]},
//  ...}: the options of every command, by their long names without the dashes.
std::string options_json() {
    struct option_facts {
        std::string kind, unit;
        bool unit_required = false;
        mline::command_set commands = 0;
    };
    std::map<std::string, option_facts> options;
    for (const mline::option_row& r : mline::option_table()) {
        const std::string name = mline::long_name(r);
        if (!name.starts_with("--")) continue; // a positional word
        option_facts& f = options[name.substr(2)];
        f.kind = kind_name(r.kind);
        f.commands |= r.commands;
        if (r.kind == mline::value_kind::number) {
            const mline::quantity_kind q = mline::traits_of(r.input).kind;
            f.unit = mline::base_unit_name(q);
            f.unit_required = mline::unit_required(q);
        }
    }
    std::string out = "{";
    const char* separator = "";
    for (const auto& [name, f] : options) {
        out += separator;
        separator = ",";
        out += "\"" + name + "\":{\"kind\":\"" + f.kind + "\",\"unit\":\"" + f.unit +
               "\",\"unit_required\":" + (f.unit_required ? "true" : "false") + ",\"commands\":[";
        const char* comma = "";
        for (std::size_t c = 0; c < mline::command_count; ++c) {
            if (!mline::takes(f.commands, static_cast<mline::command_id>(c))) continue;
            out += comma;
            comma = ",";
            out += "\"" + std::string(mline::command_names[c]) + "\"";
        }
        out += "]}";
    }
    return out + "}";
}

// [{"name": "microstrip", "title": "microstrip line", "pair": false, "buried": false,
//   "takes": ["er", "h", "w", "t", ...], "needs": [...]}, ...]: every line type, in the
// registry's order.
std::string line_types_json() {
    const auto names = [](mline::input_set set) {
        std::string list = "[";
        const char* comma = "";
        for (std::size_t i = 0; i < mline::input_count; ++i) {
            if (!mline::has(set, static_cast<mline::input_id>(i))) continue;
            list += comma;
            comma = ",";
            list +=
                "\"" + std::string(mline::traits_of(static_cast<mline::input_id>(i)).name) + "\"";
        }
        return list + "]";
    };
    std::string out = "[";
    const char* separator = "";
    for (const mline::line_type_entry& e : mline::line_types()) {
        out += separator;
        separator = ",";
        out += "{\"name\":\"" + std::string(e.name) + "\",\"title\":\"" + std::string(e.title) +
               "\",\"pair\":" + (e.coupled ? "true" : "false") +
               ",\"buried\":" + (e.buried ? "true" : "false") +
               ",\"field\":" + (e.field ? "true" : "false") + ",\"takes\":" + names(e.takes) +
               ",\"needs\":" + names(e.needs) + "}";
    }
    return out + "]";
}

} // namespace

EMSCRIPTEN_BINDINGS(mline_facts) {
    emscripten::function("options", &options_json);
    emscripten::function("line_types", &line_types_json);
}
