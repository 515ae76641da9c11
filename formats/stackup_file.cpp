#include "formats/stackup_file.hpp"

#include <algorithm>
#include <cmath>
#include <toml++/toml.h>

#include "engine/inputs/metals.hpp"
#include "engine/inputs/suggest.hpp"

namespace mline {

namespace {

struct failure {
    parse_error error;
};

class reader {
  public:
    explicit reader(std::string_view file) : file_(file) {}

    [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const {
        throw failure{
            parse_error{std::string(file_) + ":" + std::to_string(where.begin.line) + ": " + what}};
    }

    // Every key of a table is one of `keys`.
    void only(const toml::table& t, const std::string& where,
              const std::vector<std::string>& keys) const {
        for (auto&& [k, v] : t) {
            const std::string key(k.str());
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            std::string list;
            for (std::size_t i = 0; i < keys.size(); ++i)
                list += (i ? i + 1 == keys.size() ? " and " : ", " : "") + keys[i];
            fail(k.source(), where + ": unknown key '" + key + "'; the keys are " + list +
                                 did_you_mean(key, keys));
        }
    }

    double number(const toml::node& v, const std::string& what) const {
        if (auto d = v.value<double>(); d && (v.is_floating_point() || v.is_integer())) return *d;
        fail(v.source(), what + " must be a number");
    }

    double quantity(const toml::node& v, const std::string& what, quantity_kind kind) const {
        if (v.is_string()) {
            const auto q = read_quantity(*v.value<std::string>(), kind);
            if (auto* e = std::get_if<parse_error>(&q)) fail(v.source(), what + ": " + e->message);
            return std::get<quantity_value>(q).value;
        }
        if (v.is_floating_point() || v.is_integer()) return *v.value<double>();
        fail(v.source(), what + " must be a length, as \"0.2mm\" (or a number in metres)");
    }

    double length(const toml::node& v, const std::string& what) const {
        return quantity(v, what, quantity_kind::length);
    }

    std::string text(const toml::node& v, const std::string& what) const {
        if (!v.is_string()) fail(v.source(), what + " must be a string");
        return *v.value<std::string>();
    }

    const toml::table& table(const toml::node& v, const std::string& what) const {
        const toml::table* t = v.as_table();
        if (!t) fail(v.source(), what + " must be a table");
        return *t;
    }

    // rho or metal, and roughness.
    void metal(const toml::table& t, const std::string& where, double& rho, double& rough) const {
        if (t.contains("rho") && t.contains("metal"))
            fail(t.source(), where + ": give rho or metal, not both");
        if (auto* v = t.get("rho")) rho = quantity(*v, where + " rho", quantity_kind::resistivity);
        if (auto* v = t.get("metal")) {
            const std::string m = text(*v, where + " metal");
            const auto found = find_metal(m);
            if (std::holds_alternative<parse_error>(found))
                fail(v->source(), where + " metal: unknown metal '" + m + "'; the metals are " +
                                      metal_names_text());
            rho = std::get<const mline::metal*>(found)->rho_ohm_m;
        }
        if (auto* v = t.get("roughness")) rough = length(*v, where + " roughness");
    }

    fields::dielectric material(const toml::table& t, const std::string& where) const {
        fields::dielectric d;
        if (auto* v = t.get("er")) d.er = number(*v, where + " er");
        if (auto* v = t.get("tand")) d.tand = number(*v, where + " tand");
        return d;
    }

  private:
    std::string_view file_;
};

struct plane_desc {
    fields::plane metal;
    std::vector<std::pair<double, double>> cutouts;
    toml::source_region where;
};

} // namespace

std::variant<fields::cross_section, parse_error> read_stackup(std::string_view toml_text,
                                                              std::string_view file_name) {
    toml::table doc;
    try {
        doc = toml::parse(toml_text, file_name);
    } catch (const toml::parse_error& e) {
        return parse_error{std::string(file_name) + ":" + std::to_string(e.source().begin.line) +
                           ": " + std::string(e.description())};
    }
    const reader r(file_name);
    try {
        fields::cross_section cs;
        r.only(doc, "the file",
               {"description", "layer", "below", "above", "bottom_plane", "top_plane", "mask",
                "walls", "conductor"});
        if (auto* v = doc.get("description")) r.text(*v, "description");
        if (auto* v = doc.get("layer")) {
            const toml::array* a = v->as_array();
            if (!a) r.fail(v->source(), "layer must be an array of tables, [[layer]]");
            int k = 0;
            for (const toml::node& n : *a) {
                const std::string where = "[[layer]] " + std::to_string(++k);
                const toml::table& t = r.table(n, where);
                r.only(t, where, {"name", "thickness", "er", "tand"});
                fields::layer l;
                if (auto* x = t.get("name")) l.name = r.text(*x, where + " name");
                const toml::node* th = t.get("thickness");
                if (!th) r.fail(t.source(), where + ": needs a thickness");
                l.thickness_m = r.length(*th, where + " thickness");
                if (!t.contains("er")) r.fail(t.source(), where + ": needs er");
                l.material = r.material(t, where);
                cs.layers.push_back(l);
            }
        }
        for (const char* side : {"below", "above"}) {
            if (auto* v = doc.get(side)) {
                const toml::table& t = r.table(*v, side);
                r.only(t, side, {"er", "tand"});
                (std::string(side) == "below" ? cs.below : cs.above) = r.material(t, side);
            }
        }
        std::vector<std::pair<bool, plane_desc>> planes;
        for (const char* side : {"bottom_plane", "top_plane"}) {
            const toml::node* v = doc.get(side);
            if (!v) continue;
            const std::string where = std::string("[") + side + "]";
            const toml::table& t = r.table(*v, where);
            r.only(t, where, {"thickness", "rho", "metal", "roughness", "cutouts"});
            plane_desc p;
            p.where = t.source();
            if (auto* x = t.get("thickness"))
                p.metal.thickness_m = r.length(*x, where + " thickness");
            r.metal(t, where, p.metal.rho_ohm_m, p.metal.roughness.rms_m);
            if (auto* x = t.get("cutouts")) {
                const toml::array* a = x->as_array();
                if (!a)
                    r.fail(x->source(), where + " cutouts must be an array of [from, to] pairs");
                for (const toml::node& c : *a) {
                    const toml::array* pair = c.as_array();
                    if (!pair || pair->size() != 2)
                        r.fail(c.source(), where + " cutouts: each is a pair [from, to]");
                    const double from = r.length(*pair->get(0), where + " cutout from");
                    const double to = r.length(*pair->get(1), where + " cutout to");
                    if (!(to > from))
                        r.fail(c.source(), where + " cutouts: from must lie left of to");
                    p.cutouts.push_back({from, to});
                }
                std::sort(p.cutouts.begin(), p.cutouts.end());
                for (std::size_t i = 1; i < p.cutouts.size(); ++i)
                    if (p.cutouts[i].first <= p.cutouts[i - 1].second)
                        r.fail(x->source(), where + " cutouts: they overlap");
            }
            planes.push_back({std::string(side) == "bottom_plane", p});
        }
        if (auto* v = doc.get("mask")) {
            const toml::table& t = r.table(*v, "[mask]");
            r.only(t, "[mask]", {"thickness", "thickness_over_conductor", "er", "tand"});
            fields::coating m;
            const toml::node* th = t.get("thickness");
            if (!th) r.fail(t.source(), "[mask]: needs a thickness");
            m.thickness_m = r.length(*th, "[mask] thickness");
            if (auto* x = t.get("thickness_over_conductor"))
                m.thickness_over_conductor_m = r.length(*x, "[mask] thickness_over_conductor");
            m.material = r.material(t, "[mask]");
            if (!t.contains("er")) m.material.er = 3.5;
            cs.mask = m;
        }
        if (auto* v = doc.get("walls")) {
            const toml::table& t = r.table(*v, "[walls]");
            r.only(t, "[walls]", {"left", "right"});
            if (!t.contains("left") || !t.contains("right"))
                r.fail(t.source(), "[walls]: needs left and right");
            cs.walls = fields::side_walls{r.length(*t.get("left"), "[walls] left"),
                                          r.length(*t.get("right"), "[walls] right")};
        }
        if (auto* v = doc.get("conductor")) {
            const toml::array* a = v->as_array();
            if (!a) r.fail(v->source(), "conductor must be an array of tables, [[conductor]]");
            int k = 0;
            for (const toml::node& n : *a) {
                std::string where = "[[conductor]] " + std::to_string(++k);
                const toml::table& t = r.table(n, where);
                r.only(t, where,
                       {"name", "role", "x", "width", "y", "thickness", "top_width", "etch_angle",
                        "rho", "metal", "roughness"});
                fields::conductor c;
                const toml::node* name = t.get("name");
                if (!name) r.fail(t.source(), where + ": needs a name");
                c.name = r.text(*name, where + " name");
                for (const fields::conductor& o : cs.conductors)
                    if (o.name == c.name)
                        r.fail(name->source(), where + ": the name '" + c.name + "' is taken");
                where = "[[conductor]] " + c.name;
                if (auto* x = t.get("role")) {
                    const std::string role = r.text(*x, where + " role");
                    if (role != "signal" && role != "ground")
                        r.fail(x->source(), where + " role must be \"signal\" or \"ground\"");
                    c.signal = role == "signal";
                }
                for (const char* key : {"x", "width", "y"})
                    if (!t.contains(key)) r.fail(t.source(), where + ": needs " + key);
                c.x_left_m = r.length(*t.get("x"), where + " x");
                c.width_m = r.length(*t.get("width"), where + " width");
                c.y_bottom_m = r.length(*t.get("y"), where + " y");
                if (auto* x = t.get("thickness"))
                    c.thickness_m = r.length(*x, where + " thickness");
                if (t.contains("top_width") && t.contains("etch_angle"))
                    r.fail(t.source(), where + ": give top_width or etch_angle, not both");
                if (auto* x = t.get("top_width"))
                    c.top_width_m = r.length(*x, where + " top_width");
                if (auto* x = t.get("etch_angle")) {
                    const double deg = r.quantity(*x, where + " etch_angle", quantity_kind::angle);
                    if (!(deg > 0 && deg <= 90))
                        r.fail(x->source(), where + " etch_angle must lie in (0, 90] degrees");
                    c.top_width_m = c.width_m - 2 * c.thickness_m / std::tan(deg * M_PI / 180);
                    if (deg == 90) c.top_width_m = c.width_m;
                }
                r.metal(t, where, c.rho_ohm_m, c.roughness.rms_m);
                cs.conductors.push_back(c);
            }
        }
        // A plane without cut-outs is held exactly by the solver's Green's function; one with
        // cut-outs becomes grounded conductors, the outer ones wide enough to act as
        // semi-infinite.
        double span_lo = 0, span_hi = 0;
        for (const fields::conductor& c : cs.conductors) {
            span_lo = std::min(span_lo, c.x_left_m);
            span_hi = std::max(span_hi, c.x_left_m + c.width_m);
        }
        const double reach = 100 * std::max({span_hi - span_lo, cs.stack_height_m(), 1e-6});
        // Named members, not a structured binding: clang 14 lets no lambda capture one.
        for (auto& plane : planes) {
            const bool bottom = plane.first;
            const auto& p = plane.second;
            if (p.cutouts.empty()) {
                (bottom ? cs.bottom_plane : cs.top_plane) = p.metal;
                continue;
            }
            const double y = bottom ? -p.metal.thickness_m : cs.stack_height_m();
            double x = std::min(span_lo, p.cutouts.front().first) - reach;
            int part = 0;
            auto piece = [&](double from, double to) {
                fields::conductor c;
                c.name =
                    std::string(bottom ? "bottom" : "top") + " plane " + std::to_string(++part);
                c.signal = false;
                c.x_left_m = from;
                c.width_m = to - from;
                c.y_bottom_m = y;
                c.thickness_m = p.metal.thickness_m;
                c.rho_ohm_m = p.metal.rho_ohm_m;
                c.roughness = p.metal.roughness;
                cs.conductors.push_back(c);
            };
            for (auto [from, to] : p.cutouts) {
                piece(x, from);
                x = to;
            }
            piece(x, std::max(span_hi, x) + reach);
        }
        return cs;
    } catch (const failure& f) {
        return f.error;
    }
}

} // namespace mline
