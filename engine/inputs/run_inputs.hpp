// The numeric options of a run, each a swept list of values, and the combinations they make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs/quantity.hpp"

namespace mline {

// Every numeric option of the three commands.
enum class input_id : std::size_t {
    er,
    h,
    h_above,
    w,
    s,
    g,
    ground_w,
    layer_gap, // broadside stripline: between the strips' facing faces
    offset,    // broadside stripline: of the strips' centres
    t,
    f,
    tand,
    rho,
    rough,
    len,
    z0,
    zdiff,
    z_even,
    z_odd,
    coupling,
    z_common, // the targets of a goal-seek: common-mode impedance, εeff, delay per length
    eeff,
    delay,
    phase,
    zref,
    sigma,        // the metal's conductivity; becomes rho
    huray_radius, // the nodules of the Huray roughness model
    huray_ratio,
    f_ref,    // the frequency of er and tand, for a wideband dielectric
    ds_f_low, // the band of the Djordjevic-Sarkar model
    ds_f_high,
    // What the field solver adds to the cross-section (none when not given).
    mask_t,
    mask_t_trace, // 0: as mask_t
    mask_er,
    mask_tand,
    cover_h,
    cover_er, // negative: as the substrate
    cover_tand,
    w_top,
    etch_angle,
    enclosure,
    count
};
inline constexpr std::size_t input_count = static_cast<std::size_t>(input_id::count);

// The substrate's permittivity against frequency: --er and --tand at every frequency, or the
// Djordjevic-Sarkar model that holds them at --f-ref.
enum class dielectric_model { constant, djordjevic_sarkar };

// A set of inputs, one bit each.
using input_set = std::uint64_t;
static_assert(input_count <= 64);
constexpr input_set bit(input_id i) {
    return input_set{1} << static_cast<std::size_t>(i);
}
template <class... I>
constexpr input_set set_of(I... i) {
    return (bit(i) | ... | input_set{0});
}
constexpr bool has(input_set set, input_id i) {
    return (set & bit(i)) != 0;
}

// What values an option accepts.
enum class value_rule { at_least_one, positive, non_negative, non_zero };
// What a value lacks under the rule ("must be greater than zero"), or null when it holds.
const char* broken_rule(value_rule rule, double x);

struct input_traits {
    const char* name; // the input's name, as the models write it in braces: "w", "h-above"
    quantity_kind kind;
    value_rule rule;
    const char* what;   // "the strip width", for messages and help
    double fallback;    // the value when the option is not given (see follows_h)
    const char* column; // the output column that shows the value, "" when none does
};
const input_traits& traits_of(input_id i);
// The input of a name as the models write it ("h-above" gives h_above), or none.
std::optional<input_id> input_named(std::string_view name);

// The fallback of --h-above: not given, it takes the value of --h at each point.
inline constexpr double follows_h = -1;

// The values of one run: one list per option, the options in the order they were written
// (fastest last), the others after them with their single value.
struct run_inputs {
    std::array<std::vector<double>, input_count> values;
    std::array<std::string, input_count> texts; // as typed; empty when not given
    std::array<bool, input_count> log_sweep{};  // made by a logarithmic range
    std::vector<input_id> order;                // every input, outermost first
    dielectric_model dielectric = dielectric_model::constant;

    const std::vector<double>& values_of(input_id i) const {
        return values[static_cast<std::size_t>(i)];
    }
    bool given(input_id i) const { return !texts[static_cast<std::size_t>(i)].empty(); }
    // The number of combinations, or 0 when it does not fit in a size_t.
    std::size_t combination_count() const;
};

// One combination: the value of every input.
using input_point = std::array<double, input_count>;
inline double value_of(const input_point& p, input_id i) {
    return p[static_cast<std::size_t>(i)];
}

// The point of the combination with linear index i: the first written option outermost,
// the last fastest.
void input_point_at(const run_inputs& in, std::size_t i, input_point& p);
// The same point as typed, before resolve_dielectric (a tolerance applies to the typed --er).
void combination_at(const run_inputs& in, std::size_t i, input_point& p);

// The points of consecutive combinations from the one with linear index `first`, each
// next() the following one, as input_point_at gives them: an odometer over the inputs'
// values, which changes only the inputs that step (a sweep of f alone changes f).
class input_walk {
  public:
    input_walk(const run_inputs& in, std::size_t first);
    const input_point& point() const { return resolved_ ? resolved_point_ : point_; }
    void next();

  private:
    void resolve();
    const run_inputs& in_;
    std::vector<std::size_t> index_; // each input's in the order of in.order
    std::vector<std::size_t> swept_; // the places in in.order of the inputs with many values
    input_point point_{};
    bool resolved_ = false; // a wideband dielectric: its values at each point's f
    input_point resolved_point_{};
};

// A point as the line models see it: with a wideband dielectric, --er and --tand become the
// model's values at the point's frequency (the model's fit was checked before the run).
void resolve_dielectric(const run_inputs& in, input_point& p);

} // namespace mline
