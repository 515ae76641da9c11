// The main dialog: one pass through the menu question, at most one job and the end-of-run
// pause. Every prompt is one output statement and every reply one read statement, in the
// order the user sees them.
#include "calculator/dialog.hpp"

#include <cstdint>

#include "calculator/analysis.hpp"
#include "calculator/design.hpp"
#include "classic/conversions.hpp"
#include "console/list_read.hpp"
#include "console/output.hpp"
#include "console/pause.hpp"
#include "runtime/startup.hpp"

namespace {

// The dialog's variables live for the whole run and start at zero: a reply that supplies
// no value (a null value or a slash) leaves the previous value in place.
std::int32_t choice;
float er, h, w, z, eeff;

void ask_substrate() {
    using namespace vex_notation;
    vex_wseq_fmt({nl, "Input the dielectric constant of the substrate", nl});
    vex_list_read_real(er);
    vex_wseq_fmt({nl, "Input the height of the substrate (Unit: mm)", nl});
    vex_list_read_real(h);
    h = classic::mm_to_metres(h);
}

void analysis_job() {
    using namespace vex_notation;
    ask_substrate();
    vex_wseq_fmt({nl, "Input the width of the microstrip (Unit: mm)", nl});
    vex_list_read_real(w);
    w = classic::mm_to_metres(w);
    analyze_microstrip(er, h, w, eeff, z);
    vex_wseq_fmt({nl, "Zc is:", F(10, 3), "   Ohms", nl}, z);
}

void design_job() {
    using namespace vex_notation;
    ask_substrate();
    vex_wseq_fmt(
        {nl, "Input the desired characteristic impedance", " of the microstrip (Unit: ohm)", nl});
    vex_list_read_real(z);
    design_microstrip(er, h, z);
}

} // namespace

void run_main_dialog() {
    using namespace vex_notation;
    vex_check_fdiv();
    vex_wseq_fmt({nl, "An ANALYSIS problem (1) or a DESIGN problem (2)?", nl});
    vex_list_read_integer(choice);
    if (choice == 1)
        analysis_job();
    else if (choice == 2)
        design_job();
    vex_pause("", 0);
}
