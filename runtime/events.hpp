// Console events: control-C (SIGINT), control-BREAK (SIGQUIT), window-CLOSE (SIGHUP),
// taken on a thread of their own.
#pragma once

// Blocks the three signals in the calling thread (and so in every thread created after it)
// and starts the thread that waits for them.
void vex_start_console_events();

// Handles event 0, 1 or 2: message 200, closing of the units, end of the process; an event
// that finds the ending claimed by another report writes nothing and waits for that end.
// Returns for any other event.
void vex_console_event(int event);

// For the normal end, before it claims the ending: a console event taken or pending by now
// is handled instead (its report and status end the run), and then this does not return.
// Returns when none has arrived; the event thread keeps running, and an event that arrives
// afterwards ends the run only when it claims the ending before the normal end does.
void vex_settle_console_events();

// For a console read that failed or met the end of its input: a hang-up ends the terminal's
// input at the same moment as it signals the process. When a console event has arrived,
// waits for its handling to report it and end the process (its report and status take
// precedence); returns at once otherwise, and always on the event thread itself.
// fd is the descriptor whose read just ended: when it is a terminal (or was one until a
// hang-up), the hang-up's signal may still be on its way, and the wait for it is longer.
void vex_yield_to_console_event(int fd);
