/*
 * Completes a run's inputs from the material words, writing straight into the lists of values. The
 * order matters: the preset goes first so that the test for a permittivity can count it, a
 * conductivity is converted after the metal so that it has the last word on rho, and the wideband
 * fit is tried at the end on the values the run will use. An error stops the work where it is,
 * with the inputs and the choice possibly changed already.
 */
#include "engine/inputs/material_inputs.hpp"

#include <algorithm>

#include "engine/inputs/metals.hpp"
#include "engine/inputs/suggest.hpp"
#include "lines/dielectric_models.hpp"
#include "lines/line_family.hpp"

namespace mline {

namespace {

std::vector<double>& values(run_inputs& in, input_id i) {
    return in.values[static_cast<std::size_t>(i)];
}

std::optional<std::string> apply_substrate(const std::string& name,
                                           const std::vector<substrate>& all, run_inputs& in,
                                           material_choice& chosen) {
    const substrate* s = find_substrate(all, name);
    if (!s) {
        std::vector<std::string> names;
        std::string list;
        for (const substrate& x : all) {
            names.push_back(x.name);
            list += (list.empty() ? "" : ", ") + x.name;
        }
        return "{substrate} " + name + ": unknown substrate" + did_you_mean(name, names) +
               "; the presets are " + list + " (mline materials describes them)";
    }
    // The entry is copied, so the choice does not depend on the list of presets staying alive.
    chosen.preset = *s;
    // Typed options win over the preset one by one: with er typed as 3.5 and a preset of er 3.66
    // and tand 0.004, the run uses 3.5 with 0.004.
    if (!in.given(input_id::er)) values(in, input_id::er) = {s->er};
    if (!in.given(input_id::tand)) values(in, input_id::tand) = {s->tand};
    if (!in.given(input_id::f_ref)) values(in, input_id::f_ref) = {s->f_hz};
    return std::nullopt;
}

// --sigma's values become those of --rho, in --sigma's place among the swept options.
void apply_conductivity(run_inputs& in) {
    std::vector<double>& rho = values(in, input_id::rho);
    // Whatever rho held, such as a metal's value, is dropped. The order of the values is kept, and
    // 5.8e7 S/m becomes about 1.72e-8 ohm*m.
    rho.clear();
    for (double sigma : in.values_of(input_id::sigma))
        rho.push_back(1 / sigma);
    values(in, input_id::sigma) = {0};
    auto s = std::find(in.order.begin(), in.order.end(), input_id::sigma);
    auto r = std::find(in.order.begin(), in.order.end(), input_id::rho);
    // The swap puts rho where sigma stood: w, sigma, rho becomes w, rho, sigma. It needs both to
    // be in the list.
    if (s != in.order.end() && r != in.order.end()) std::iter_swap(s, r);
}

// The fit fails where the loss is too large for the permittivity: at the largest tanδ on the
// smallest εr. It depends on the frequencies through one ratio, so every combination of
// those is tried with that pair.
std::optional<std::string> check_wideband_fit(const run_inputs& in) {
    // A preset has already put its frequency in the list by now, so only a value still at 0 is
    // refused.
    if (!in.given(input_id::f_ref) && in.values_of(input_id::f_ref).front() == 0)
        return "{dielectric} ds needs {f-ref}, the frequency at which {er} and {tand} hold "
               "(a {substrate} preset gives its own)";
    const auto& er = in.values_of(input_id::er);
    const auto& tand = in.values_of(input_id::tand);
    // For er of 2.2 and 4.4 with tand of 0.001 and 0.02, the pair tried is 2.2 with 0.02.
    const double er_min = *std::min_element(er.begin(), er.end());
    const double tand_max = *std::max_element(tand.begin(), tand.end());
    const auto& fs = in.values_of(input_id::f_ref);
    const auto& lo = in.values_of(input_id::ds_f_low);
    const auto& hi = in.values_of(input_id::ds_f_high);
    // The product bounds the three nested loops below: 50 values of each make 125000 fits and are
    // refused, while exactly 100000 are allowed.
    if (fs.size() * lo.size() * hi.size() > 100000)
        return "{f-ref}, {ds-f-low} and {ds-f-high}: too many combinations to check (at most "
               "100000)";
    for (double f : fs)
        for (double a : lo)
            for (double b : hi) {
                try {
                    // The fit is called only to see whether it throws; its result is dropped.
                    lines::fit_djordjevic_sarkar(er_min, tand_max, f, a, b);
                } catch (const lines::model_error& e) {
                    return std::string("{dielectric} ds: ") + e.what();
                }
            }
    return std::nullopt;
}

} // namespace

std::optional<std::string> apply_materials(const material_words& words, run_inputs& in,
                                           material_choice& chosen) {
    if (!words.substrate.empty()) {
        // Without a list of presets the name is looked up in an empty one, and so ends as an
        // unknown substrate.
        const std::vector<substrate> none;
        if (auto e =
                apply_substrate(words.substrate, words.presets ? *words.presets : none, in, chosen))
            return e;
    }
    if (!in.given(input_id::er) && !chosen.preset && !words.er_solved)
        return "needs {er} (the relative permittivity of the substrate) or {substrate} NAME";
    if (!words.metal.empty()) {
        const auto m = find_metal(words.metal);
        if (auto* e = std::get_if<parse_error>(&m)) return e->message;
        const metal* found = std::get<const metal*>(m);
        values(in, input_id::rho) = {found->rho_ohm_m};
        chosen.metal = found->name;
    }
    if (in.given(input_id::sigma)) apply_conductivity(in);
    in.dielectric = words.dielectric;
    if (in.dielectric == dielectric_model::djordjevic_sarkar)
        if (auto e = check_wideband_fit(in)) return e;
    return std::nullopt;
}

} // namespace mline
