/*
 * Collects what the head of a Touchstone file says about the run: inputs with units, models, the
 * choice of Zc and gamma, and the ports. touchstone_facts_of lets add_inputs list the section's
 * inputs, then appends the rest; the order of the pushes is the order in which the header prints
 * them. The classic model returns early with its own fixed texts. The texts describe choices that
 * the S-parameter code makes for itself from the same settings, so a change there needs the
 * matching change here.
 */
#include "formats/touchstone_facts.hpp"

#include <algorithm>

#include "engine/inputs/field_inputs.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/run_inputs.hpp"

#ifndef MLINE_VERSION
#define MLINE_VERSION "0"
#endif

namespace mline {

namespace {

// An empty unit adds no trailing blank: 0.0016 with "m" gives "0.0016 m", a bare ratio just its
// digits.
std::string with_unit(double v, const char* unit) {
    std::string s = shortest(v);
    if (*unit) s += std::string(" ") + unit;
    return s;
}

// Without a meaning of its own, the input takes the one in its traits. The value must be in the
// base unit of the input's kind, since that unit's name is put after it unconverted.
touchstone_input input_line(input_id i, double value, std::string meaning = "") {
    const input_traits& t = traits_of(i);
    // Skips four characters unchecked, so the what text of each input listed here has to begin
    // with "the ".
    if (meaning.empty()) meaning = t.what + 4; // without "the "
    return {t.name, with_unit(value, base_unit_name(t.kind)), meaning};
}

const char* roughness_name(lines::roughness_model m) {
    switch (m) {
    case lines::roughness_model::hammerstad:
        return "hammerstad";
    case lines::roughness_model::groiss:
        return "groiss";
    case lines::roughness_model::huray:
        return "huray";
    }
    // Reached only by a value outside the three cases; the switch has no default, so a new model
    // needs its own case to get a name in the header.
    return "";
}

// The inputs of the section, the roughness model's and the field solver's additions.
void add_inputs(touchstone_facts& f, const run_settings& s, const input_point& p,
                const lines::line_section& g, bool classic) {
    // The header lists the inputs in this order.
    for (input_id i :
         {input_id::er, input_id::tand, input_id::h, input_id::h_above, input_id::w, input_id::s,
          input_id::g, input_id::ground_w, input_id::layer_gap, input_id::offset, input_id::t,
          input_id::rho, input_id::rough, input_id::len, input_id::zref}) {
        // Only geometry depends on the line type: an input found in type_geometry_options is
        // listed when the line takes it, while materials, length and zref are listed for every
        // type.
        const bool geometry =
            std::find(std::begin(type_geometry_options), std::end(type_geometry_options), i) !=
            std::end(type_geometry_options);
        if (geometry && !has(s.line->takes, i)) continue;
        std::string meaning = traits_of(i).what + 4;
        // The additions to the meaning build up in this order: a named metal with rho 0 reads "of"
        // the metal, then "(0: a perfect conductor)", then the classic remark if it applies.
        if (i == input_id::rho && !s.metal.empty()) meaning += " of " + s.metal;
        if (i == input_id::rho && value_of(p, i) == 0) meaning += " (0: a perfect conductor)";
        if (classic &&
            (i == input_id::t || i == input_id::tand || i == input_id::rho || i == input_id::rough))
            meaning += ", not used by the classic model";
        // h_above is read from the built section g and not from the input point, so the header
        // shows the height the section holds.
        const double value = i == input_id::h_above ? g.h_above_m : value_of(p, i);
        f.inputs.push_back(input_line(i, value, meaning));
    }
    // The classic model has no roughness or field solver entries, so its list ends here.
    if (classic) return;
    // The roughness model shapes the conductor loss of every solver: it is named with the
    // parameters it reads.
    f.inputs.push_back({"roughness", roughness_name(s.roughness), "surface roughness model"});
    // The radius and ratio are listed for huray alone, the one model here with parameters of its
    // own.
    if (s.roughness == lines::roughness_model::huray) {
        f.inputs.push_back(input_line(input_id::huray_radius, value_of(p, input_id::huray_radius)));
        f.inputs.push_back(input_line(input_id::huray_ratio, value_of(p, input_id::huray_ratio)));
    }
    if (s.solver != solver_kind::field) return;
    const fields::field_options& o = s.field;
    // An addition to the cross-section is listed only when its option is on. The mask and the
    // cover each switch a whole group: with o.mask set, mask_t, mask_t_trace, mask_er and
    // mask_tand all appear.
    for (input_id i : field_inputs) {
        const bool used =
            ((i == input_id::mask_t || i == input_id::mask_t_trace || i == input_id::mask_er ||
              i == input_id::mask_tand) &&
             o.mask) ||
            ((i == input_id::cover_h || i == input_id::cover_er || i == input_id::cover_tand) &&
             o.cover) ||
            (i == input_id::w_top && o.top_width_m) ||
            (i == input_id::etch_angle && o.etch_angle_deg) ||
            (i == input_id::enclosure && o.enclosure_m);
        if (used) f.inputs.push_back(input_line(i, value_of(p, i)));
    }
}

} // namespace

// A version asked for wins over the rule. Otherwise mixed_mode alone is not enough: on a line that
// is not coupled it still gives 1.1. The run and the ports text both ask this function, so the
// file and its description agree.
touchstone_version written_version(const run_settings& s) {
    if (s.touchstone_file_version) return *s.touchstone_file_version;
    return s.mixed_mode && s.line->coupled ? touchstone_version::v2_0 : touchstone_version::v1_1;
}

// The frequency list must not be empty, since its first and last values are read without a test. A
// null solver is accepted and adds no model lines.
touchstone_facts touchstone_facts_of(const run_inputs& in, const run_settings& s,
                                     const input_point& p, const lines::line_section& g,
                                     const lines::line_solver* solver) {
    touchstone_facts f;
    f.tool = "mline " MLINE_VERSION;
    f.line_type = s.line->name;
    const bool classic = s.model == line_model::classic;
    add_inputs(f, s, p, g, classic);
    // Pushed after add_inputs, so the metal follows the section's inputs; its name also stands in
    // the meaning of rho.
    if (!s.metal.empty()) f.inputs.push_back({"metal", s.metal, "the strip metal"});
    const std::vector<double>& freqs = in.values_of(input_id::f);
    f.inputs.push_back({"f",
                        std::to_string(freqs.size()) + " points, " +
                            with_unit(freqs.front(), "Hz") + " to " + with_unit(freqs.back(), "Hz"),
                        in.log_sweep[static_cast<std::size_t>(input_id::f)] ? "logarithmic" : ""});
    // Everything below, including the substrate preset and the coupled texts, is left out for the
    // classic model.
    if (classic) {
        f.models = {"classic: the closed forms of microstrip(1), lossless, without thickness "
                    "or dispersion"};
        f.network = "Zc = the classic impedance (real), gamma = j beta: a lossless line";
        return f;
    }
    if (solver)
        for (std::string& m : solver->models())
            f.models.push_back(std::move(m));
    // Under this model er and tand vary with frequency, so their values are given together with
    // f_ref, the frequency they hold at, and the band limits.
    if (in.dielectric == dielectric_model::djordjevic_sarkar)
        f.models.push_back("dielectric: Djordjevic and Sarkar (2001), wideband and causal, er " +
                           shortest(value_of(p, input_id::er)) + " and tand " +
                           shortest(value_of(p, input_id::tand)) + " at " +
                           with_unit(value_of(p, input_id::f_ref), "Hz") + ", band " +
                           with_unit(value_of(p, input_id::ds_f_low), "Hz") + " to " +
                           with_unit(value_of(p, input_id::ds_f_high), "Hz"));
    else
        f.models.push_back("dielectric: er and tand constant over frequency");
    if (!s.substrate.empty()) f.inputs.push_back({"substrate", s.substrate, "the laminate preset"});
    f.network =
        s.complex_zc
            ? "Zc = sqrt((R'+jwL')/(G'+jwC')) (complex) and gamma = sqrt((R'+jwL')(G'+jwC')) "
              "from the RLGC keys of analyze (--zc complex)"
            : "Zc = Z0(f) (real, the model's line impedance; the simulator-compatible "
              "default) and gamma = alpha_c + alpha_d + j beta; --zc complex uses the "
              "complex Zc from R', L', G', C'";
    // Replaces the single-line text set just above, because a pair is described mode by mode. The
    // ports are described only here; for a single line f.ports stays empty.
    if (s.line->coupled) {
        f.network = s.complex_zc
                        ? "each mode the telegrapher's section of X11 + X12 (even) or X11 - X12 "
                          "(odd) of the pair's R', L', G', C' with its complex Zc (--zc complex), "
                          "between ports of zref on each strip"
                        : "each mode a section of its real Zc = Z(f) and gamma = alpha_c + "
                          "alpha_d + j beta, between ports of zref on each strip; --zc complex "
                          "uses the pair's R', L', G', C'";
        // The second text depends on the version written: with zref 50, version 2.0 keeps
        // references of 100 differential and 25 common, and version 1.1 has all four ports at 50.
        if (s.mixed_mode)
            f.ports = {"mixed mode, in the order d1, d2, c1, c2: the differential port d1 on "
                       "ports 1 and 2, d2 on 3 and 4, the common ports c1, c2 likewise",
                       written_version(s) == touchstone_version::v2_0
                           ? "[Reference] gives zref on each single-ended port: the differential "
                             "reference is 2 zref, the common one zref/2"
                           : "renormalised to zref on every mixed-mode port, since Touchstone "
                             "1.1 holds one reference (the mixed-mode references are 2 zref "
                             "and zref/2; --touchstone-version 2.0 keeps them)"};
        else
            f.ports = {"ports: 1 strip 1 near end, 2 strip 2 near end, 3 strip 1 far end, "
                       "4 strip 2 far end"};
    }
    return f;
}

} // namespace mline
