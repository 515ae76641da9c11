/*
 * Turns a span of key columns into the table's column list, in the order of the span. Each entry
 * holds the address of a key, not a copy, so the array behind the span must outlive the returned
 * table.
 */
#include "tools/mline/table_layouts.hpp"

namespace mline {

std::vector<table_column> plain_table(std::span<const column> keys, bool with_length_losses) {
    std::vector<table_column> t;
    for (const column& c : keys)
        t.push_back({&c, std::nullopt});
    if (with_length_losses) {
        t.push_back({&conductor_loss_over_length_column(), std::nullopt});
        t.push_back({&dielectric_loss_over_length_column(), std::nullopt});
    }
    return t;
}

std::vector<table_column> classic_table(std::span<const column> keys, bool synthesis) {
    std::vector<table_column> t;
    for (const column& c : keys) {
        std::optional<fixed_field> f;
        if (synthesis) {
            if (c.key == "w_m") f = fixed_field{10, 3};
            if (c.key == "len_m" || c.key == "wavelength_m") f = fixed_field{10, 5};
        } else if (c.key == "z0_ohm" || c.key == "z0_static_ohm") {
            f = fixed_field{10, 3};
        }
        t.push_back({&c, f});
        // The percentage is no key of the span: it is added right after the error in ohms, so it
        // appears only where z0_error_ohm is among the keys of a synthesis.
        if (synthesis && c.key == "z0_error_ohm")
            t.push_back({&relative_error_percent_column(), fixed_field{10, 2}});
    }
    return t;
}

} // namespace mline
