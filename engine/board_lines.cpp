/*
 * Turns a board's layer stack into one line model per copper layer that carries signals, then
 * describes each model by name, text and input values. board_lines finds the copper layers, marks
 * the planes, and gives each remaining layer its nearest plane on either side. The layers between
 * a line and a plane become a side, which must pass check_side before take_material derives the
 * line's permittivity and loss from it. The first problem found ends the work and is returned as a
 * message in place of the lines. The remaining functions read only a finished line.
 */
#include "engine/board_lines.hpp"

#include <algorithm>
#include <complex>

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

using complex = std::complex<double>;

// The layers strictly between two, as a side of a line: its height (every layer, the copper
// of a layer passed over too), and the dielectrics in it.
struct side {
    board_length height;
    // These point into the stackup's own layers, so the stackup must outlive the side and its
    // layer list must not change meanwhile.
    std::vector<const board_layer*> dielectrics;
};

// Both ends are excluded and may come in either order, since min and max sort them. Adjacent
// layers give an empty side, which check_side then refuses.
side side_between(const board_stackup& b, std::size_t from, std::size_t to) {
    side s;
    std::vector<board_length> parts;
    for (std::size_t k = std::min(from, to) + 1; k < std::max(from, to); ++k) {
        parts.push_back(b.layers[k].thickness);
        if (b.layers[k].kind == board_layer_kind::dielectric) s.dielectrics.push_back(&b.layers[k]);
    }
    s.height = sum_lengths(parts);
    return s;
}

// The permittivity of a side's dielectrics in series (parallel plates stacked), complex with
// its loss: 1/ε = Σ (h_i/H) / ε_i, ε_i = εr_i (1 − j tanδ_i).
complex series_permittivity(const side& s) {
    double total = 0;
    complex inverse = 0;
    for (const board_layer* d : s.dielectrics) {
        total += d->thickness.m;
        // The imaginary part is negative for a lossy material; take_material relies on that sign.
        // Without loss, 0.1 mm of er 4 and 0.1 mm of er 2 give 0.2 / (0.025 + 0.05), about 2.67.
        inverse += d->thickness.m / complex(d->er, -d->er * d->tand);
    }
    return total / inverse;
}

// Compares the values exactly, so the slightest difference in er or tand counts as another
// material and leads to the averaged path.
bool same_material(const std::vector<const board_layer*>& all) {
    for (const board_layer* d : all)
        if (d->er != all.front()->er || d->tand != all.front()->tand) return false;
    return true;
}

// The line's er and tand: the dielectrics' own when they are one material, else the
// parallel-plate mean (the sides' series permittivities weighted by 1/h, as their
// capacitances add), with a note.
void take_material(const board_stackup& b, const std::vector<side>& sides, board_line& l) {
    std::vector<const board_layer*> all;
    for (const side& s : sides)
        all.insert(all.end(), s.dielectrics.begin(), s.dielectrics.end());
    if (same_material(all)) {
        l.er = all.front()->er;
        l.tand = all.front()->tand;
        return;
    }
    // Thinner sides weigh more: er 4 over 0.1 mm and er 3 over 0.2 mm have weights 10 and 5 per
    // mm, which gives (40 + 15) / 15, about 3.67. The division needs the positive heights that
    // check_side demands.
    complex weighted = 0;
    double weights = 0;
    for (const side& s : sides) {
        weighted += series_permittivity(s) / s.height.m;
        weights += 1 / s.height.m;
    }
    const complex e = weighted / weights;
    l.er = e.real();
    l.tand = -e.imag() / e.real();
    double low = all.front()->er, high = low;
    for (const board_layer* d : all) {
        low = std::min(low, d->er);
        high = std::max(high, d->er);
    }
    l.notes.push_back(b.layers[l.layer].name + ": the dielectrics around it differ (er " +
                      six_digits(low) + " to " + six_digits(high) + "); its line takes er " +
                      six_digits(l.er) + " and tand " + six_digits(l.tand) +
                      ", their mean as parallel plates");
}

std::optional<std::string> check_side(const board_stackup& b, std::size_t strip, std::size_t plane,
                                      const side& s) {
    if (s.dielectrics.empty())
        return b.layers[strip].name + " and " + b.layers[plane].name +
               ": no dielectric between the copper layers";
    // Written as a negated comparison so that a NaN height is refused along with zero and negative
    // ones.
    if (!(s.height.m > 0))
        return b.layers[strip].name + " and " + b.layers[plane].name +
               ": the layers between them have no thickness";
    return std::nullopt;
}

// The mask on the outer side of an outer copper layer: the next layer outwards, when a mask.
std::optional<board_mask> mask_of(const board_stackup& b, std::size_t layer, bool top) {
    // Going up, k is tested before it is decremented, so the unsigned index ends cleanly at layer
    // 0; going down, it is incremented first. Either way the copper layer itself is skipped.
    for (std::size_t k = layer; top ? k-- > 0 : ++k < b.layers.size();) {
        const board_layer& m = b.layers[k];
        if (m.kind == board_layer_kind::copper) break;
        if (m.kind == board_layer_kind::mask && m.thickness.m > 0)
            return board_mask{m.thickness, m.er, m.tand, m.name};
    }
    return std::nullopt;
}

std::string copper_names(const board_stackup& b) {
    std::string names;
    for (const board_layer& l : b.layers)
        if (is_copper(l)) names += (names.empty() ? "" : ", ") + l.name;
    return names;
}

} // namespace

std::variant<std::vector<board_line>, std::string>
board_lines(const board_stackup& b, const std::vector<std::string>& planes) {
    std::vector<std::size_t> copper;
    for (std::size_t k = 0; k < b.layers.size(); ++k)
        if (is_copper(b.layers[k])) copper.push_back(k);
    if (copper.size() < 2) return b.file + ": a board needs two copper layers or more";
    // With no planes named, every entry starts true, so each copper layer serves as a reference
    // for its neighbours while still becoming a line itself.
    std::vector<bool> plane(b.layers.size(), planes.empty());
    for (const std::string& name : planes) {
        const auto found =
            std::find_if(b.layers.begin(), b.layers.end(),
                         [&](const board_layer& l) { return is_copper(l) && l.name == name; });
        if (found == b.layers.end())
            return "{planes} " + name + ": no copper layer of " + b.file + " (they are " +
                   copper_names(b) + ")";
        plane[static_cast<std::size_t>(found - b.layers.begin())] = true;
    }
    std::vector<board_line> lines;
    for (std::size_t c = 0; c < copper.size(); ++c) {
        const std::size_t k = copper[c];
        // The flag alone cannot decide this: without named planes it is true for every layer, and
        // no line would be left.
        if (!planes.empty() && plane[k]) continue;
        board_line l;
        l.layer = k;
        l.t = b.layers[k].thickness;
        l.outer = c == 0 || c + 1 == copper.size();
        // Searches outwards from the line, so the first plane met is the nearest; copper that is
        // not a plane is passed over and adds to the side's height.
        for (std::size_t a = c; a-- > 0;)
            if (plane[copper[a]]) {
                l.plane_above = copper[a];
                break;
            }
        for (std::size_t a = c + 1; a < copper.size(); ++a)
            if (plane[copper[a]]) {
                l.plane_below = copper[a];
                break;
            }
        const std::string& name = b.layers[k].name;
        // An outer layer has copper on one side only, so one plane is enough; an inner layer needs
        // both.
        if (l.outer ? !l.plane_above && !l.plane_below : !l.plane_above || !l.plane_below)
            return name + ": no reference plane " +
                   (l.outer         ? std::string("inside it")
                    : l.plane_above ? std::string("below it")
                                    : std::string("above it")) +
                   " among {planes}";
        std::vector<side> sides;
        // The order matters: below comes first, so for an inner line front() gives h and back()
        // gives h_above. An outer line has a single side, whichever it is, and that becomes h.
        for (auto p : {l.plane_below, l.plane_above}) {
            if (!p) continue;
            sides.push_back(side_between(b, k, *p));
            if (auto e = check_side(b, k, *p, sides.back())) return *e;
        }
        l.h = sides.front().height;
        if (!l.outer) l.h_above = sides.back().height;
        if (l.outer) l.mask = mask_of(b, k, c == 0);
        take_material(b, sides, l);
        lines.push_back(std::move(l));
    }
    if (lines.empty()) return "{planes}: every copper layer is a plane; no line is left";
    return lines;
}

std::string line_type_name(const board_line& l, bool pair) {
    if (l.outer) return pair ? "coupled-microstrip" : "microstrip";
    return pair ? "coupled-stripline" : "stripline";
}

std::string line_description(const board_line& l) {
    if (l.outer) return l.mask ? "masked microstrip" : "microstrip";
    // Two heights that are equal but not both marked exact still count as offset.
    return l.h.exact && l.h_above.exact && l.h.m == l.h_above.m ? "stripline" : "offset stripline";
}

std::vector<std::pair<input_id, std::string>> line_inputs(const board_line& l, bool field_solver) {
    std::vector<std::pair<input_id, std::string>> in{{input_id::h, length_text(l.h)}};
    if (!l.outer) in.emplace_back(input_id::h_above, length_text(l.h_above));
    in.emplace_back(input_id::er, shortest(l.er));
    in.emplace_back(input_id::tand, shortest(l.tand));
    in.emplace_back(input_id::t, length_text(l.t));
    // The mask values are passed on only for the field solver; otherwise the inputs leave the mask
    // out, even though line_description still calls the line masked.
    if (field_solver && l.mask) {
        in.emplace_back(input_id::mask_t, length_text(l.mask->t));
        in.emplace_back(input_id::mask_er, shortest(l.mask->er));
        in.emplace_back(input_id::mask_tand, shortest(l.mask->tand));
    }
    return in;
}

} // namespace mline
