/*
 * Turns a surface description and a skin depth into a multiplier of conductor loss.
 * roughness_factor picks the formula by the model field and hands it just the fields it reads.
 * roughness_high_frequency_limit switches on the same field and applies the same smooth-surface
 * tests, so a change to one formula has to be carried into both.
 */
#include "lines/roughness_models.hpp"

#include <cmath>

#include "lines/constants.hpp"

namespace lines {

double hammerstad_roughness_factor(double rms_m, double skin_depth_m) {
    if (!(rms_m > 0)) return 1;
    const double r = rms_m / skin_depth_m;
    // A height equal to the skin depth gives r = 1 and 1 + 0.637 · 0.951, about 1.61.
    return 1 + 2 / pi * std::atan(1.4 * r * r);
}

double groiss_roughness_factor(double rms_m, double skin_depth_m) {
    if (!(rms_m > 0)) return 1;
    return 1 + std::exp(-std::pow(skin_depth_m / (2 * rms_m), 1.6));
}

double huray_roughness_factor(double nodule_radius_m, double surface_ratio, double skin_depth_m) {
    if (!(nodule_radius_m > 0) || !(surface_ratio > 0)) return 1;
    const double d = skin_depth_m / nodule_radius_m;
    // With d = 1 and a surface ratio of 1 the divisor is 2.5, giving 1.6.
    return 1 + 1.5 * surface_ratio / (1 + d + d * d / 2);
}

double roughness_factor(const surface_roughness& s, double skin_depth_m) {
    switch (s.model) {
    case roughness_model::hammerstad:
        return hammerstad_roughness_factor(s.rms_m, skin_depth_m);
    case roughness_model::groiss:
        return groiss_roughness_factor(s.rms_m, skin_depth_m);
    case roughness_model::huray:
        return huray_roughness_factor(s.nodule_radius_m, s.surface_ratio, skin_depth_m);
    }
    // Reached when the value matches no enumerator; the surface then counts as smooth.
    return 1;
}

const char* roughness_model_source(roughness_model m) {
    switch (m) {
    case roughness_model::hammerstad:
        return "Hammerstad and Bekkadal (1975)";
    case roughness_model::groiss:
        return "Groiss et al. (1996)";
    case roughness_model::huray:
        return "Huray et al. (2010), snowball model";
    }
    return "";
}

double roughness_high_frequency_limit(const surface_roughness& s) {
    switch (s.model) {
    case roughness_model::hammerstad:
    case roughness_model::groiss:
        return s.rms_m > 0 ? 2 : 1;
    case roughness_model::huray:
        return s.nodule_radius_m > 0 && s.surface_ratio > 0 ? 1 + 1.5 * s.surface_ratio : 1;
    }
    return 1;
}

} // namespace lines
