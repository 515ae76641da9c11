// Physical constants of the line models, in SI units.
#pragma once

#include <numbers>

namespace lines {

inline constexpr double pi = std::numbers::pi;
inline constexpr double speed_of_light_m_per_s = 299792458.0;
inline constexpr double mu0_h_per_m = 4e-7 * pi;
inline constexpr double eta0_ohm = mu0_h_per_m * speed_of_light_m_per_s;
// 20 log10(e): decibels per neper.
inline constexpr double db_per_neper = 8.6858896380650365530225783783321;

} // namespace lines
