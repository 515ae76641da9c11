// Conductor surface roughness: the factor by which a rough surface raises the conductor loss
// of a smooth one, as a function of the skin depth. Every model gives 1 for a smooth surface
// and rises with frequency to its own high-frequency limit.
#pragma once

namespace lines {

enum class roughness_model { hammerstad, groiss, huray };

// The surface of the strip, and the model that reads it. Hammerstad and Groiss read the RMS
// height; Huray reads the nodule radius and the surface ratio.
struct surface_roughness {
    roughness_model model = roughness_model::hammerstad;
    double rms_m = 0;
    double nodule_radius_m = 0;
    // Huray: the surface of all nodules, N·4πa², over the flat area they sit on.
    double surface_ratio = 0;
    bool operator==(const surface_roughness&) const = default;
};

// Hammerstad and Bekkadal, "Microstrip Handbook", ELAB report STF44 A74169, University of
// Trondheim, 1975 (the roughness correction of the conductor loss):
//   K = 1 + (2/π) atan(1.4 (Δ/δ)²); 1 when smooth, 2 at high frequency.
double hammerstad_roughness_factor(double rms_m, double skin_depth_m);

// S. Groiss, I. Bardi, O. Biro, K. Preis, K. R. Richter, "Parameters of lossy cavity
// resonators calculated by the finite element method", IEEE Trans. Magnetics 32(3),
// pp. 894-897, 1996:
//   K = 1 + exp(-(δ/(2Δ))^1.6); 1 when smooth, 2 at high frequency.
double groiss_roughness_factor(double rms_m, double skin_depth_m);

// The snowball model of P. G. Huray, O. Oluwafemi, J. Loyer, E. Bogatin, X. Ye, "Impact of
// copper surface texture on loss: a model that works", DesignCon 2010 (and P. G. Huray,
// "The Foundations of Signal Integrity", Wiley 2009, ch. 5), with nodules of one radius a
// on a flat base (A_matte/A_flat = 1):
//   K = 1 + (3/2) SR / (1 + δ/a + δ²/(2a²)),  SR = N·4πa²/A_flat;
// 1 when smooth (SR = 0 or δ ≫ a), 1 + 1.5 SR at high frequency.
double huray_roughness_factor(double nodule_radius_m, double surface_ratio, double skin_depth_m);

// The factor of the surface's model; 1 for a smooth surface.
double roughness_factor(const surface_roughness& s, double skin_depth_m);

// The authors and year of the model, for file headers: "Hammerstad and Bekkadal (1975)".
const char* roughness_model_source(roughness_model m);

// The model's factor as the skin depth goes to zero.
double roughness_high_frequency_limit(const surface_roughness& s);

} // namespace lines
