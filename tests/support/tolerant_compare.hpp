// Comparison of a program's output with its golden file where the numbers of the line
// models may move in their last digits (another compiler, another C library, another
// processor) while the physics is the same: every text stays exact, every number that a
// model computed agrees to a relative 1e-12.
#pragma once

#include <string>

// Where expected and got differ beyond the tolerance, as a line for the failure message;
// empty when they agree. The texts are compared line by line. A line is split into cells: at
// commas when the first line is a CSV header, at "key": pairs for JSON, at blanks otherwise
// (a table's headings are split at runs of two blanks). A cell that is a number in both
// texts agrees when |a - b| <= 1e-12 max(|a|, |b|); a cell of a column or key whose name
// holds "error" is a solver's residual, noise around zero, and agrees within 1e-9 absolute.
// Any other cell must be equal.
// relative: the tolerance of a number a model computed; a field solve, whose linear system
// carries the C library's last bits of every entry into its answer, agrees to 1e-9 across
// processors.
std::string tolerant_difference(const std::string& expected, const std::string& got,
                                double relative = 1e-12);
