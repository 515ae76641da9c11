/*
 * Reads a stackup file in TOML and makes its cross-section, with parameters that may be set to
 * other values afterwards. parse_stackup parses the text, reads, orders and checks the parameters,
 * and walks the tables once, so a file that makes no cross-section at its own values gives no
 * model. cross_section_at works the parameters out anew for the settings given and walks the same
 * tables with a reader that evaluates expressions at those values. The document and the compiled
 * expressions stay in stackup_model::data between walks. Faults are thrown as failure and returned
 * as parse_error.
 */
#include "formats/stackup_file.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <toml++/toml.h>

#include "formats/expression.hpp"

#include "engine/inputs/materials_file.hpp"
#include "engine/inputs/metals.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/suggest.hpp"
#include "engine/inputs/toml_text.hpp"

namespace mline {

namespace {

struct failure {
    parse_error error;
};

// An expression as a message quotes it: whole, or its beginning when it is long.
std::string quoted_text(const std::string& text) {
    // A longer text is cut to 61 characters and three dots, 64 in all.
    return "\"" + (text.size() <= 64 ? text : text.substr(0, 61) + "...") + "\"";
}

// What a value of the file may be. A value outside is refused with its line: a permittivity
// of 1e308 or a width of a kilometre is a mistake, and the solver would turn it into NaN or
// into a mesh no memory holds. Sizes of a board's cross-section lie between 1 nm and 1 m.
struct value_range {
    double low, high;  // of the value, or of its magnitude when signed_value
    bool zero_allowed; // 0 is allowed even below low
    bool signed_value; // a coordinate: either sign
    const char* unit;  // of the value in the message
    const char* rule;  // what the value must be
};

constexpr value_range permittivity_range{
    1,     max_relative_permittivity,
    false, false,
    "",    "the relative permittivity must lie between 1 and 10000"};
// The upper limit is the largest double below 1, so that the inclusive comparison in checked
// refuses 1 itself.
constexpr value_range loss_tangent_range{
    0, 1 - 0x1p-53, true, false, "", "the loss tangent must be at least 0 and below 1"};
constexpr value_range size_range{1e-9,  1,   true,
                                 false, "m", "a size must be 0 or lie between 1 nm and 1 m"};
constexpr value_range positive_size_range{1e-9,  1,   false,
                                          false, "m", "a size must lie between 1 nm and 1 m"};
// The magnitude is what is compared: -0.5 m passes, -2 m does not.
constexpr value_range position_range{0,    1,   true,
                                     true, "m", "a position must lie within 1 m of the origin"};
constexpr value_range resistivity_range{1e-10,
                                        1,
                                        true,
                                        false,
                                        "ohm*m",
                                        "a resistivity must be 0 (a perfect conductor) or lie "
                                        "between 1e-10 and 1 ohm*m"};
// A low of 0 with zero_allowed false makes the interval open at 0: 0.1 and 90 pass, 0 does not.
constexpr value_range etch_angle_range{0,     90,    false,
                                       false, "deg", "an etch angle must lie in (0, 90] degrees"};

// The parameters' values at which a walk of the file makes its cross-section, and the
// expressions of its values, each compiled at its first use.
struct evaluation {
    std::span<const std::string> names;
    std::span<const scaled_value> values;
    // Owned by the model and filled by evaluated. The keys are the addresses of the document's
    // nodes, so the document must stay in place and unchanged as long as the map is used.
    std::map<const toml::node*, expression>* compiled;
};

class reader {
  public:
    // Without an evaluation a value that needs evaluating is refused. parse_stackup uses such a
    // reader for the parameters, before there are values to evaluate at.
    explicit reader(std::string_view file, const evaluation* ev = nullptr) : file_(file), ev_(ev) {}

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
            fail(k.source(), where + ": " + unknown_key_text(key, keys));
        }
    }

    // A number of the file (integer or float), finite and inside its range.
    double number(const toml::node& v, const std::string& what, const value_range& r) const {
        // A string goes the way of quantity, so that a plain number may be an expression too, as
        // er = "2*k".
        if (v.is_string()) return quantity(v, what, quantity_kind::plain, r);
        if (!(v.is_floating_point() || v.is_integer()))
            fail(v.source(), what + " must be a number");
        return checked(v, what, *v.value<double>(), r);
    }

    // The value of an expression: a length where a length is meant, a plain number (in the
    // kind's base unit: degrees, ohm*m) elsewhere.
    double evaluated(const toml::node& v, const std::string& what, const std::string& text,
                     quantity_kind kind) const {
        const std::string q = what + " " + quoted_text(text);
        if (!ev_) fail(v.source(), q + ": not a number");
        // The node's address finds the expression compiled on an earlier walk, so a sweep over
        // many settings compiles each text once. This changes the model's data even from
        // cross_section_at, which is const, so walks of one model must not run in several threads
        // at once.
        auto at = ev_->compiled->find(&v);
        if (at == ev_->compiled->end()) {
            auto e = expression::compile(text, ev_->names);
            if (auto* err = std::get_if<expression_error>(&e))
                fail(v.source(), q + ": " + err->message);
            at = ev_->compiled->emplace(&v, std::move(std::get<expression>(e))).first;
        }
        // With w = 0.1mm, "2*w" gives 2e-4 and 4e-4, which doubles and so is a length; "w + 1"
        // gives 1.0001 and 1.0002, which neither doubles nor stays.
        const scaled_value x = at->second.evaluate(ev_->values);
        if (!std::isfinite(x.at1)) return x.at1; // refused as such by checked
        const dimension d = dimension_of(x);
        const bool length = kind == quantity_kind::length;
        // A result of zero is dimension::either and passes all three tests, so "w - w" can stand
        // for a size or for a plain number.
        if (d == dimension::neither)
            fail(v.source(), q + " is neither a length nor a plain number: a number added to a "
                                 "length needs a unit");
        if (length && d == dimension::plain)
            fail(v.source(), q + " is a plain number, not a length: a length carries its unit, "
                                 "as 0.1mm");
        if (!length && d == dimension::length)
            fail(v.source(), q + " is a length, not a plain number");
        return x.at1;
    }

    double checked(const toml::node& v, const std::string& what, double x,
                   const value_range& r) const {
        if (!std::isfinite(x)) fail(v.source(), what + " must be a finite number");
        // In an unsigned range a negative value stays negative here and fails against low, which
        // is 0 or more in the ranges above.
        const double m = r.signed_value ? std::fabs(x) : x;
        // Zero is judged by zero_allowed and not by low: in size_range 0 and 1e-9 pass and 5e-10
        // is refused.
        if (!(m <= r.high && (m == 0 ? r.zero_allowed : m >= r.low)))
            fail(v.source(),
                 what + " " + shortest(x) + (*r.unit ? " " : "") + r.unit + ": " + r.rule);
        return x;
    }

    // A string with its unit ("0.2mm"), or a number in the kind's base unit. A bare number in
    // a string is refused as the command line refuses it: "0.2" is too easily meant in mm.
    double quantity(const toml::node& v, const std::string& what, quantity_kind kind,
                    const value_range& r) const {
        if (v.is_string()) {
            const std::string text = *v.value<std::string>();
            // One number with its unit is tried first, so that "0.2mm" does not need the
            // expression library. Only a text this refuses is looked at as an expression.
            const auto q = read_quantity(text, kind);
            if (auto* e = std::get_if<parse_error>(&q)) {
                // For a text that does not look like an expression, such as a number with a
                // misspelt unit, the message of read_quantity is the one to show.
                if (looks_like_expression(text))
                    return checked(v, what, evaluated(v, what, text, kind), r);
                fail(v.source(), what + ": " + e->message);
            }
            const quantity_value& got = std::get<quantity_value>(q);
            // "0" passes without a unit, being the same length in any.
            if (unit_required(kind) && !got.has_unit && got.value != 0)
                fail(v.source(), what + " \"" + text + "\" has no unit: a length needs one, as \"" +
                                     text + "mm\" (a number without quotes is in metres)");
            return checked(v, what, got.value, r);
        }
        if (v.is_floating_point() || v.is_integer()) return checked(v, what, *v.value<double>(), r);
        fail(v.source(), what + " must be a length, as \"0.2mm\" (or a number in metres)");
    }

    double length(const toml::node& v, const std::string& what, const value_range& r) const {
        return quantity(v, what, quantity_kind::length, r);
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
        // rho and rough are written only when their keys are present, so the caller's values stand
        // as the defaults. With both keys given, one would silently win over the other; hence the
        // refusal.
        if (t.contains("rho") && t.contains("metal"))
            fail(t.source(), where + ": give rho or metal, not both");
        if (auto* v = t.get("rho"))
            rho = quantity(*v, where + " rho", quantity_kind::resistivity, resistivity_range);
        if (auto* v = t.get("metal")) {
            const std::string m = text(*v, where + " metal");
            const auto found = find_metal(m);
            if (std::holds_alternative<parse_error>(found))
                fail(v->source(), where + " metal: unknown metal '" + m + "'; the metals are " +
                                      metal_names_text());
            // In this class the name metal means the method, so the type has to be written as
            // mline::metal.
            rho = std::get<const mline::metal*>(found)->rho_ohm_m;
        }
        if (auto* v = t.get("roughness")) rough = length(*v, where + " roughness", size_range);
    }

    fields::dielectric material(const toml::table& t, const std::string& where) const {
        // A key that is absent leaves the value fields::dielectric starts with. A caller for which
        // that will not do sees to er itself: read_layers demands it and read_mask puts in its
        // own.
        fields::dielectric d;
        if (auto* v = t.get("er")) d.er = number(*v, where + " er", permittivity_range);
        if (auto* v = t.get("tand")) d.tand = number(*v, where + " tand", loss_tangent_range);
        return d;
    }

  private:
    std::string_view file_;
    const evaluation* ev_;
};

struct plane_desc {
    fields::plane metal;
    std::vector<std::pair<double, double>> cutouts;
    toml::source_region where;
};

void read_layers(const reader& r, const toml::node& v, fields::cross_section& cs) {
    const toml::array* a = v.as_array();
    if (!a) r.fail(v.source(), "layer must be an array of tables, [[layer]]");
    int k = 0;
    for (const toml::node& n : *a) {
        // Tables are numbered from 1 in messages, since a layer's name is optional.
        const std::string where = "[[layer]] " + std::to_string(++k);
        const toml::table& t = r.table(n, where);
        r.only(t, where, {"name", "thickness", "er", "tand"});
        fields::layer l;
        if (auto* x = t.get("name")) l.name = r.text(*x, where + " name");
        const toml::node* th = t.get("thickness");
        if (!th) r.fail(t.source(), where + ": needs a thickness");
        l.thickness_m = r.length(*th, where + " thickness", positive_size_range);
        // material() takes a missing er without complaint, so the demand is made here.
        if (!t.contains("er")) r.fail(t.source(), where + ": needs er");
        l.material = r.material(t, where);
        cs.layers.push_back(l);
    }
}

plane_desc read_plane(const reader& r, const toml::node& v, const std::string& where) {
    const toml::table& t = r.table(v, where);
    r.only(t, where, {"thickness", "rho", "metal", "roughness", "cutouts"});
    plane_desc p;
    p.where = t.source();
    if (auto* x = t.get("thickness"))
        p.metal.thickness_m = r.length(*x, where + " thickness", size_range);
    r.metal(t, where, p.metal.rho_ohm_m, p.metal.roughness.rms_m);
    if (auto* x = t.get("cutouts")) {
        const toml::array* a = x->as_array();
        if (!a) r.fail(x->source(), where + " cutouts must be an array of [from, to] pairs");
        for (const toml::node& c : *a) {
            const toml::array* pair = c.as_array();
            if (!pair || pair->size() != 2)
                r.fail(c.source(), where + " cutouts: each is a pair [from, to]");
            const double from = r.length(*pair->get(0), where + " cutout from", position_range);
            const double to = r.length(*pair->get(1), where + " cutout to", position_range);
            // Written as a negation so that an empty cut-out, from equal to to, is refused along
            // with a reversed one.
            if (!(to > from)) r.fail(c.source(), where + " cutouts: from must lie left of to");
            p.cutouts.push_back({from, to});
        }
        // The file may list the cut-outs in any order. place_planes relies on this one when it
        // lays the pieces from left to right.
        std::sort(p.cutouts.begin(), p.cutouts.end());
        // Once sorted, comparing neighbours is enough. Cut-outs that touch are refused as well:
        // [0, 1mm] and [1mm, 2mm] would leave a piece of plane without width between them.
        for (std::size_t i = 1; i < p.cutouts.size(); ++i)
            if (p.cutouts[i].first <= p.cutouts[i - 1].second)
                r.fail(x->source(), where + " cutouts: they overlap");
    }
    return p;
}

fields::coating read_mask(const reader& r, const toml::node& v) {
    const toml::table& t = r.table(v, "[mask]");
    r.only(t, "[mask]", {"thickness", "thickness_over_conductor", "er", "tand"});
    fields::coating m;
    const toml::node* th = t.get("thickness");
    if (!th) r.fail(t.source(), "[mask]: needs a thickness");
    m.thickness_m = r.length(*th, "[mask] thickness", positive_size_range);
    if (auto* x = t.get("thickness_over_conductor"))
        m.thickness_over_conductor_m = r.length(*x, "[mask] thickness_over_conductor", size_range);
    m.material = r.material(t, "[mask]");
    // This has to follow the assignment of the material, which brings the general default for er
    // with it.
    if (!t.contains("er")) m.material.er = 3.5;
    return m;
}

fields::side_walls read_walls(const reader& r, const toml::node& v) {
    const toml::table& t = r.table(v, "[walls]");
    r.only(t, "[walls]", {"left", "right"});
    // Both are checked before the return statement takes what t.get gives without looking.
    if (!t.contains("left") || !t.contains("right"))
        r.fail(t.source(), "[walls]: needs left and right");
    return fields::side_walls{r.length(*t.get("left"), "[walls] left", position_range),
                              r.length(*t.get("right"), "[walls] right", position_range)};
}

// A conductor's name is a part of the output's keys (c_a_b_f_per_m, v_mode1_a): letters,
// digits, '_' and '-' only, so that no CSV or JSON key needs quoting or escaping.
bool is_name_character(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '-';
}

// where comes in with the conductor's number and is replaced by its name once that name is known
// to be well formed and free, so that the later messages name the conductor. It is a copy for that
// reason.
fields::conductor read_conductor(const reader& r, const toml::table& t, std::string where,
                                 const fields::cross_section& cs) {
    r.only(t, where,
           {"name", "role", "x", "width", "y", "thickness", "top_width", "etch_angle", "rho",
            "metal", "roughness"});
    fields::conductor c;
    const toml::node* name = t.get("name");
    if (!name) r.fail(t.source(), where + ": needs a name");
    c.name = r.text(*name, where + " name");
    if (c.name.empty()) r.fail(name->source(), where + ": the name is empty");
    if (!std::all_of(c.name.begin(), c.name.end(), is_name_character))
        r.fail(name->source(), where + ": a name may hold only letters, digits, '_' and '-' "
                                       "(it is a part of the output's keys)");
    // cs holds the conductors read so far, so of two with the same name the later one is refused,
    // whatever their roles.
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
    // The three reads below use what t.get gives without a test, so this check must stay before
    // them.
    for (const char* key : {"x", "width", "y"})
        if (!t.contains(key)) r.fail(t.source(), where + ": needs " + key);
    c.x_left_m = r.length(*t.get("x"), where + " x", position_range);
    c.width_m = r.length(*t.get("width"), where + " width", positive_size_range);
    c.y_bottom_m = r.length(*t.get("y"), where + " y", position_range);
    if (auto* x = t.get("thickness"))
        c.thickness_m = r.length(*x, where + " thickness", size_range);
    if (t.contains("top_width") && t.contains("etch_angle"))
        r.fail(t.source(), where + ": give top_width or etch_angle, not both");
    if (auto* x = t.get("top_width"))
        c.top_width_m = r.length(*x, where + " top_width", positive_size_range);
    if (auto* x = t.get("etch_angle")) {
        const double deg =
            r.quantity(*x, where + " etch_angle", quantity_kind::angle, etch_angle_range);
        // Each side leans in by thickness / tan(angle). A width of 0.2 mm with a thickness of
        // 0.035 mm at 45 degrees gives 0.2 - 2 * 0.035 = 0.13 mm at the top. Width and thickness
        // must have been read by now.
        c.top_width_m = c.width_m - 2 * c.thickness_m / std::tan(deg * M_PI / 180);
        // M_PI / 2 is not exactly a right angle, so the formula would take a tiny amount off; at
        // 90 degrees the top is set to exactly the width.
        if (deg == 90) c.top_width_m = c.width_m;
    }
    r.metal(t, where, c.rho_ohm_m, c.roughness.rms_m);
    return c;
}

// Two pairs of signals whose names join into one key part (a with b_c, a_b with c) would
// give the output one key twice: the later conductor of the four is refused.
void check_pair_keys(const reader& r, const fields::cross_section& cs,
                     const std::vector<toml::source_region>& name_at) {
    struct signal_entry {
        // Points into cs.conductors, which must not grow while the pairs are compared.
        const std::string* name;
        std::size_t at; // index into cs.conductors
    };
    std::vector<signal_entry> signals;
    // Ground conductors are left out, so their names may join in any way.
    for (std::size_t i = 0; i < cs.conductors.size(); ++i)
        if (cs.conductors[i].signal) signals.push_back({&cs.conductors[i].name, i});
    std::map<std::string, std::pair<std::size_t, std::size_t>> seen; // key part: the pair
    for (std::size_t j = 0; j < signals.size(); ++j)
        for (std::size_t i = 0; i <= j; ++i) {
            // For the signals a, b_c, a_b, c in this order, i = 0 and j = 1 give "a_b_c" first,
            // and i = 2 and j = 3 give it again, so c is refused. A signal is paired with itself
            // as well, since i runs up to j.
            const std::string key = signal_pair_key(*signals[i].name, *signals[j].name);
            const auto [it, added] = seen.emplace(key, std::pair{i, j});
            if (added) continue;
            const auto [a, b] = it->second;
            // j only grows, so signal j is the last in the file of the four, and its line is the
            // one named.
            r.fail(name_at[signals[j].at],
                   "[[conductor]] " + *signals[j].name + ": the names " + *signals[i].name +
                       " and " + *signals[j].name + " join into the key part '" + key + "', as " +
                       *signals[a].name + " and " + *signals[b].name +
                       " do: the output would hold a key twice; rename one");
        }
}

void read_conductors(const reader& r, const toml::node& v, fields::cross_section& cs) {
    const toml::array* a = v.as_array();
    if (!a) r.fail(v.source(), "conductor must be an array of tables, [[conductor]]");
    // Runs parallel to cs.conductors: entry i is where the name of conductor i stands. That holds
    // because each conductor adds one entry and place_planes appends its pieces only later.
    std::vector<toml::source_region> name_at;
    int k = 0;
    for (const toml::node& n : *a) {
        const std::string where = "[[conductor]] " + std::to_string(++k);
        const toml::table& t = r.table(n, where);
        cs.conductors.push_back(read_conductor(r, t, where, cs));
        // read_conductor has refused a table without a name, so the node is there.
        name_at.push_back(t.get("name")->source());
    }
    check_pair_keys(r, cs, name_at);
}

// A plane without cut-outs is held exactly by the solver's Green's function; one with
// cut-outs becomes grounded conductors, the outer ones wide enough to act as semi-infinite.
void place_planes(const std::vector<std::pair<bool, plane_desc>>& planes,
                  fields::cross_section& cs) {
    // The span starts at 0 and so takes in the origin, even when the conductors all lie to one
    // side of it. It is found before a piece of a plane is added, or the wide pieces of one plane
    // would stretch the next.
    double span_lo = 0, span_hi = 0;
    for (const fields::conductor& c : cs.conductors) {
        span_lo = std::min(span_lo, c.x_left_m);
        span_hi = std::max(span_hi, c.x_left_m + c.width_m);
    }
    // The last term keeps the reach above zero for a file without conductors and layers.
    // Conductors from 0 to 0.2 mm on a stack 1 mm high give 100 * 1 mm = 100 mm.
    const double reach = 100 * std::max({span_hi - span_lo, cs.stack_height_m(), 1e-6});
    // Named members, not a structured binding: clang 14 lets no lambda capture one.
    for (auto& plane : planes) {
        const bool bottom = plane.first;
        const auto& p = plane.second;
        if (p.cutouts.empty()) {
            (bottom ? cs.bottom_plane : cs.top_plane) = p.metal;
            continue;
        }
        // Height 0 is the upper face of the bottom plane, which therefore reaches down by its
        // thickness; the top plane begins where the stack ends.
        const double y = bottom ? -p.metal.thickness_m : cs.stack_height_m();
        // x is the left end of the next piece. With a reach of 100 mm, conductors from 0 to 0.2 mm
        // and one cut-out from -0.5 to 0.5 mm, the pieces run from -100.5 to -0.5 and from 0.5 to
        // 100.5 mm. So n cut-outs make n + 1 pieces.
        double x = std::min(span_lo, p.cutouts.front().first) - reach;
        int part = 0;
        auto piece = [&](double from, double to) {
            fields::conductor c;
            // The spaces keep these names apart from the file's own, which read_conductor limits
            // to letters, digits, '_' and '-'.
            c.name = std::string(bottom ? "bottom" : "top") + " plane " + std::to_string(++part);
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
        // The larger of span_hi and x is taken because the last cut-out may end to the right of
        // the conductors.
        piece(x, std::max(span_hi, x) + reach);
    }
}

} // namespace

std::string signal_pair_key(std::string_view first, std::string_view second) {
    // The separator may itself occur in a name, so a key cannot be split back into its two names
    // without doubt; check_pair_keys is there because of this.
    return std::string(first) + "_" + std::string(second);
}

namespace {

// The cross-section of the file's tables, as the reader's walk gives it.
fields::cross_section make_cross_section(const reader& r, const toml::table& doc) {
    fields::cross_section cs;
    // parameters is let through here though this walk does not read it: read_parameters has done
    // so before.
    r.only(doc, "the file",
           {"description", "parameters", "layer", "below", "above", "bottom_plane", "top_plane",
            "mask", "walls", "conductor"});
    // The text is not kept; the call refuses a description that is not a string.
    if (auto* v = doc.get("description")) r.text(*v, "description");
    if (auto* v = doc.get("layer")) read_layers(r, *v, cs);
    for (const char* side : {"below", "above"}) {
        if (auto* v = doc.get(side)) {
            const toml::table& t = r.table(*v, side);
            r.only(t, side, {"er", "tand"});
            (std::string(side) == "below" ? cs.below : cs.above) = r.material(t, side);
        }
    }
    // The planes are read here but placed at the end, since their pieces depend on the conductors'
    // span and on the height of the stack.
    std::vector<std::pair<bool, plane_desc>> planes;
    for (const char* side : {"bottom_plane", "top_plane"})
        if (const toml::node* v = doc.get(side))
            planes.push_back({std::string(side) == "bottom_plane",
                              read_plane(r, *v, std::string("[") + side + "]")});
    if (auto* v = doc.get("mask")) cs.mask = read_mask(r, *v);
    if (auto* v = doc.get("walls")) cs.walls = read_walls(r, *v);
    if (auto* v = doc.get("conductor")) read_conductors(r, *v, cs);
    // After read_conductors, so that the pieces made here neither take part in its checks of names
    // nor upset the indices it works with.
    place_planes(planes, cs);
    return cs;
}

// The most parameters a file may hold.
constexpr std::size_t max_parameters = 1000;

bool is_parameter_name(const std::string& n) {
    // '-' is left out, unlike in a conductor's name, because in an expression it is the minus
    // sign.
    return !n.empty() && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z')) &&
           std::all_of(n.begin(), n.end(), [](char c) { return c != '-' && is_name_character(c); });
}

} // namespace

// What a model keeps between walks. parameters, names, nodes and exprs run parallel: index i is
// one parameter in all four, and the same index is used by expression::uses, by order and by a
// parameter_setting.
struct stackup_model::data {
    std::string file;
    // nodes and compiled hold addresses inside this table, so it must not be assigned again or
    // edited once the parameters are read.
    toml::table doc;
    std::vector<stackup_parameter> parameters;
    std::vector<std::string> names;
    std::vector<const toml::node*> nodes;         // each parameter's value in doc
    std::vector<std::optional<expression>> exprs; // empty: a TOML number
    std::vector<std::size_t> order;               // those a parameter uses before it
    // The expressions of the other tables' values; those of the parameters are in exprs.
    std::map<const toml::node*, expression> compiled;
};

namespace {

using model_data = stackup_model::data;

// The parameters' names, values and expressions in the file's order.
void read_parameters(const reader& r, model_data& d) {
    const toml::node* node = d.doc.get("parameters");
    if (!node) return;
    const toml::table& t = r.table(*node, "[parameters]");
    if (t.size() > max_parameters)
        r.fail(t.source(),
               "[parameters]: at most " + std::to_string(max_parameters) + " parameters");
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (auto&& [k, v] : t)
        entries.push_back({&k, &v});
    // toml++ holds a table sorted by key, so the order of the file is restored from the lines.
    // Later steps count on it: the lower index is the earlier parameter when a cycle is reported.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first->source().begin.line < b.first->source().begin.line;
    });
    for (const auto& entry : entries) {
        const std::string name(entry.first->str());
        if (!is_parameter_name(name))
            r.fail(entry.first->source(),
                   "[parameters] " + name +
                       ": a parameter's name begins with a letter and holds letters, digits "
                       "and '_'");
        // All names are gathered before the first text is compiled, so that a parameter may use
        // one defined further down.
        d.names.push_back(name);
        d.nodes.push_back(entry.second);
        stackup_parameter p;
        p.name = name;
        p.line = static_cast<int>(entry.first->source().begin.line);
        d.parameters.push_back(p);
    }
    // An empty [parameters] table needs no library and passes.
    if (!expressions_available() && !d.names.empty())
        r.fail(t.source(), "[parameters]: parameters need a build of mline with muparser (this "
                           "one has none)");
    for (std::size_t i = 0; i < d.names.size(); ++i) {
        const toml::node& v = *d.nodes[i];
        const std::string where = "[parameters] " + d.names[i];
        if (v.is_floating_point() || v.is_integer()) {
            d.parameters[i].text = shortest(*v.value<double>());
            // An empty entry keeps exprs in step with names; parameter_values then takes the
            // number from the node.
            d.exprs.emplace_back();
            continue;
        }
        if (!v.is_string())
            r.fail(v.source(), where + " must be a number or a string, as \"0.1mm\" or "
                                       "\"2*w\"");
        // A string is compiled even when it is a single number such as "0.1mm", so the expression
        // library tells its length from a plain number in the same way as for a formula.
        d.parameters[i].text = *v.value<std::string>();
        auto e = expression::compile(d.parameters[i].text, d.names);
        if (auto* err = std::get_if<expression_error>(&e))
            r.fail(v.source(),
                   where + " " + quoted_text(d.parameters[i].text) + ": " + err->message);
        d.exprs.push_back(std::move(std::get<expression>(e)));
    }
}

// The parameters in an order that has each after those it uses; a cycle is an error naming
// it, at the line of its first parameter in the file.
void order_parameters(const reader& r, model_data& d) {
    const std::size_t n = d.names.size();
    std::vector<int> state(n, 0); // 0 new, 1 on the path, 2 done
    for (std::size_t root = 0; root < n; ++root) {
        // Already placed by way of an earlier parameter that uses it.
        if (state[root]) continue;
        // Depth first without recursion: the path, and the next use of each on it.
        std::vector<std::pair<std::size_t, std::size_t>> path{{root, 0}};
        state[root] = 1;
        while (!path.empty()) {
            // at and next refer to the top entry of path. The push and the pop below end their
            // use, so at is stored in order before the pop and next is advanced before the push.
            auto& [at, next] = path.back();
            const std::vector<std::size_t> none;
            const auto& uses = d.exprs[at] ? d.exprs[at]->uses() : none;
            // All it uses are done, so it can be placed. With a = "2*b", b = "c + d" and the
            // numbers c and d, the order comes out as c, d, b, a.
            if (next == uses.size()) {
                state[at] = 2;
                d.order.push_back(at);
                path.pop_back();
                continue;
            }
            const std::size_t u = uses[next++];
            if (state[u] == 2) continue;
            if (state[u] == 1) {
                // u is on the path, and the part from u to the end is the cycle. If x uses a, a
                // uses b and b uses a, the path is x, a, b; first goes back to a and the message
                // reads "a -> b -> a", without x.
                std::size_t first = path.size() - 1;
                while (path[first].first != u)
                    --first;
                // The search may enter the cycle at any of its members, so the lowest index is
                // looked for to name the line that comes first in the file.
                std::size_t earliest = u;
                std::string cycle;
                for (std::size_t k = first; k < path.size(); ++k) {
                    cycle += d.names[path[k].first] + " -> ";
                    earliest = std::min(earliest, path[k].first);
                }
                r.fail(d.nodes[earliest]->source(),
                       "[parameters]: a cycle, " + cycle + d.names[u] +
                           ": a parameter cannot be defined from itself");
            }
            state[u] = 1;
            path.push_back({u, 0});
        }
    }
}

// The parameters' values, the set ones as given.
std::vector<scaled_value> parameter_values(const model_data& d,
                                           std::span<const parameter_setting> set) {
    std::vector<scaled_value> values(d.names.size());
    std::vector<const parameter_setting*> given(d.names.size(), nullptr);
    // An index beyond the parameters is passed over, and of two settings for one parameter the
    // last counts.
    for (const parameter_setting& s : set)
        if (s.index < given.size()) given[s.index] = &s;
    // In this order the values an expression reads are already in place. With w = "0.1mm" and s =
    // "2*w", setting w to the length 2e-4 gives w the pair 2e-4, 4e-4 and s the pair 4e-4, 8e-4. A
    // parameter that is itself set does not have its expression evaluated.
    for (std::size_t i : d.order) {
        if (given[i])
            values[i] = {given[i]->value, given[i]->length ? 2 * given[i]->value : given[i]->value};
        else if (d.exprs[i])
            values[i] = d.exprs[i]->evaluate(values);
        else
            values[i] = {*d.nodes[i]->value<double>(), *d.nodes[i]->value<double>()};
    }
    return values;
}

// The file's own values of the parameters: finite, each a length or a plain number.
void check_parameters(const reader& r, model_data& d, const std::vector<scaled_value>& values) {
    for (std::size_t i = 0; i < d.names.size(); ++i) {
        stackup_parameter& p = d.parameters[i];
        const std::string where = "[parameters] " + p.name + " " + quoted_text(p.text);
        // The doubled value is tested as well, since a length above half the largest double
        // becomes infinite there. The test stands before dimension_of, so that it compares finite
        // numbers.
        if (!std::isfinite(values[i].at1) || !std::isfinite(values[i].at2))
            r.fail(d.nodes[i]->source(), where + " must be a finite number");
        // The value and kind recorded are those of the file itself; settings given later do not
        // change them.
        p.value = values[i].at1;
        p.kind = dimension_of(values[i]);
        if (p.kind == dimension::neither)
            r.fail(d.nodes[i]->source(), where +
                                             " is neither a length nor a plain number: a number "
                                             "added to a length needs a unit");
    }
}

} // namespace

const std::vector<stackup_parameter>& stackup_model::parameters() const {
    return d_->parameters;
}

std::vector<std::string> stackup_model::parameter_names() const {
    return d_->names;
}

std::optional<std::size_t> stackup_model::find_parameter(std::string_view name) const {
    for (std::size_t i = 0; i < d_->names.size(); ++i)
        if (d_->names[i] == name) return i;
    return std::nullopt;
}

std::vector<double>
stackup_model::parameter_values_at(std::span<const parameter_setting> set) const {
    // The second scale serves to tell lengths from plain numbers and is left out of the result.
    std::vector<double> out;
    for (const scaled_value& v : parameter_values(*d_, set))
        out.push_back(v.at1);
    return out;
}

std::variant<fields::cross_section, parse_error>
stackup_model::cross_section_at(std::span<const parameter_setting> set) const {
    const std::vector<scaled_value> values = parameter_values(*d_, set);
    // ev and the reader only refer to values and to the model's data, so all of them must live
    // until the walk is over.
    const evaluation ev{d_->names, values, &d_->compiled};
    const reader r(d_->file, &ev);
    try {
        // The settings are not checked on their own: a value out of range is refused where the
        // walk uses it, with the line of the table's entry.
        return make_cross_section(r, d_->doc);
    } catch (const failure& f) {
        return f.error;
    }
}

std::variant<stackup_model, parse_error> parse_stackup(std::string_view toml_text,
                                                       std::string_view file_name) {
    auto d = std::make_shared<model_data>();
    d->file = std::string(file_name);
    const auto ascii = ascii_toml_text(toml_text);
    if (auto* fault = std::get_if<toml_text_fault>(&ascii))
        return parse_error{std::string(file_name) + ":" + std::to_string(fault->line) + ": " +
                           fault->what};
    try {
        // The table is put in its final place before read_parameters takes addresses inside it.
        d->doc = toml::parse(std::get<std::string>(ascii), file_name);
    } catch (const toml::parse_error& e) {
        return parse_error{std::string(file_name) + ":" + std::to_string(e.source().begin.line) +
                           ": " + std::string(e.description())};
    }
    // No evaluation is given, as this reader sees only the [parameters] table.
    const reader r(d->file);
    try {
        read_parameters(r, *d);
        // parameter_values goes by d.order, so the parameters must be in order before their values
        // are worked out and checked.
        order_parameters(r, *d);
        check_parameters(r, *d, parameter_values(*d, {}));
    } catch (const failure& f) {
        return f.error;
    }
    stackup_model model(d);
    // A walk at the file's own values brings faults in the other tables to light now. Its
    // cross-section is dropped, but the expressions it compiled remain for the walks that follow.
    auto cs = model.cross_section_at();
    if (auto* e = std::get_if<parse_error>(&cs)) return *e;
    return model;
}

std::variant<fields::cross_section, parse_error> read_stackup(std::string_view toml_text,
                                                              std::string_view file_name) {
    auto model = parse_stackup(toml_text, file_name);
    if (auto* e = std::get_if<parse_error>(&model)) return *e;
    // This is a second walk at the same values, so it finds the expressions compiled already.
    return std::get<stackup_model>(model).cross_section_at();
}

} // namespace mline
