// Processor faults: SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE, reported by the run-time.
#pragma once

// Installs the fault handler on an alternate signal stack: the fault guard around the
// run-time initialisation and the main dialog.
void vex_install_fault_guard();
