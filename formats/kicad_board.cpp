/*
 * Turns a KiCad board file's text into a board_stackup. read_kicad_board has read_sexpr keep just
 * the (kicad_pcb (setup (stackup ...))) list, then kicad_reader walks it: read goes through the
 * items, layer splits one entry into its sublayers, and sublayer fills in a part's values and
 * defaults. The finished parts are appended in the order of the file. An error met on the walk is
 * thrown as a failure and leaves read_kicad_board as a returned parse_error.
 */
#include "formats/kicad_board.hpp"

#include "engine/inputs/number_text.hpp"
#include "formats/sexpr.hpp"

namespace mline {

namespace {

struct failure {
    parse_error error;
};

class kicad_reader {
  public:
    explicit kicad_reader(std::string_view file) : file_(file) {}

    [[noreturn]] void fail(const sexpr& where, const std::string& what) const {
        throw failure{
            parse_error{std::string(file_) + ":" + std::to_string(where.line) + ": " + what}};
    }

    // The value after a list's head: (thickness 0.035) gives the atom 0.035.
    const sexpr& value(const sexpr& list, const std::string& what) const {
        // Items after the value are not looked at: (thickness 0.1 locked) gives 0.1.
        if (list.items.size() < 2 || list.items[1].list) fail(list, what + " needs a value");
        return list.items[1];
    }

    // A KiCad length: a number of millimetres.
    board_length millimetres(const sexpr& list, const std::string& what) const {
        const sexpr& v = value(list, what);
        if (v.quoted) fail(v, what + " must be a number of millimetres");
        // The unit is joined to the file's own digits, so that "0.035" is read as "0.035mm" and
        // not rounded to a double in millimetres first and scaled after.
        const auto q = read_quantity(v.text + "mm", quantity_kind::length);
        if (std::holds_alternative<parse_error>(q))
            fail(v, what + " '" + v.text + "' is not a number of millimetres");
        const quantity_value& got = std::get<quantity_value>(q);
        return board_length{got.value, got.exact};
    }

    double number(const sexpr& list, const std::string& what) const {
        const sexpr& v = value(list, what);
        const auto q = read_quantity(v.text, quantity_kind::plain);
        if (v.quoted || std::holds_alternative<parse_error>(q))
            fail(v, what + " '" + v.text + "' is not a number");
        return std::get<quantity_value>(q).value;
    }

    // The sublayer's values from items [from, to) of a layer list: thickness, material,
    // epsilon_r, loss_tangent.
    void sublayer(const sexpr& layer, std::size_t from, std::size_t to, board_layer& l,
                  board_stackup& b) const {
        const std::string at = "layer " + l.name;
        bool thickness = false, er = false, tand = false;
        for (std::size_t k = from; k < to; ++k) {
            const sexpr& item = layer.items[k];
            // Bare words, and below lists with other heads, carry nothing for the stackup and are
            // passed over.
            if (!item.list) continue;
            if (item.head() == "thickness") {
                l.thickness = millimetres(item, at + " thickness");
                thickness = true;
            } else if (item.head() == "material") {
                l.material = value(item, at + " material").text;
            } else if (item.head() == "epsilon_r") {
                l.er = number(item, at + " epsilon_r");
                er = true;
            } else if (item.head() == "loss_tangent") {
                l.tand = number(item, at + " loss_tangent");
                tand = true;
            }
        }
        if (!thickness) fail(layer, at + ": no thickness");
        // The defaults come before layer_value_fault, so that they are checked like values the
        // file gave. Copper takes none and gets no note.
        if (l.kind != board_layer_kind::copper) defaults(er, tand, l, b);
        if (auto fault = layer_value_fault(l)) fail(layer, at + ": " + *fault);
    }

    void defaults(bool er, bool tand, board_layer& l, board_stackup& b) const {
        if (er && tand) return;
        const bool mask = l.kind == board_layer_kind::mask;
        // Both texts grow in step, so that the note agrees with what was absent. A core with
        // neither value "gives no epsilon_r or loss_tangent: it takes KiCad's defaults er 4.5,
        // tand 0.02"; one with epsilon_r alone "gives no loss_tangent: it takes KiCad's default
        // tand 0.02".
        std::string missing, taken;
        if (!er) {
            l.er = mask ? kicad_mask_er : kicad_dielectric_er;
            missing = "epsilon_r";
            taken = "er " + shortest(l.er);
        }
        if (!tand) {
            l.tand = mask ? kicad_mask_tand : kicad_dielectric_tand;
            missing += std::string(missing.empty() ? "" : " or ") + "loss_tangent";
            taken += std::string(taken.empty() ? "" : ", ") + "tand " + shortest(l.tand);
        }
        b.notes.push_back(std::string(file_) + ":" + std::to_string(l.line) + ": layer " + l.name +
                          " gives no " + missing + ": it takes KiCad's default" +
                          (er || tand ? " " : "s ") + taken);
    }

    // One (layer "NAME" (type "...") ...), with its sublayers after each addsublayer.
    void layer(const sexpr& s, board_stackup& b) const {
        if (s.items.size() < 2 || s.items[1].list) fail(s, "a stackup layer needs its name");
        board_layer l;
        l.name = s.items[1].text;
        l.line = s.line;
        const sexpr* type = s.find("type");
        if (!type) fail(s, "layer " + l.name + ": no type");
        l.type = value(*type, "layer " + l.name + " type").text;
        if (l.type == "copper")
            l.kind = board_layer_kind::copper;
        else if (l.type == "Top Solder Mask" || l.type == "Bottom Solder Mask")
            l.kind = board_layer_kind::mask;
        else if (l.type == "core" || l.type == "prepreg")
            l.kind = board_layer_kind::dielectric;
        else
            return; // silk screen, solder paste: no part of the lines
        std::size_t from = 2;
        int part = 1;
        const std::string name = l.name;
        // The loop runs one step past the last item, so that the end of the list closes the last
        // part as an addsublayer closes the ones before it. With the items layer, name, type,
        // thickness, addsublayer, thickness, k = 4 closes items 2 and 3 as "name/1" and k = 6
        // closes item 5 as "name/2". Without an addsublayer there is one part, which keeps the
        // plain name.
        for (std::size_t k = 2; k <= s.items.size(); ++k) {
            const bool end = k == s.items.size();
            if (!end && (s.items[k].list || s.items[k].text != "addsublayer")) continue;
            // Each part starts from the entry's name, line, type and kind alone, so a sublayer
            // without its own epsilon_r takes the default and not the value of the part before it.
            board_layer part_layer = l;
            if (part > 1 || !end) part_layer.name = name + "/" + std::to_string(part);
            sublayer(s, from, k, part_layer, b);
            b.layers.push_back(part_layer);
            l.thickness = {};
            from = k + 1;
            ++part;
        }
    }

    board_stackup read(const std::vector<sexpr>& kept) const {
        board_stackup b;
        b.file = file_;
        const sexpr* stackup = nullptr;
        // If the file holds several stackup lists, the last one is used.
        for (const sexpr& s : kept)
            if (s.head() == "stackup") stackup = &s;
        if (!stackup)
            throw failure{parse_error{
                std::string(file_) +
                ": no (setup (stackup ...)) in the board file: KiCad writes it once the "
                "board's physical stackup is set up (Board Setup, Physical Stackup)"}};
        for (const sexpr& item : stackup->items) {
            // The first item is the list's own head word, not a list.
            if (!item.list) continue;
            if (item.head() == "layer") layer(item, b);
            if (item.head() == "copper_finish") b.finish = value(item, "copper_finish").text;
        }
        // The names are compared once the sublayers have their final ones, so a made name such as
        // "core/1" is also held against a layer the file calls that.
        for (std::size_t j = 0; j < b.layers.size(); ++j)
            for (std::size_t k = 0; k < j; ++k)
                if (b.layers[j].name == b.layers[k].name)
                    fail(*stackup, "layer " + b.layers[j].name + ": named twice in the stackup");
        return b;
    }

  private:
    std::string_view file_;
};

} // namespace

std::variant<board_stackup, parse_error> read_kicad_board(std::string_view text,
                                                          std::string_view file_name) {
    auto kept = read_sexpr(text, file_name, {{"kicad_pcb", "setup", "stackup"}});
    if (auto* e = std::get_if<parse_error>(&kept)) return *e;
    try {
        return kicad_reader(file_name).read(std::get<std::vector<sexpr>>(kept));
    } catch (const failure& f) {
        return f.error;
    }
}

} // namespace mline
