/*
 * Decides whether and how a run can be plotted, then gathers its curves.
 * check_plot_keys_and_sweeps has to pass first: the other steps rely on one or two swept options,
 * known keys and at most two units. choose_plot_inputs gives one sweep to the x axis and the
 * other, if there is one, to a family of curves. The constructor lays out axes, title and empty
 * series in a fixed order, and add finds the series for each row by that same order.
 */
#include "tools/mline/plots/plot_collector.hpp"

#include "engine/inputs/number_text.hpp"
#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/output/table_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mline {

namespace {

// Returns null for an unknown key; callers here use the result unchecked, so keys must have been
// checked before.
const quantity* find_key(std::span<const quantity* const> keys, std::string_view key) {
    for (const quantity* q : keys)
        if (q->key == key) return q;
    return nullptr;
}

// Takes name, unit and scale from the quantity of the input's column if there is one, and
// otherwise from its kind. The scale multiplies a value in base units, so a length unit of 0.001 m
// gets a scale of 1000.
shown_quantity shown_input(input_id i, const view_units& units) {
    const input_traits& s = traits_of(i);
    if (const quantity* c = find_quantity(s.column)) return shown(*c, units);
    const std::string name = s.name;
    switch (s.kind) {
    case quantity_kind::length:
        if (const length_unit* lengths = units.length)
            return {name, std::string(lengths->name), 1 / lengths->metres};
        return {name, "mm", 1e3};
    case quantity_kind::frequency:
        return {name, "GHz", 1e-9};
    default:
        return {name, base_unit_name(s.kind), 1};
    }
}

// An axis title: the names, then their unit ("-" for a pure number).
std::string axis_title(const std::vector<std::string>& names, const std::string& unit) {
    // Names w and h with the unit mm give "w, h [mm]".
    std::string t;
    for (const std::string& n : names)
        t += (t.empty() ? "" : ", ") + n;
    return t + " [" + (unit.empty() ? "-" : unit) + "]";
}

std::string value_with_unit(double v, const shown_quantity& q) {
    char buf[48];
    // With the scale 1000 and the unit mm, 0.0016 becomes "1.6 mm" after the name and equals sign.
    std::snprintf(buf, sizeof buf, "%.6g", v * q.scale);
    return q.name + " = " + buf + (q.unit.empty() ? "" : " " + q.unit);
}

// The name of an input in a title: the substrate's in its symbols.
std::string title_name(input_id i) {
    if (i == input_id::er) return "\u03b5r";
    // The no-break space keeps the symbol in one piece when the title wraps.
    if (i == input_id::tand) return "tan\u00a0\u03b4";
    return traits_of(i).name;
}

// The fixed inputs of the run: as typed, and the substrate's permittivity and loss tangent
// that a preset gave when they differ from the defaults.
std::string describe(const run_inputs& in) {
    std::string text;
    for (std::size_t k = 0; k < input_count; ++k) {
        const auto i = static_cast<input_id>(k);
        // A swept input has several values and shows up on an axis or in the legend instead.
        if (in.values[k].size() != 1) continue;
        std::string value = in.texts[k];
        const bool substrate = i == input_id::er || i == input_id::tand;
        // No text but a value other than the fallback means that it was not typed yet is not the
        // default either, so the number itself is shown.
        if (value.empty() && substrate && in.values[k][0] != traits_of(i).fallback)
            value = six_digits(in.values[k][0]);
        if (value.empty()) continue;
        if (!text.empty()) text += ", ";
        text += title_name(i) + " " + value;
    }
    return text;
}

// Keeps the order of in.order, which choose_plot_inputs uses to settle a tie.
std::vector<input_id> swept_inputs(const run_inputs& in) {
    std::vector<input_id> swept;
    for (input_id i : in.order)
        if (in.values_of(i).size() > 1) swept.push_back(i);
    return swept;
}

} // namespace

std::string plot_title(const char* what, const run_inputs& in, const run_settings& s) {
    // The model stays on one line of a wrapped title: its words are joined by no-break spaces.
    std::string title =
        std::string(what) + " of a " + std::string(s.line->title) + ": " + describe(in);
    if (!s.substrate.empty()) title += ", " + s.substrate;
    if (in.dielectric != dielectric_model::constant)
        title +=
            ", " + std::string(dielectric_choices().of(in.dielectric).label) + "\u00a0dielectric";
    if (!s.metal.empty()) title += ", " + s.metal;
    // The models chosen away from their defaults: the roughness model, microstrip's
    // conductor-loss rule and the solver.
    if (s.roughness != lines::roughness_model::hammerstad)
        title += ", " + std::string(roughness_choices().of(s.roughness).label) + "\u00a0roughness";
    if (s.options.conductor_loss != lines::conductor_loss_model::wheeler)
        title += ", " + std::string(conductor_loss_choices().of(s.options.conductor_loss).label) +
                 "\u00a0conductor\u00a0loss";
    if (s.solver == solver_kind::field) title += ", field\u00a0solver";
    // The classic model is named in place of a dispersion model, never along with one.
    if (s.model == line_model::classic)
        title += " (classic\u00a0model)";
    else
        title += " (" + std::string(dispersion_choices().of(s.options.dispersion).title_label()) +
                 "\u00a0dispersion)";
    if (s.complex_zc) title += ", complex Zc";
    return title;
}

// Needs one or two swept inputs. Sweeps of 5 and 50 values put the 50 along x and draw 5 curves;
// for equal counts the strict comparison picks the second.
plot_inputs choose_plot_inputs(const run_inputs& in) {
    const std::vector<input_id> swept = swept_inputs(in);
    if (swept.size() == 1) return {swept[0], std::nullopt};
    // The option with more values runs along x; of two alike, the one written last.
    const bool first_on_x = in.values_of(swept[0]).size() > in.values_of(swept[1]).size();
    return first_on_x ? plot_inputs{swept[0], swept[1]} : plot_inputs{swept[1], swept[0]};
}

std::optional<run_failure> check_plot_keys_and_sweeps(const run_inputs& in,
                                                      std::span<const quantity* const> keys,
                                                      const std::vector<std::string>& plot_keys) {
    const std::vector<input_id> swept = swept_inputs(in);
    // Comes before choose_plot_inputs, which reads a second sweep whenever there is not exactly
    // one.
    if (swept.empty() || swept.size() > 2) {
        std::string which = swept.empty() ? "none" : "";
        for (input_id i : swept)
            which += (which.empty() ? "" : ", ") + option_name(i);
        return run_failure{"--plot needs a run that sweeps one option (along x), or two (the "
                           "second draws a curve per value); this run sweeps " +
                               which,
                           2};
    }
    const plot_inputs chosen = choose_plot_inputs(in);
    // The limit counts the family's values, not the curves of all keys together. The family is
    // never the longer of the two sweeps.
    if (chosen.family && in.values_of(*chosen.family).size() > max_family_curves)
        return run_failure{"--plot: " + option_name(*chosen.family) + " " +
                               in.texts[static_cast<std::size_t>(*chosen.family)] + " would draw " +
                               std::to_string(in.values_of(*chosen.family).size()) +
                               " curves; a family has at most " + std::to_string(max_family_curves),
                           2};
    std::vector<std::string> units;
    for (const std::string& k : plot_keys) {
        if (auto f = check_run_key("--y", k, keys)) return f;
        // Safe to dereference only because check_run_key has just accepted the key. Keys that
        // share a unit count once, as they share an axis.
        const std::string unit = shown(*find_key(keys, k), nullptr).unit;
        if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
    }
    if (units.size() > 2)
        return run_failure{"--y: a plot has two value axes, one per unit; these keys have " +
                               std::to_string(units.size()) + " units",
                           2};
    return std::nullopt;
}

plot_collector::plot_collector(plot_data* plot, const run_inputs& in,
                               std::span<const quantity* const> keys, const run_settings& s,
                               const char* what)
    : plot_(plot) {
    // Returns before choose_plot_inputs, since a run without a plot need not sweep anything.
    if (!plot_) return;
    inputs_ = choose_plot_inputs(in);
    const shown_quantity xq = shown_input(inputs_.x, view_units_of(s));
    x_scale_ = xq.scale;
    plot_->x_label = axis_title({xq.name}, xq.unit);
    plot_->x_log = in.log_sweep[static_cast<std::size_t>(inputs_.x)];

    // The first key's unit is the left axis, another unit the right one.
    std::vector<std::string> axis_units;
    // Two slots, one per value axis: a third unit among the keys would index past the end.
    std::vector<std::string> axis_names[2];
    std::vector<int> key_axis;
    for (const std::string& k : s.plot_keys) {
        const quantity* c = find_key(keys, k);
        columns_.push_back(c);
        const shown_quantity q = shown(*c, view_units_of(s));
        y_scales_.push_back(q.scale);
        // Finds the axis that already has this unit or opens the next one: units A, B, A give the
        // axes 0, 1, 0. The iterator is taken again from insert because the vector may have moved.
        auto at_unit = std::find(axis_units.begin(), axis_units.end(), q.unit);
        if (at_unit == axis_units.end()) at_unit = axis_units.insert(axis_units.end(), q.unit);
        const int axis = static_cast<int>(at_unit - axis_units.begin());
        key_axis.push_back(axis);
        axis_names[axis].push_back(q.name);
    }
    for (std::size_t a = 0; a < axis_units.size(); ++a)
        plot_->y_label[a] = axis_title(axis_names[a], axis_units[a]);

    shown_quantity fq;
    // Without a family the loop below runs once, giving one curve per key.
    std::size_t curves = 1;
    if (inputs_.family) {
        family_values_ = in.values_of(*inputs_.family);
        fq = shown_input(*inputs_.family, view_units_of(s));
        curves = family_values_.size();
    }
    // All keys of the first family value come first, then those of the second. add computes its
    // index from this order, so the two must change together.
    for (std::size_t v = 0; v < curves; ++v) {
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            const std::string key_name = shown(*columns_[k], view_units_of(s)).name;
            plot_series series;
            // Without a family, colour tells the keys apart and the dash marks the axis. With one,
            // colour stands for the family value and the dash for the key.
            if (!inputs_.family) {
                series.name = key_name;
                series.colour = static_cast<int>(k);
                series.dash = key_axis[k];
            } else {
                const std::string value = value_with_unit(family_values_[v], fq);
                // With a single key the axis title already names it, so the legend shows only the
                // value.
                series.name = columns_.size() > 1 ? key_name + ", " + value : value;
                series.colour = static_cast<int>(v);
                series.dash = static_cast<int>(k);
            }
            series.axis = key_axis[k];
            plot_->series.push_back(std::move(series));
        }
    }

    plot_->title = plot_title(what, in, s);
}

void plot_collector::add(const row& r, const input_point& p) {
    if (!plot_) return;
    std::size_t family = 0;
    if (inputs_.family) {
        const double v = value_of(p, *inputs_.family);
        // The match is exact, so the point must carry the very number stored in the family's
        // values; any other would give an index past the last curve.
        family = static_cast<std::size_t>(
            std::find(family_values_.begin(), family_values_.end(), v) - family_values_.begin());
    }
    const double x = value_of(p, inputs_.x) * x_scale_;
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        // With 2 keys, the second family value and the first key give 1 * 2 + 0 = 2.
        plot_series& s = plot_->series[family * columns_.size() + k];
        s.x.push_back(x);
        // An unknown value still adds a point, as NAN, so x and y stay equally long.
        s.y.push_back(columns_[k]->known_in(r) ? columns_[k]->value(r) * y_scales_[k] : NAN);
    }
}

} // namespace mline
