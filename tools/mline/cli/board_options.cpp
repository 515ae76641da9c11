/*
 * Turns the parsed options of the board command into a board_request, or into the failure to
 * report. Numeric options go through the shared read_inputs first, and only those actually given
 * are copied, so the others keep the request's own defaults. The solver must be settled before the
 * accuracy, which depends on it.
 */
#include "tools/mline/cli/board_options.hpp"

#include "engine/inputs/number_text.hpp"
#include "tools/mline/cli/input_reading.hpp"
#include "tools/mline/cli/run_checks.hpp"
#include "tools/mline/commands/thread_count.hpp"

namespace mline {

std::variant<board_request, run_failure> board_request_of(const command_options& options,
                                                          std::vector<std::string>& notes) {
    board_request q;
    q.file = options.text("file");
    run_inputs in;
    if (auto f = read_inputs(options, command_id::board, nullptr, in, notes)) return *f;
    if (in.given(input_id::z0)) q.z0 = in.values_of(input_id::z0);
    if (in.given(input_id::zdiff)) q.zdiff = in.values_of(input_id::zdiff);
    if (in.given(input_id::s)) q.s = in.values_of(input_id::s);
    if (in.given(input_id::f)) {
        if (in.values_of(input_id::f).size() > 1)
            return bad_input("--f " + in.texts[static_cast<std::size_t>(input_id::f)] +
                             ": board takes one frequency");
        // The number has been read in hertz, so the request gets it as text with the base unit,
        // whatever prefix was written.
        q.f = shortest(in.values_of(input_id::f).front()) + "Hz";
    }
    if (options.given("--planes")) q.planes = comma_list(options.text("--planes"));
    // Both words are looked up here first, so that a wrong one returns its message before chosen()
    // is called below.
    for (const choice_list* t :
         std::initializer_list<const choice_list*>{&solver_choices(), &format_choices()}) {
        if (!options.given(std::string(t->option))) continue;
        const auto found = t->find(options.text(std::string(t->option)));
        if (auto* e = std::get_if<parse_error>(&found)) return bad_input(e->message);
    }
    // The field solver is the default when no solver is named.
    q.field =
        !options.given("--solver") || options.chosen(solver_choices()).value == solver_kind::field;
    q.format = options.chosen(format_choices()).value;
    if (options.given("--accuracy")) {
        if (!q.field) return bad_input("--accuracy: needs --solver field");
        q.accuracy = options.text("--accuracy");
    }
    q.threads = options.given("--threads") ? static_cast<unsigned>(options.count("--threads"))
                                           : default_thread_count();
    return q;
}

} // namespace mline
