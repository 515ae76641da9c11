// Placeholder dialog: only the menu question.
#include "calculator/dialog.hpp"

#include "console/output.hpp"

void run_main_dialog() {
    using namespace vex_notation;
    vex_wseq_fmt({nl, "An ANALYSIS problem (1) or a DESIGN problem (2)?", nl});
}
