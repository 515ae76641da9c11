/*
 * Builds warnings about inputs that are accepted but probably not what the user meant: options
 * that the classic model ignores, and values outside a plausible range. Both functions look
 * options up by their braced name in constant tables and only return text, leaving the inputs as
 * they are.
 */
#include "engine/inputs/input_warnings.hpp"

#include "engine/inputs/number_text.hpp"

namespace mline {

namespace {

// The texts repeat the numeric bounds for the message, so a changed bound needs its text changed
// too. Values are in base units, metres and hertz.
struct plausible_range {
    std::string_view option;
    std::string_view subject;
    double low;  // values below warn (0: no lower bound)
    double high; // values above warn
    std::string_view low_text, high_text;
    std::string_view unit; // of the values, for a list's item
};

// Board dimensions from 1 µm (thin films) to 10 cm; frequencies to 1 THz; the permittivity
// of ceramics to 100; loss tangents of lossy laminates to 0.5.
constexpr plausible_range ranges[] = {
    {"{h}", "a substrate height", 1e-6, 0.1, "1 um", "10 cm", "m"},
    {"{w}", "a strip width", 1e-6, 0.1, "1 um", "10 cm", "m"},
    {"{f}", "a frequency", 0, 1e12, "", "1 THz", "Hz"},
    {"{er}", "a relative permittivity", 0, 100, "", "100", ""},
    {"{tand}", "a loss tangent", 0, 0.5, "", "0.5", ""},
};

// What the classic closed forms leave out, by the option that asks for it.
struct ignored_option {
    std::string_view option;
    std::string_view missing;
};

// Names must match the given option exactly, braces included. Each option appears once, so it
// yields at most one warning.
constexpr ignored_option classic_lacks[] = {
    {"{t}", "strip thickness"},
    {"{tand}", "dielectric loss"},
    {"{rho}", "conductor loss"},
    {"{sigma}", "conductor loss"},
    {"{metal}", "conductor loss"},
    {"{rough}", "surface roughness"},
    {"{roughness}", "surface roughness"},
    {"{huray-radius}", "surface roughness"},
    {"{huray-ratio}", "surface roughness"},
    {"{dispersion}", "dispersion"},
    {"{dielectric}", "frequency-dependent permittivity"},
    {"{f-ref}", "frequency-dependent permittivity"},
    {"{ds-f-low}", "frequency-dependent permittivity"},
    {"{ds-f-high}", "frequency-dependent permittivity"},
};

} // namespace

// Warnings follow the order of the given options, and a repeated option is warned about each time.
std::vector<std::string>
classic_ignored_warnings(const std::vector<std::pair<std::string, std::string>>& given) {
    std::vector<std::string> out;
    for (const auto& [option, text] : given)
        for (const ignored_option& i : classic_lacks)
            if (i.option == option)
                out.push_back(option + " " + text + ": ignored: the classic model has no " +
                              std::string(i.missing));
    return out;
}

// Returns at most one warning, for the first value out of range; an option without a table entry
// gives none.
std::optional<std::string> implausible_value_warning(std::string_view option, std::string_view text,
                                                     const std::vector<double>& values) {
    for (const plausible_range& r : ranges) {
        if (r.option != option) continue;
        for (double v : values) {
            const bool high = v > r.high;
            // Bounds are exclusive: for {h}, 1e-6 passes and 5e-7 warns. Zero and negative values
            // are not reported as low.
            const bool low = r.low > 0 && v > 0 && v < r.low;
            if (!high && !low) continue;
            std::string msg = std::string(option) + " " + std::string(text) + ": " +
                              std::string(r.subject) + (high ? " over " : " under ") +
                              std::string(high ? r.high_text : r.low_text) + " is unusual";
            // In a list the text alone does not show which item is meant, so the value is added:
            // for {w} with 0.001 and 0.5, the message names 0.5 m.
            if (values.size() > 1)
                msg += " (" + shortest(v) + (r.unit.empty() ? "" : " ") + std::string(r.unit) + ")";
            return msg + "; check the value and its unit";
        }
    }
    return std::nullopt;
}

} // namespace mline
