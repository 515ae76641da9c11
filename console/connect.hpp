// Connection of the console units to their destination and source: the standard streams,
// or what VEX_PRINT and VEX_READ name. Each runs once, in the first statement on its unit.
#pragma once

#include "console/units.hpp"

// Standard output named "CONOUT$", or the device or file that VEX_PRINT names.
void vex_connect_output(vex_output_unit& unit);
// Standard input named "CONIN$", or the file that VEX_READ names.
void vex_connect_input(vex_input_unit& unit);
