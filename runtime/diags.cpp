// Placeholder reporter, replaced by the full one.
#include "runtime/diags.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/exit_door.hpp"

// Prints the number alone and reads none of the variable arguments: code 0xC0000029 gives "vexrtl
// (41)".
int vex_report(vex_code code, int, ...) {
    std::fprintf(stderr, "vexrtl (%i)\n", vex_number_of(code));
    // The full code becomes the status, so a severe one is negative as an int.
    if (vex_severity_of(code) == VEX_SEVERE) vex_exit_process(static_cast<int>(code));
    return vex_number_of(code);
}

int vex_report_io(int, vex_code code, vex_unit& unit) {
    return vex_report(code, 2, unit.number, unit.file_name.c_str());
}

void vex_report_math(int number, const char* text) {
    std::fprintf(stderr, "\nrun-time error M%d: MATH\n- %s\n", number, text);
    vex_exit_process(3);
}

void vex_report_os_error(int) {}

bool vex_env_true(const char* name) {
    // The null test must come first, as getenv returns null for an unset name.
    const char* v = std::getenv(name);
    return v != nullptr && (*v == 't' || *v == 'T' || *v == 'y' || *v == 'Y');
}
