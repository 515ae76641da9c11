// The signal dispositions the program was started with, and what the commands it starts
// get back of them. The run-time ignores the two signals that a failed write raises, so
// that such a write fails with its error and is reported like any other; the commands of
// the end-of-run pause get the dispositions the program inherited, not its own.
#pragma once

#include <signal.h>

// Records how SIGPIPE and SIGXFSZ were inherited and ignores both: a write to a pipe whose
// reader has gone then fails with EPIPE, and a write past the file-size limit with EFBIG,
// instead of ending the process by the signal. A second call does nothing.
void vex_ignore_write_signals();

// The signal state of a command the program starts, as posix_spawn takes it.
struct vex_command_signals {
    sigset_t defaults; // set to the default action: every signal not inherited ignored
    sigset_t mask;     // blocked: none
};

// A signal the program was started with ignored stays ignored in the command (a run under
// nohup protects the commands typed at the pause from the hang-up too); the program's own
// changes are undone: its handlers, the signals it blocks for the console-event thread and
// its ignoring of the write signals. Any signal the run-time leaves ignored it found ignored.
vex_command_signals vex_signals_for_commands();
