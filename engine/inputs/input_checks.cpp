/*
 * Checks rules that tie several of a run's inputs together, after their texts and values are
 * filled in. An empty optional means the inputs pass, and a string is the error, with option names
 * in braces. length_as_phase also rewrites the inputs, turning an angle given as a length into a
 * phase, so check_phase sees such a phase only if it runs afterwards.
 */
#include "engine/inputs/input_checks.hpp"

#include <algorithm>

#include "engine/inputs/sweep.hpp"

namespace mline {

namespace {

const std::string& text_of(const run_inputs& in, input_id i) {
    return in.texts[static_cast<std::size_t>(i)];
}

} // namespace

// The unit is required first, so a bare "90" is not taken for an angle. The whole text must then
// parse as an angle sweep, which leaves out texts that merely contain "deg" or "rad".
bool is_angle_text(const std::string& text) {
    if (text.find("deg") == std::string::npos && text.find("rad") == std::string::npos)
        return false;
    return std::holds_alternative<sweep_values>(parse_sweep(text, quantity_kind::angle));
}

// Both errors are returned before anything is moved, so on failure the inputs are unchanged.
std::optional<std::string> length_as_phase(run_inputs& in, bool sparams) {
    const auto len = static_cast<std::size_t>(input_id::len);
    const auto phase = static_cast<std::size_t>(input_id::phase);
    if (!in.given(input_id::len) || !is_angle_text(in.texts[len])) return std::nullopt;
    if (sparams)
        return "{len} " + in.texts[len] +
               ": sparams needs a physical length (an electrical length holds at one "
               "frequency only)";
    if (in.given(input_id::phase))
        return "{len} " + in.texts[len] + " and {phase} " + in.texts[phase] +
               ": both give the electrical length; give one";
    in.values[phase] = std::move(in.values[len]);
    in.texts[phase] = std::move(in.texts[len]);
    in.log_sweep[phase] = in.log_sweep[len];
    in.values[len] = {0};
    in.texts[len].clear();
    in.log_sweep[len] = false;
    auto l = std::find(in.order.begin(), in.order.end(), input_id::len);
    auto p = std::find(in.order.begin(), in.order.end(), input_id::phase);
    // Swapping the two entries gives the phase the length's place in the order: len, f, phase
    // becomes phase, f, len. Both must be present in order, since the iterators are dereferenced
    // without a check.
    std::iter_swap(l, p);
    return std::nullopt;
}

std::optional<std::string> check_phase(const run_inputs& in) {
    if (!in.given(input_id::phase)) return std::nullopt;
    const std::string& phase = text_of(in, input_id::phase);
    if (!in.given(input_id::f))
        return "{phase} " + phase +
               ": an electrical length needs {f}, the frequency at which "
               "it holds";
    // One zero anywhere in a frequency sweep rejects the whole run, and the message quotes the
    // sweep as typed.
    for (double f : in.values_of(input_id::f))
        if (f == 0)
            return "{phase} " + phase + " with {f} " + text_of(in, input_id::f) +
                   ": a phase needs a frequency above zero";
    return std::nullopt;
}

std::optional<std::string> check_roughness(lines::roughness_model model, const run_inputs& in,
                                           std::vector<std::string>& notes) {
    const bool huray = model == lines::roughness_model::huray;
    if (huray && (!in.given(input_id::huray_radius) || !in.given(input_id::huray_ratio)))
        return "{roughness} huray needs {huray-radius} (the nodule radius) and {huray-ratio} "
               "(their surface over the flat area)";
    if (!huray)
        for (input_id i : {input_id::huray_radius, input_id::huray_ratio})
            if (in.given(i))
                return "{" + std::string(traits_of(i).name) + "}" + ": only with {roughness} huray";
    // A plain roughness given beside the Huray model is not an error: it only adds a note, and the
    // check still passes.
    if (huray && in.given(input_id::rough))
        notes.push_back("{rough} " + text_of(in, input_id::rough) +
                        ": ignored: the Huray roughness model reads {huray-radius} and "
                        "{huray-ratio}");
    return std::nullopt;
}

} // namespace mline
