// The named choices of the word options (--dispersion, --model, --format, ...): one table
// each, typed by what its choices stand for, holding the name the user types, the old
// spellings still accepted, and the label that messages, plots and file headers show. Names
// are matched without regard to case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/inputs/quantity.hpp"
#include "engine/inputs/run_inputs.hpp"
#include "engine/run_settings.hpp"
#include "lines/line_family.hpp"
#include "lines/roughness_models.hpp"

namespace mline {

// What a choice says, whatever it stands for.
struct choice_words {
    std::string_view name;             // as typed: "kirschning-jansen"
    std::string_view aliases;          // older spellings, space separated: "kj"
    std::string_view label;            // in messages and headers: "Kirschning-Jansen"
    std::string_view meaning;          // in the help
    std::string_view short_label = {}; // in plot titles: "KJ"; empty: the label

    std::string_view title_label() const { return short_label.empty() ? label : short_label; }
};

// A choice and the value it stands for.
template <class V>
struct choice : choice_words {
    V value;
};

// What every table has, whatever its values: the option, the names, the help and the match.
class choice_list {
  public:
    std::string_view option; // "--dispersion"
    std::string_view what;   // "dispersion model", for messages
    std::size_t default_index = 0;

    std::size_t size() const { return entries_.size(); }
    const choice_words& words(std::size_t i) const { return *entries_[i]; }
    // The names, in order ("kirschning-jansen, hammerstad-jensen or none").
    std::string names_text() const;
    std::vector<std::string> names() const;
    // The help of the option: each name with its meaning, the default marked.
    std::string help() const;
    // The index of the choice that text names, or an error naming the option, the choices
    // and the nearest.
    std::variant<std::size_t, parse_error> find(std::string_view text) const;

  protected:
    choice_list(std::string_view option, std::string_view what,
                std::vector<const choice_words*> entries, std::size_t default_index)
        : option(option), what(what), default_index(default_index), entries_(std::move(entries)) {}

  private:
    std::vector<const choice_words*> entries_;
};

template <class V>
class choice_table : public choice_list {
  public:
    choice_table(std::string_view option, std::string_view what, std::span<const choice<V>> c,
                 std::size_t default_index = 0)
        : choice_list(option, what, words_of(c), default_index), choices_(c) {}

    const choice<V>& operator[](std::size_t i) const { return choices_[i]; }
    // The entry of a value; the first when none holds it.
    const choice<V>& of(V value) const {
        for (const choice<V>& c : choices_)
            if (c.value == value) return c;
        return choices_.front();
    }

  private:
    std::span<const choice<V>> choices_;
    static std::vector<const choice_words*> words_of(std::span<const choice<V>> c) {
        std::vector<const choice_words*> out;
        for (const choice<V>& x : c)
            out.push_back(&x);
        return out;
    }
};

// sparams --zc: the network's characteristic impedance.
enum class zc_kind { real, complex };

const choice_table<lines::dispersion_model>& dispersion_choices();
const choice_table<line_model>& model_choices();
const choice_table<output_format>& format_choices();
const choice_table<touchstone_format>& touchstone_choices();
const choice_table<touchstone_version>& touchstone_version_choices();
// --units: each choice stands for the length unit of that name (find_length_unit).
const choice_table<std::string_view>& units_choices();
const choice_table<std::string_view>& loss_unit_choices();  // --loss-unit
const choice_table<std::string_view>& delay_unit_choices(); // --delay-unit
const choice_table<dielectric_model>& dielectric_choices();
const choice_table<lines::roughness_model>& roughness_choices();
const choice_table<solver_kind>& solver_choices();
const choice_table<lines::conductor_loss_model>& conductor_loss_choices();
const choice_table<zc_kind>& zc_choices();

// Every table, in the order above: the order in which the words given are checked.
std::span<const choice_list* const> all_choice_lists();

} // namespace mline
