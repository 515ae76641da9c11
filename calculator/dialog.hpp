// The main dialog: menu question, at most one job, end-of-run pause.
#pragma once

void run_main_dialog();
