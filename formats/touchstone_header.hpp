// The comment lines at the head of a Touchstone file, so that the file says what made it:
// the tool and its version, the line type, every input with its unit, the models, and
// which characteristic impedance the network uses. Generic over the line type: the caller
// lists the inputs and models of its type.
#pragma once

#include <string>
#include <vector>

namespace mline {

struct touchstone_input {
    std::string name;    // "h"
    std::string value;   // "0.0016 m", shortest round-trip in the SI unit
    std::string meaning; // "substrate height"
};

struct touchstone_facts {
    std::string tool;      // "mline 1.0.0"
    std::string line_type; // "microstrip"
    std::vector<touchstone_input> inputs;
    std::vector<std::string> models;
    std::string network;            // which Zc and gamma make the S-parameters
    std::vector<std::string> ports; // what each port is, when there are more than two
};

void append_touchstone_header(std::string& out, const touchstone_facts& facts);

} // namespace mline
