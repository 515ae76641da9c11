// sparams: the Touchstone file of a line section over the frequencies, from the row engine,
// for every front end (the command line writes it to its output, the Python module keeps it
// in memory).
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "engine/warnings.hpp"
#include "formats/text_sink.hpp"
#include "lines/propagation.hpp"

namespace mline {

// A curve of the S-parameters a front end can draw: the name it is chosen by, and the one a
// legend shows.
struct sparams_curve {
    std::string_view key, name;
};

// A single line's two-port: S11, S21. A pair's four-port (ports 1 and 2 at the near end):
// S11, S21 (near-end crosstalk), S31 (through), S41 (far-end crosstalk), and its mixed-mode
// Sdd11, Sdd21, Scc11, Scc21. A symmetric pair converts no mode: its Sdc and Scd are zero, and
// not offered.
std::span<const sparams_curve> sparams_curves(bool pair);
// Drawn when none is chosen: S11 and S21, or a pair's Sdd11 and Sdd21.
std::vector<std::string> default_sparams_curves(bool pair);

// The S-parameters of each frequency's line, for the front end's pictures.
struct sparams_trace {
    std::string title;
    bool pair = false;
    double zref_ohm = 50; // each single-ended port's reference
    bool log_f = false;
    std::vector<double> f_hz;
    // One per frequency: the values of sparams_curves(pair), in their order.
    std::vector<std::vector<std::complex<double>>> s;
};

// Writes the file to out, and fills trace, when not null, with the S-parameters written.
// Only f may have more than one value, increasing. The first frequency without
// S-parameters ends the run with its failure (a run whose first frequency fails writes
// nothing); the messages name the inputs in braces ("{f}").
std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s, text_sink& out,
                                       run_warnings& warn, sparams_trace* trace);

} // namespace mline
