// What an analyze or synthesize run writes: every key of the run in CSV and JSON; in the
// table, for a sweep, the swept inputs and the main results within 100 columns, and for a
// single point the vertical view of every quantity. --columns chooses the keys of every
// format: the swept inputs first, then the chosen keys.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mline/commands/commands.hpp"

namespace mline {

// A sweep's default table stays within this many columns.
inline constexpr std::size_t sweep_table_width = 100;

// columns_of_run and plottable_quantities (commands.hpp) are made here.

// Every key of a run: what CSV and JSON write, --columns and --y may name.
std::vector<const quantity*> run_keys(const run_settings& s, bool synthesis);

// Why the option cannot name key k among the run's keys, or nullopt when it is one of them;
// the message lists also_known before the keys.
std::optional<run_failure> check_run_key(std::string_view option, const std::string& k,
                                         std::span<const quantity* const> keys,
                                         std::string_view also_known = "");

// The keys of --columns, checked before anything is written.
std::optional<run_failure> check_columns_request(const run_settings& s, bool synthesis);

} // namespace mline
