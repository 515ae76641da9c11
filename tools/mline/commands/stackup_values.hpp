// The keyed values of a stackup's solution at one frequency: per pair of signals the C, L, R
// and G matrices, the characteristic impedance matrix, the modes, and for two signals the
// differential and common-mode impedances; keyed by the signals' names.
#pragma once

#include <string>
#include <vector>

#include "fields/cross_section.hpp"
#include "fields/field_solution.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

std::vector<keyed_value> values_at(const std::vector<std::string>& names, const fields::rlgc& m,
                                   double error_estimate, double unknowns);

// The keys of a row of these signals (the values of no solution).
std::vector<keyed_value> keys_of(const std::vector<std::string>& names);

// The signals' names in the file's order.
std::vector<std::string> signal_names(const fields::cross_section& cs);

// The value of a key among the values, or NaN.
double value_of_key(const std::vector<keyed_value>& values, std::string_view key);

} // namespace mline
