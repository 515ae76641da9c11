// The named choices of the word options (--dispersion, --model, --format, ...): one table
// each, holding the name the user types, the old spellings still accepted, and the label
// that messages, plots and file headers show. Names are matched without regard to case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "lines/line_family.hpp"
#include "lines/roughness_models.hpp"

namespace mline {

struct choice {
    std::string_view name;             // as typed: "kirschning-jansen"
    std::string_view aliases;          // older spellings, space separated: "kj"
    std::string_view label;            // in messages and headers: "Kirschning-Jansen"
    std::string_view meaning;          // in the help
    int value;                         // the enumerator it stands for
    std::string_view short_label = {}; // in plot titles: "KJ"; empty: the label

    std::string_view title_label() const { return short_label.empty() ? label : short_label; }
};

struct choice_table {
    std::string_view option; // "--dispersion"
    std::string_view what;   // "dispersion model", for messages
    std::span<const choice> choices;
    std::size_t default_index = 0;

    // The names, in order ("kirschning-jansen, hammerstad-jensen or none").
    std::string names_text() const;
    std::vector<std::string> names() const;
    // The help of the option: each name with its meaning, the default marked.
    std::string help() const;
};

// The choice that text names, or an error naming the option, the choices and the nearest.
std::variant<const choice*, parse_error> find_choice(const choice_table& t, std::string_view text);

const choice_table& dispersion_choices();
const choice_table& model_choices();
const choice_table& format_choices();
const choice_table& touchstone_choices();
const choice_table& units_choices();
const choice_table& dielectric_choices();
const choice_table& roughness_choices();
const choice_table& solver_choices();
const choice_table& conductor_loss_choices();
const choice_table& zc_choices();

// The entry of an enumerator in its table.
const choice& dispersion_choice(lines::dispersion_model d);

} // namespace mline
