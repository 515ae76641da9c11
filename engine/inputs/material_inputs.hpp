// What the material options make of a run's inputs: a --substrate preset gives --er, --tand
// and --f-ref where they are not written, --metal and --sigma give --rho, and a wideband
// dielectric is checked to fit every value it will be asked for.
#pragma once

#include <optional>
#include <string>

#include "engine/inputs/materials_file.hpp"
#include "engine/inputs/run_inputs.hpp"

namespace mline {

struct material_words {
    std::string substrate; // --substrate NAME, empty when not given
    std::string metal;     // --metal NAME
    dielectric_model dielectric = dielectric_model::constant;
    // The presets that substrate is looked up in (the front end loads them when it is given).
    const std::vector<mline::substrate>* presets = nullptr;
    bool er_solved = false; // a synthesis solves the permittivity: none need be given
};

struct material_choice {
    std::optional<substrate> preset; // the --substrate entry
    std::string metal;               // the metal's name, as the table spells it
};

// Fills in the inputs; the error is bad input (exit status 2).
std::optional<std::string> apply_materials(const material_words& words, run_inputs& in,
                                           material_choice& chosen);

} // namespace mline
