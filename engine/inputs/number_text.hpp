// Numbers as text: the shortest form that reads back as the same value, and a short form
// for tables.
#pragma once

#include <string>

namespace mline {

// Shortest round-trip text of a double ("inf", "-inf", "nan" for the others).
void append_shortest(std::string& out, double value);
// Six significant digits, for reading by eye.
void append_six_digits(std::string& out, double value);

std::string shortest(double value);
std::string six_digits(double value);

} // namespace mline
