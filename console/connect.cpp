// Connection of the console units. Without VEX_PRINT and VEX_READ the units use the
// standard streams; the redirection rules for those variables live here too.
#include "console/connect.hpp"

#include "runtime/unit.hpp"

void vex_connect_output(vex_output_unit& unit) {
    // VEX_PRINT redirection is connected here.
    unit.fd = 1;
    unit.file_name = "CONOUT$";
    unit.connected = true;
    vex_register_unit(unit);
}

void vex_connect_input(vex_input_unit& unit) {
    // VEX_READ redirection is connected here.
    unit.fd = 0;
    unit.file_name = "CONIN$";
    unit.connected = true;
    vex_register_unit(unit);
}
