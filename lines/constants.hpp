// Physical constants of the line models, in SI units.
#pragma once

#include <numbers>

namespace lines {

inline constexpr double pi = std::numbers::pi;
// Exact by the definition of the metre.
inline constexpr double speed_of_light_m_per_s = 299792458.0;
// 4π·10⁻⁷ H/m, exact before the 2019 revision of the SI and within 1e-9 of the measured
// value since: the value the line models were written with.
inline constexpr double mu0_h_per_m = 4e-7 * pi;
inline constexpr double eta0_ohm = mu0_h_per_m * speed_of_light_m_per_s;
// 20 log10(e): decibels per neper.
inline constexpr double db_per_neper = 8.6858896380650365530225783783321;

} // namespace lines
