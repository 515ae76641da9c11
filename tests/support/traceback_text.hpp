// Checks of traceback text whose addresses differ from run to run.
#pragma once

#include <string>
#include <vector>

// A row of the plain table: the image in 17 columns, at least 8 upper-case hexadecimal
// digits of PC, and "Unknown" in the routine, line and source columns.
bool is_plain_row(const std::string& line);

// line against pattern, where '@' stands for one or more upper-case hexadecimal digits,
// '%' for one or more decimal digits and '*' (last in the pattern) for the rest of the line.
bool matches_pattern(const std::string& line, const std::string& pattern);

// The lines of text split at each terminator (the terminators dropped).
std::vector<std::string> split_lines(const std::string& text, const std::string& terminator);
