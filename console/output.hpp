// The output statement: one layout, at most one value, each record written at once.
#pragma once

#include "console/layout.hpp"

// A layout without a fixed-point field.
void vex_wseq_fmt(vex_layout layout);
// A layout with one fixed-point field, which shows value.
void vex_wseq_fmt(vex_layout layout, float value);
