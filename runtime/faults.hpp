// Processor faults: SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE, reported by the run-time.
#pragma once

// Installs the fault handler on an alternate signal stack: the fault guard around the
// run-time initialisation and the main dialog.
void vex_install_fault_guard();

// Raises a non-continuable fault (the debug fault of VEX_GENERATE_DEBUG_EXCEPTION); the
// fault handler reports it as message 169, which ends the run.
void vex_raise_noncontinuable();
