// The Python front end's run: the inputs and words of one call of analyze, synthesize or
// sparams made into the engine's run_inputs and run_settings, checked step by step as the
// command line checks them, with every message in the Python argument names.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"

namespace mline::python {

enum class py_command { analyze, synthesize, sparams };

// One numeric argument: its values (each point's, or every unique value) and its text for
// messages ("0.2mm", or the values written out).
struct py_input {
    std::vector<double> values;
    std::string text;
};

// An argument the command does not take: Python's TypeError.
struct wrong_argument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether the command takes the input.
bool takes_input(py_command c, input_id i);

struct py_request {
    py_command command = py_command::analyze;
    // The numeric arguments by Python name, in the order written.
    std::vector<std::pair<std::string, py_input>> inputs;
    // The word arguments by Python name ("line", "solver", "dispersion", ...).
    std::map<std::string, std::string> words;
    bool mixed_mode = false;
    unsigned threads = 1;
};

// The Python name of an input ("mask_t" for --mask-t, "length" for --len).
std::string python_name(input_id i);
// The input of a Python name, or nothing.
std::optional<input_id> input_of_python_name(std::string_view name);
// The text with every option ("--mask-t") said as its Python name ("mask_t").
// The Python name of a quantity or option the engine names ("mask-t" gives "mask_t").
std::string python_spelling(std::string_view name);
std::string in_python_words(std::string_view text);

// The checked run: values as given (sparams keeps the frequencies' order), notes to warn of.
struct py_run {
    run_inputs in;
    run_settings settings;
    std::vector<std::string> notes;
};

// Makes the run; each input's values become its list as they are (the caller gives unique
// sorted values for analyze and synthesize). Bad input throws std::invalid_argument (Python's
// ValueError) with the command line's message in Python words.
void make_run(const py_request& r, py_run& run);

// The values of one text as the command line reads them, in the input's unit; bad text
// throws std::invalid_argument.
std::vector<double> parse_values(const std::string& name, const std::string& text);

} // namespace mline::python
