// List-directed read statements with one item, from the console input unit.
// They return only when the statement succeeded; every failure is a fatal report.
#pragma once

#include <cstdint>

void vex_list_read_integer(std::int32_t& item);
void vex_list_read_real(float& item);
