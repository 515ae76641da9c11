// What the verbose fault dump of this processor shows first: the label of its instruction
// pointer, and whether a group of segment registers follows the integer registers.
#pragma once

#include <string>

#if defined(__aarch64__)
inline const std::string dump_pc_label = "PC:      ";
inline constexpr bool dump_has_segment_registers = false;
#else
inline const std::string dump_pc_label = "RIP:     ";
inline constexpr bool dump_has_segment_registers = true;
#endif
