// The command line of mline: options, checks, and the run of the chosen command.
#pragma once

namespace mline {

// The whole program: 0 on success, 1 when the run could not be done (a target out of reach,
// a file that cannot be written), 2 on bad input.
int run_command_line(int argc, char** argv);

} // namespace mline
