#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "lines/dielectric_models.hpp"
#include "lines/line_family.hpp"

using namespace lines;

namespace {

// The principal value of ∫0^∞ g(x)/(x² − ω²) dx, written as the regular integral of
// (g(x) − g(ω))/(x² − ω²) (the principal value of ∫0^∞ dx/(x² − ω²) is zero), by Simpson's
// rule on ln x from 1e-9 ω1 to 1e9 ω2. The grid avoids x = ω itself.
double principal_value(const std::function<double(double)>& g, double w, double lo, double hi) {
    const int n = 400000; // even
    const double a = std::log(lo), b = std::log(hi), h = (b - a) / n;
    const double gw = g(w);
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double x = std::exp(a + i * h);
        double f = (g(x) - gw) / (x * x - w * w) * x; // dx = x d(ln x)
        if (!std::isfinite(f)) f = 0;
        sum += f * (i == 0 || i == n ? 1 : i % 2 ? 4 : 2);
    }
    return sum * h / 3;
}

// FR-4 as laminate data sheets state it: er 4.3 and tand 0.02 at 1 GHz.
const djordjevic_sarkar fr4 = fit_djordjevic_sarkar(4.3, 0.02, 1e9, 1e3, 1e12);

double loss_part(const djordjevic_sarkar& m, double w) {
    const permittivity p = permittivity_at(m, w / (2 * M_PI));
    return p.er * p.tand;
}

} // namespace

TEST(DjordjevicSarkar, HoldsTheStatedValuesAtTheStatedFrequency) {
    const permittivity p = permittivity_at(fr4, 1e9);
    EXPECT_NEAR(p.er, 4.3, 1e-13);
    EXPECT_NEAR(p.tand, 0.02, 1e-15);
    // Static and optical limits: ε∞ + Δε and ε∞, lossless.
    EXPECT_NEAR(permittivity_at(fr4, 0).er, fr4.er_inf + fr4.delta_er, 1e-13);
    EXPECT_EQ(permittivity_at(fr4, 0).tand, 0);
    EXPECT_NEAR(permittivity_at(fr4, 1e20).er, fr4.er_inf, 1e-12);
    EXPECT_LT(permittivity_at(fr4, 1e20).tand, 1e-8);
}

// The real and imaginary parts are one analytic function: each follows from the other by
// the Kramers-Kronig relations, here computed by quadrature:
//   ε'(ω) − ε∞ = (2/π) P∫ x ε''(x)/(x² − ω²) dx,   ε''(ω) = −(2ω/π) P∫ (ε'(x) − ε∞)/(x² − ω²) dx.
TEST(DjordjevicSarkar, IsCausalByKramersKronig) {
    const double lo = fr4.omega1_rad_per_s * 1e-9, hi = fr4.omega2_rad_per_s * 1e9;
    for (double f : {1e4, 1e6, 1e9, 3e10, 1e11}) {
        const double w = 2 * M_PI * f;
        const permittivity p = permittivity_at(fr4, f);
        const double real_from_loss =
            fr4.er_inf +
            2 / M_PI * principal_value([&](double x) { return x * loss_part(fr4, x); }, w, lo, hi);
        const double loss_from_real =
            -2 * w / M_PI *
            principal_value(
                [&](double x) { return permittivity_at(fr4, x / (2 * M_PI)).er - fr4.er_inf; }, w,
                lo, hi);
        EXPECT_NEAR(real_from_loss, p.er, 1e-6 * p.er) << f;
        EXPECT_NEAR(loss_from_real, p.er * p.tand, 1e-6 * p.er * p.tand) << f;
    }
}

TEST(DjordjevicSarkar, ReducesToAConstantPermittivity) {
    // Without loss the model is the constant permittivity at every frequency.
    const djordjevic_sarkar lossless = fit_djordjevic_sarkar(3.48, 0, 10e9, 1e3, 1e12);
    for (double f : {0.0, 1.0, 1e6, 1e9, 1e12, 1e15}) {
        EXPECT_EQ(permittivity_at(lossless, f).er, 3.48) << f;
        EXPECT_EQ(permittivity_at(lossless, f).tand, 0) << f;
    }
    // Over a narrow band (±1 %) about the stated frequency, ε' and tanδ stay within what the
    // slope of the model, −(2/π) ε'' per unit of ln f, allows: a constant to first order.
    const double slope = 2 / M_PI * 4.3 * 0.02;
    for (double f : {0.99e9, 1.01e9}) {
        const permittivity p = permittivity_at(fr4, f);
        EXPECT_NEAR(p.er, 4.3 - slope * std::log(f / 1e9), 1e-6) << f;
        EXPECT_NEAR(p.tand, 0.02, 1e-5) << f;
    }
    // Mid-band the loss ε'' is flat: within 1 % over three decades.
    for (double f : {1e7, 1e8, 1e10})
        EXPECT_NEAR(loss_part(fr4, 2 * M_PI * f) / (4.3 * 0.02), 1, 0.01) << f;
}

TEST(DjordjevicSarkar, RefusesWhatItCannotHold) {
    EXPECT_THROW(fit_djordjevic_sarkar(4.3, 0.02, 0, 1e3, 1e12), model_error);
    EXPECT_THROW(fit_djordjevic_sarkar(4.3, 0.02, 1e9, 1e12, 1e3), model_error);
    EXPECT_THROW(fit_djordjevic_sarkar(4.3, 0.02, 1e9, 0, 1e12), model_error);
    // So much loss that the permittivity above the band would be below 1.
    EXPECT_THROW(fit_djordjevic_sarkar(1.5, 0.5, 1e9, 1e3, 1e12), model_error);
}
