// The options of mline board FILE read as a line command reads its own: the targets as
// numeric inputs with their units and lists, the words checked against their tables.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tools/mline/cli/command_options.hpp"
#include "tools/mline/commands/board_command.hpp"

namespace mline {

// The request, or why the options are bad (status 2); warnings about the values join notes.
std::variant<board_request, run_failure> board_request_of(const command_options& options,
                                                          std::vector<std::string>& notes);

} // namespace mline
