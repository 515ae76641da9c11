// A reader of the Touchstone files the line tool writes, versions 1.1 and 2.0, for the tests:
// it checks the structure it reads (the option line, 2.0's keywords, the count of numbers and
// of frequencies, "[End]") and gives every network as complex S-parameters.
#pragma once

#include <complex>
#include <string>
#include <vector>

struct touchstone_file {
    std::string version = "1.1";
    std::string format; // "RI", "MA" or "DB"
    double r_ohm = 50;
    int ports = 0;
    std::vector<double> references_ohm; // 2.0's [Reference], else r_ohm on every port
    std::string mixed_mode_order;       // 2.0's [Mixed-Mode Order], else empty
    std::vector<double> f_hz;
    // s[k][i * ports + j] = S(i+1)(j+1) at f_hz[k]
    std::vector<std::vector<std::complex<double>>> s;
};

// ports: the count a 1.1 file holds (its name's .sNp); 2.0 files say it themselves.
// Throws std::runtime_error naming what is malformed.
touchstone_file read_touchstone(const std::string& text, int ports);
