/*
 * Holds the fixed facts about each numeric option and turns a run's lists of values into points,
 * one value per input. A linear index is split into one list position per input, the last in the
 * order stepping fastest, either from scratch for a single index or once at the start of a walk
 * that then steps like an odometer. Both routes end in the same dielectric step, which replaces
 * permittivity and loss tangent by the model's values at the point's frequency when the wideband
 * model is chosen. The index arithmetic divides by list lengths, so every list in the order must
 * hold at least one value before a point is made.
 */
#include "engine/inputs/run_inputs.hpp"

#include "lines/dielectric_models.hpp"
#include "lines/line_family.hpp"

namespace mline {

namespace {

// Rows stand in the order of input_id, since traits_of indexes by the enum's value. A new input
// needs its row at the same place: a swapped row still compiles and gives an option another's kind
// and rule, and a missing one leaves a last row with a null name. A fallback need not obey its own
// row's rule: the -1 of h-above and of cover-er are markers for taking another input's value.
constexpr input_traits input_table[input_count] = {
    {"er", quantity_kind::plain, value_rule::at_least_one, "the relative permittivity", 0, "er"},
    {"h", quantity_kind::length, value_rule::positive, "the substrate height", 0, "h_m"},
    {"h-above", quantity_kind::length, value_rule::positive, "the dielectric above the strip",
     follows_h, "h_above_m"},
    {"w", quantity_kind::length, value_rule::positive, "the strip width", 0, "w_m"},
    {"s", quantity_kind::length, value_rule::positive, "the gap between the strips", 0, "s_m"},
    {"g", quantity_kind::length, value_rule::positive, "the gap to the coplanar grounds", 0, "g_m"},
    {"ground-w", quantity_kind::length, value_rule::non_negative,
     "the width of the coplanar grounds", 0, "ground_w_m"},
    {"layer-gap", quantity_kind::length, value_rule::positive,
     "the dielectric between the two strips", 0, "layer_gap_m"},
    {"offset", quantity_kind::length, value_rule::non_negative,
     "the horizontal offset of the strips' centres", 0, "offset_m"},
    {"t", quantity_kind::thickness, value_rule::non_negative, "the strip thickness", 0, "t_m"},
    {"f", quantity_kind::frequency, value_rule::non_negative, "the frequency", 0, "f_hz"},
    {"tand", quantity_kind::plain, value_rule::non_negative, "the loss tangent", 0, "tand"},
    {"rho", quantity_kind::resistivity, value_rule::non_negative, "the resistivity", 0,
     "rho_ohm_m"},
    {"rough", quantity_kind::length, value_rule::non_negative, "the RMS surface roughness", 0,
     "roughness_m"},
    {"len", quantity_kind::length, value_rule::non_negative, "the line length", 0, "len_m"},
    {"z0", quantity_kind::impedance, value_rule::positive, "the target impedance", 0,
     "z0_target_ohm"},
    {"zdiff", quantity_kind::impedance, value_rule::positive, "the target differential impedance",
     0, "z_diff_target_ohm"},
    {"z-even", quantity_kind::impedance, value_rule::positive, "the target even-mode impedance", 0,
     "z_even_target_ohm"},
    {"z-odd", quantity_kind::impedance, value_rule::positive, "the target odd-mode impedance", 0,
     "z_odd_target_ohm"},
    {"coupling", quantity_kind::decibel, value_rule::non_zero, "the target coupling in dB", 0,
     "coupling_target_db"},
    {"zcommon", quantity_kind::impedance, value_rule::positive, "the target common-mode impedance",
     0, "z_common_target_ohm"},
    {"eeff", quantity_kind::plain, value_rule::at_least_one, "the target effective permittivity", 0,
     "eeff_target"},
    {"delay", quantity_kind::delay, value_rule::positive, "the target delay per length", 0,
     "delay_target_s_per_m"},
    {"phase", quantity_kind::angle, value_rule::non_negative, "the electrical length", 0, ""},
    {"zref", quantity_kind::impedance, value_rule::positive, "the reference impedance", 50, ""},
    {"sigma", quantity_kind::conductivity, value_rule::positive, "the conductivity", 0, ""},
    {"huray-radius", quantity_kind::length, value_rule::positive, "the nodule radius", 0, ""},
    {"huray-ratio", quantity_kind::plain, value_rule::non_negative, "the nodule surface ratio", 0,
     ""},
    {"f-ref", quantity_kind::frequency, value_rule::positive,
     "the frequency of the permittivity and loss tangent", 0, ""},
    {"ds-f-low", quantity_kind::frequency, value_rule::positive,
     "the lower corner of the Djordjevic-Sarkar band", lines::djordjevic_sarkar_default_f_low_hz,
     ""},
    {"ds-f-high", quantity_kind::frequency, value_rule::positive,
     "the upper corner of the Djordjevic-Sarkar band", lines::djordjevic_sarkar_default_f_high_hz,
     ""},
    {"mask-t", quantity_kind::length, value_rule::positive, "the solder mask thickness", 0,
     "mask_t_m"},
    {"mask-t-trace", quantity_kind::length, value_rule::positive,
     "the solder mask thickness over the strips", 0, "mask_t_trace_m"},
    {"mask-er", quantity_kind::plain, value_rule::at_least_one, "the solder mask permittivity", 3.5,
     "mask_er"},
    {"mask-tand", quantity_kind::plain, value_rule::non_negative, "the solder mask loss tangent", 0,
     "mask_tand"},
    {"cover-h", quantity_kind::length, value_rule::positive, "the cover layer's height", 0,
     "cover_h_m"},
    {"cover-er", quantity_kind::plain, value_rule::at_least_one, "the cover permittivity", -1,
     "cover_er"},
    {"cover-tand", quantity_kind::plain, value_rule::non_negative, "the cover loss tangent", -1,
     "cover_tand"},
    {"w-top", quantity_kind::length, value_rule::positive, "the strip's top width", 0, "w_top_m"},
    {"etch-angle", quantity_kind::angle, value_rule::positive, "the etch angle", 0,
     "etch_angle_deg"},
    {"enclosure", quantity_kind::length, value_rule::positive, "the distance to the enclosure", 0,
     "enclosure_m"},
};

} // namespace

// The tests are written as what must hold, so a NaN breaks the first three rules instead of
// slipping through.
const char* broken_rule(value_rule rule, double x) {
    switch (rule) {
    case value_rule::at_least_one:
        return x >= 1 ? nullptr : "must be at least 1";
    case value_rule::positive:
        return x > 0 ? nullptr : "must be greater than zero";
    case value_rule::non_negative:
        return x >= 0 ? nullptr : "must not be negative";
    case value_rule::non_zero:
        return x != 0 ? nullptr : "must not be zero";
    }
    // The switch has no default, so that a compiler can warn when a new rule lacks its case.
    return nullptr;
}

// There is no bounds check: input_id::count is not an input and would read past the table.
const input_traits& traits_of(input_id i) {
    return input_table[static_cast<std::size_t>(i)];
}

// The match is exact, in case and hyphens, and the name comes without braces.
std::optional<input_id> input_named(std::string_view name) {
    for (std::size_t k = 0; k < input_count; ++k)
        if (traits_of(static_cast<input_id>(k)).name == name) return static_cast<input_id>(k);
    return std::nullopt;
}

// The product of the list lengths: 3 widths and 4 frequencies make 12. An empty list also makes it
// 0, so 0 means either no combinations or too many.
std::size_t run_inputs::combination_count() const {
    std::size_t n = 1;
    for (input_id i : order) {
        const std::size_t k = values_of(i).size();
        // Dividing the largest size_t by k tests the product before it is formed, as an unsigned
        // multiplication would wrap silently. The test for zero keeps the division defined.
        if (k != 0 && n > static_cast<std::size_t>(-1) / k) return 0;
        n *= k;
    }
    return n;
}

// Reads i as a mixed-radix number whose last digit belongs to the last input. With lists of 2 and
// 3 values, i = 4 gives 4 % 3 = 1 for the last, then 4 / 3 = 1 and 1 % 2 = 1 for the first.
// Entries of p are written only for inputs in the order, and an i past the last combination wraps
// round.
void combination_at(const run_inputs& in, std::size_t i, input_point& p) {
    for (std::size_t k = in.order.size(); k-- > 0;) {
        const std::vector<double>& v = in.values_of(in.order[k]);
        p[static_cast<std::size_t>(in.order[k])] = v[i % v.size()];
        i /= v.size();
    }
}

void input_point_at(const run_inputs& in, std::size_t i, input_point& p) {
    combination_at(in, i, p);
    resolve_dielectric(in, p);
}

// The walk keeps a reference to the run, so the run must outlive it and its lists must not change
// meanwhile.
input_walk::input_walk(const run_inputs& in, std::size_t first)
    : in_(in), index_(in.order.size()),
      resolved_(in.dielectric == dielectric_model::djordjevic_sarkar) {
    for (std::size_t k = in.order.size(); k-- > 0;) {
        const std::vector<double>& v = in.values_of(in.order[k]);
        index_[k] = first % v.size();
        point_[static_cast<std::size_t>(in.order[k])] = v[index_[k]];
        first /= v.size();
        // Inputs with a single value are set here once and left out of swept_, so next() never
        // visits them.
        if (v.size() > 1) swept_.push_back(k); // the fastest first
    }
    resolve();
}

// Steps the fastest input and moves on to a slower one only after a wrap. With f at the last of 3
// values and w at its first, f returns to its first and w moves to its second, where the loop
// stops. After the last combination every swept input wraps and the walk is back at the first.
void input_walk::next() {
    for (std::size_t k : swept_) {
        const std::vector<double>& v = in_.values_of(in_.order[k]);
        const bool carry = ++index_[k] == v.size();
        if (carry) index_[k] = 0;
        point_[static_cast<std::size_t>(in_.order[k])] = v[index_[k]];
        if (!carry) break;
    }
    resolve();
}

// Works on a fresh copy because point_ must keep the typed permittivity and loss tangent: next()
// rewrites only the inputs that step, and fitting the model to its own earlier output would drift
// from row to row.
void input_walk::resolve() {
    if (!resolved_) return;
    resolved_point_ = point_;
    resolve_dielectric(in_, resolved_point_);
}

} // namespace mline

namespace mline {

// Overwrites its own inputs to the fit, so it is applied once to a point as typed.
void resolve_dielectric(const run_inputs& in, input_point& p) {
    if (in.dielectric != dielectric_model::djordjevic_sarkar) return;
    auto& er = p[static_cast<std::size_t>(input_id::er)];
    auto& tand = p[static_cast<std::size_t>(input_id::tand)];
    try {
        const lines::djordjevic_sarkar m = lines::fit_djordjevic_sarkar(
            er, tand, value_of(p, input_id::f_ref), value_of(p, input_id::ds_f_low),
            value_of(p, input_id::ds_f_high));
        // Both results are computed before either entry of p changes, so an exception from the fit
        // or the evaluation leaves the point as it was.
        const lines::permittivity e = lines::permittivity_at(m, value_of(p, input_id::f));
        er = e.er;
        tand = e.tand;
    } catch (const lines::model_error&) {
        // Not reached: every fit of the run is checked before its first row.
    }
}

} // namespace mline
