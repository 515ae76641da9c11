// Quasi-static impedance and effective permittivity of a microstrip with a strip of finite
// thickness. Every function here follows
//   E. Hammerstad and Ø. Jensen, "Accurate models for microstrip computer-aided design",
//   IEEE MTT-S International Microwave Symposium Digest, Washington DC, May 1980,
//   pp. 407-409,
// in the paper's own symbols (u = W/h, η0 = μ0 c0).
#pragma once

namespace lines {

// The impedance of a zero-thickness strip of ratio x in air (Hammerstad and Jensen 1980):
//   Z01(x) = η0/(2π) ln(f(x)/x + sqrt(1 + (2/x)²)),
//   f(x) = 6 + (2π − 6) exp(−(30.666/x)^0.7528);
// better than 0.01 % for x <= 1 and 0.03 % for x <= 1000, as the authors state.
double air_impedance_ohm(double x);

// The effective permittivity of a zero-thickness strip of ratio x on a substrate of er
// (Hammerstad and Jensen 1980):
//   εe(x, εr) = (εr + 1)/2 + (εr − 1)/2 (1 + 10/x)^(−a(x) b(εr)),
//   a(x) = 1 + ln((x⁴ + (x/52)²)/(x⁴ + 0.432))/49 + ln(1 + (x/18.1)³)/18.7,
//   b(εr) = 0.564 ((εr − 0.9)/(εr + 3))^0.053;
// better than 0.2 % for 0.01 <= x <= 100 and εr <= 128, as the authors state.
double thin_strip_eeff(double x, double er);

// Width ratios of the thickness correction: u1 for the air line, ur for the substrate.
struct corrected_ratios {
    double u1;
    double ur;
};
// The strip-thickness correction of Hammerstad and Jensen (1980), with T = t/h:
//   Δu1 = T/π ln(1 + 4e/(T coth²(sqrt(6.517 u)))),
//   Δur = Δu1 (1 + 1/cosh(sqrt(εr − 1)))/2,   u1 = u + Δu1,   ur = u + Δur.
// t_over_h = 0 leaves both at u.
corrected_ratios thickness_corrected_ratios(double u, double t_over_h, double er);

struct quasi_static_line {
    double z0_ohm;
    double eeff;
};
// The line with its thickness (Hammerstad and Jensen 1980):
//   Z0 = Z01(ur)/sqrt(εe(ur, εr)),   εeff = εe(ur, εr) (Z01(u1)/Z01(ur))².
quasi_static_line quasi_static(double er, double w_m, double h_m, double t_m);

// The range of the authors' stated accuracy (Hammerstad and Jensen 1980): 0.01 <= W/h <= 100
// and er <= 128.
bool quasi_static_in_range(double u, double er);

} // namespace lines
