/*
 * Turns a board's TOML text into a board_stackup, or into one parse_error that gives the file and
 * the line. read_board_toml is the entry: it passes the text through ascii_toml_text, parses it,
 * and has a reader walk the finish, the layers and then the net classes. A check that fails throws
 * failure, which unwinds the whole walk, so the first fault found is the one reported and no
 * half-filled stackup gets out.
 */
#include "formats/board_toml.hpp"

#include <algorithm>
#include <cmath>
#include <toml++/toml.h>

#include "engine/inputs/number_text.hpp"
#include "engine/inputs/suggest.hpp"
#include "engine/inputs/toml_text.hpp"

namespace mline {

namespace {

// Carries an error out of nested reader calls; read_board_toml catches it and returns the error
// inside. It is separate from toml::parse_error, which the TOML library throws for bad syntax.
struct failure {
    parse_error error;
};

// Used for the spelling hint alone. layer() compares the type names itself, so a new type has to
// be added in both places and in the messages that list them.
const std::vector<std::string> layer_types = {"copper", "dielectric", "core", "prepreg", "mask"};

// Keeps a view of the file name and a reference to the presets, not copies, so both must outlive
// it.
class reader {
  public:
    reader(std::string_view file, const std::vector<substrate>& presets)
        : file_(file), presets_(presets) {}

    [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const {
        throw failure{
            parse_error{std::string(file_) + ":" + std::to_string(where.begin.line) + ": " + what}};
    }

    // Refuses a key outside the list. Without this a misspelt optional key, such as "tandd", would
    // be ignored and the default taken in silence.
    void only(const toml::table& t, const std::string& where,
              const std::vector<std::string>& keys) const {
        for (auto&& [k, v] : t) {
            const std::string key(k.str());
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            fail(k.source(), where + ": " + unknown_key_text(key, keys));
        }
    }

    std::string text(const toml::node& v, const std::string& what) const {
        if (!v.is_string()) fail(v.source(), what + " must be a string");
        return *v.value<std::string>();
    }

    double number(const toml::node& v, const std::string& what) const {
        // TOML keeps integers and floats apart; taking both lets er = 4 stand beside er = 4.2.
        if (!(v.is_floating_point() || v.is_integer()))
            fail(v.source(), what + " must be a number");
        const double x = *v.value<double>();
        // TOML has inf and nan as float values, so the type check above lets them through.
        if (!std::isfinite(x)) fail(v.source(), what + " must be a finite number");
        return x;
    }

    // A string with its unit ("0.2mm", "1oz"), or a number in metres.
    board_length length(const toml::node& v, const std::string& what) const {
        board_length l;
        if (v.is_string()) {
            const std::string t = *v.value<std::string>();
            const auto q = read_quantity(t, quantity_kind::thickness);
            if (auto* e = std::get_if<parse_error>(&q)) fail(v.source(), what + ": " + e->message);
            const quantity_value& got = std::get<quantity_value>(q);
            // Zero is the same length in any unit, so "0" passes, while "0.2" is refused with the
            // hint "0.2mm".
            if (!got.has_unit && got.value != 0)
                fail(v.source(), what + " \"" + t + "\" has no unit: a length needs one, as \"" +
                                     t + "mm\" (a number without quotes is in metres)");
            l.m = got.value;
            l.exact = got.exact;
        } else if (v.is_floating_point() || v.is_integer()) {
            l.m = number(v, what);
        } else {
            fail(v.source(), what + " must be a length, as \"0.2mm\" (or a number in metres)");
        }
        // Written as a negated >= so that a NaN would be refused along with negative values.
        if (!(l.m >= 0)) fail(v.source(), what + " must not be negative");
        return l;
    }

    board_layer layer(const toml::node& n, int k) const {
        // Until the name is known, messages identify the layer by its position, counted from 1;
        // after that they use the name.
        const std::string where = "[[layer]] " + std::to_string(k);
        const toml::table* t = n.as_table();
        if (!t) fail(n.source(), where + " must be a table");
        only(*t, where, {"name", "type", "thickness", "material", "er", "tand"});
        board_layer l;
        l.line = static_cast<int>(t->source().begin.line);
        const toml::node* name = t->get("name");
        if (!name) fail(t->source(), where + ": needs a name");
        l.name = text(*name, where + " name");
        if (l.name.empty()) fail(name->source(), where + ": the name is empty");
        const std::string at = "layer " + l.name;
        const toml::node* type = t->get("type");
        if (!type)
            fail(t->source(), at + ": needs a type: copper, dielectric, core, prepreg or mask");
        l.type = text(*type, at + " type");
        if (l.type == "copper")
            l.kind = board_layer_kind::copper;
        else if (l.type == "mask")
            l.kind = board_layer_kind::mask;
        else if (l.type == "dielectric" || l.type == "core" || l.type == "prepreg")
            l.kind = board_layer_kind::dielectric;
        else
            fail(type->source(), at + " type '" + l.type +
                                     "': copper, dielectric, core, prepreg or mask" +
                                     did_you_mean(l.type, layer_types));
        const toml::node* th = t->get("thickness");
        if (!th) fail(t->source(), at + ": needs a thickness");
        l.thickness = length(*th, at + " thickness");
        // The key list above is shared by all layer types, so the keys that make no sense for
        // copper are refused here, once the type is known.
        if (l.kind == board_layer_kind::copper) {
            for (const char* key : {"material", "er", "tand"})
                if (const toml::node* v = t->get(key))
                    fail(v->source(), at + ": a copper layer has no " + key);
        } else {
            materials(*t, at, l);
        }
        // Runs last because it judges the finished layer, with values from a preset or a default
        // already filled in. Its error points at the table's line, not at one key.
        if (auto fault = layer_value_fault(l)) fail(t->source(), at + ": " + *fault);
        return l;
    }

    // A dielectric's material, er and tand: a preset's where the layer gives none; a mask's
    // default is the line tool's solder mask, er 3.5 and tand 0.
    void materials(const toml::table& t, const std::string& at, board_layer& l) const {
        // Each value is settled on its own: the layer's key wins, then the preset, then the
        // default. With a preset of er 4.2 and tand 0.02, a layer that gives only tand = 0.01 ends
        // with er 4.2 and tand 0.01. A material that matches no preset stays as a mere label if
        // the layer gives er or is a mask.
        const substrate* preset = nullptr;
        if (const toml::node* m = t.get("material")) {
            l.material = text(*m, at + " material");
            preset = find_substrate(presets_, l.material);
        }
        const bool mask = l.kind == board_layer_kind::mask;
        l.er = preset ? preset->er : mask ? 3.5 : 0;
        l.tand = preset ? preset->tand : 0;
        // The 0 set above for a dielectric without a preset is only a placeholder: either er
        // replaces it here or the layer is refused. A missing tand is no error and stays 0.
        if (const toml::node* v = t.get("er"))
            l.er = number(*v, at + " er");
        else if (!preset && !mask)
            fail(t.source(), at + ": needs er" +
                                 (l.material.empty()
                                      ? std::string(" (or a material that mline materials lists)")
                                      : " ('" + l.material + "' is no substrate preset)"));
        if (const toml::node* v = t.get("tand")) l.tand = number(*v, at + " tand");
    }

    net_class net(const toml::node& n, int k) const {
        const std::string where = "[[class]] " + std::to_string(k);
        const toml::table* t = n.as_table();
        if (!t) fail(n.source(), where + " must be a table");
        only(*t, where, {"name", "track_w", "pair_w", "pair_s"});
        net_class c;
        const toml::node* name = t->get("name");
        if (!name) fail(t->source(), where + ": needs a name");
        c.name = text(*name, where + " name");
        // Runs parallel to keys below: entry i of one belongs to entry i of the other.
        board_length* sizes[] = {&c.track_w, &c.pair_w, &c.pair_s};
        const char* keys[] = {"track_w", "pair_w", "pair_s"};
        for (int i = 0; i < 3; ++i)
            if (const toml::node* v = t->get(keys[i])) {
                *sizes[i] = length(*v, "class " + c.name + " " + keys[i]);
                // A bare number is in metres, so track_w = 5 is read as 5 m and stops here;
                // exactly 1 m passes.
                if (!(sizes[i]->m <= 1)) fail(v->source(), "class " + c.name + ": above 1 m");
            }
        // A zero counts as not given: pair_w of 0.2mm with pair_s of 0 fails, while both at 0
        // pass.
        if ((c.pair_w.m > 0) != (c.pair_s.m > 0))
            fail(t->source(), "class " + c.name + ": pair_w and pair_s go together");
        return c;
    }

    board_stackup read(const toml::table& top) const {
        only(top, "the board", {"finish", "layer", "class"});
        board_stackup b;
        b.file = file_;
        if (const toml::node* f = top.get("finish")) b.finish = text(*f, "finish");
        // [[layer]] headers make an array; a single [layer] header makes a plain table, which the
        // check below refuses.
        const toml::node* layers = top.get("layer");
        if (!layers || !layers->as_array())
            fail(top.source(), "the board needs its layers, [[layer]] tables from the top down");
        int k = 0;
        for (const toml::node& n : *layers->as_array()) {
            b.layers.push_back(layer(n, ++k));
            // Compares the new layer with those before it; the bound j + 1 leaves out the layer
            // just added, which would match itself.
            for (std::size_t j = 0; j + 1 < b.layers.size(); ++j)
                if (b.layers[j].name == b.layers.back().name)
                    fail(n.source(), "layer " + b.layers.back().name + ": named twice");
        }
        if (const toml::node* classes = top.get("class")) {
            if (!classes->as_array()) fail(classes->source(), "class must be [[class]] tables");
            k = 0;
            for (const toml::node& n : *classes->as_array())
                b.classes.push_back(net(n, ++k));
        }
        return b;
    }

  private:
    std::string_view file_;
    const std::vector<substrate>& presets_;
};

} // namespace

std::variant<board_stackup, parse_error> read_board_toml(std::string_view toml_text,
                                                         std::string_view file_name,
                                                         const std::vector<substrate>& presets) {
    toml::table top;
    // Comes before the parse, which reads the text this returns and not the caller's; a fault here
    // already has its line.
    const auto ascii = ascii_toml_text(toml_text);
    if (auto* fault = std::get_if<toml_text_fault>(&ascii))
        return parse_error{std::string(file_name) + ":" + std::to_string(fault->line) + ": " +
                           fault->what};
    try {
        top = toml::parse(std::get<std::string>(ascii), file_name);
    } catch (const toml::parse_error& e) {
        return parse_error{std::string(file_name) + ":" + std::to_string(e.source().begin.line) +
                           ": " + std::string(e.description())};
    }
    try {
        return reader(file_name, presets).read(top);
    } catch (const failure& f) {
        return f.error;
    }
}

} // namespace mline
