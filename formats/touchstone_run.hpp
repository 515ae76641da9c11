// sparams: the Touchstone file of a line section over the frequencies, from the row engine,
// for every front end (the command line writes it to its output, the Python module keeps it
// in memory).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "engine/warnings.hpp"
#include "formats/text_sink.hpp"
#include "lines/propagation.hpp"

namespace mline {

// The two-port each frequency's line holds, for the front end's pictures.
struct sparams_trace {
    std::string title;
    // The two-port drawn: a single line's, or a pair's differential one (Sdd11, Sdd21 with
    // the differential reference 2 Zr).
    std::string reflection = "S11", transmission = "S21";
    double zref_ohm = 50;
    bool log_f = false;
    std::vector<double> f_hz;
    std::vector<lines::two_port> s; // one per frequency
};

// Writes the file to out, and fills trace, when not null, with the S-parameters written.
// Only f may have more than one value, increasing. The first frequency without
// S-parameters ends the run with its failure (a run whose first frequency fails writes
// nothing); the messages name the inputs in braces ("{f}").
std::optional<run_failure> run_sparams(const run_inputs& in, const run_settings& s, text_sink& out,
                                       run_warnings& warn, sparams_trace* trace);

} // namespace mline
