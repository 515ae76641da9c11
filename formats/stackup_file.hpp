// A cross-section described in a TOML file (--stackup FILE.toml): layers from the bottom up,
// planes (with cut-outs), a solder mask, side walls and any number of named conductors.
// Lengths are strings with their unit ("0.2mm", "35um", "1.4mil") or numbers in metres.
// Every value is finite and inside its range (sizes from 1 nm to 1 m, er from 1 to 10000),
// and a conductor's name holds letters, digits, '_' and '-' only: it is a part of the keys.
// A [parameters] table names values ("w = \"0.12mm\""), and any numeric value may be an
// expression over them (formats/expression.hpp): the file is a function of its parameters.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"
#include "fields/cross_section.hpp"
#include "formats/expression.hpp"

namespace mline {

// A parameter of the file, with its value there.
struct stackup_parameter {
    std::string name;
    std::string text; // as written
    int line = 0;
    double value = 0;                  // a length in metres
    dimension kind = dimension::plain; // length, plain or either (zero)
};

// A value given to a parameter in place of the file's.
struct parameter_setting {
    std::size_t index; // into parameters()
    double value;
    bool length; // a length (metres), else a plain number
};

// A stackup file read once (its TOML and its expressions compiled), whose cross-section is
// made for any values of its parameters. Copies share the compiled expressions: one thread
// at a time makes cross-sections of a model and its copies.
class stackup_model {
  public:
    const std::vector<stackup_parameter>& parameters() const;
    std::optional<std::size_t> find_parameter(std::string_view name) const;
    std::vector<std::string> parameter_names() const;

    // The cross-section with the parameters set (the others as the file gives them, those
    // defined from a set one following it). An error names the file, the line and the key:
    // a value of the set parameters may take another out of its range.
    std::variant<fields::cross_section, parse_error>
    cross_section_at(std::span<const parameter_setting> set = {}) const;
    // Every parameter's value with these set (in metres for a length).
    std::vector<double> parameter_values_at(std::span<const parameter_setting> set = {}) const;

    struct data;
    explicit stackup_model(std::shared_ptr<data> d) : d_(std::move(d)) {}

  private:
    std::shared_ptr<data> d_;
};

// The file's text read: its TOML, its parameters (an unknown name, a cycle or a syntax error
// names the line) and the cross-section of the file's own values, checked as read_stackup
// checks it.
std::variant<stackup_model, parse_error> parse_stackup(std::string_view toml_text,
                                                       std::string_view file_name);

// The cross-section of a file's text; an error names the file, the line and the key. The
// cross-section is not yet validated (fields::validate names the part at fault). Names whose
// pairs give one key part twice (a with b_c, a_b with c) are refused.
std::variant<fields::cross_section, parse_error> read_stackup(std::string_view toml_text,
                                                              std::string_view file_name);

// The part of an output key that names two signals, the first not after the second in the
// file's order: "a_b" (c_a_b_f_per_m).
std::string signal_pair_key(std::string_view first, std::string_view second);

} // namespace mline
