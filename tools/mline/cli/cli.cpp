/*
 * Carries one run of the tool from the argument words to an exit status. The options are
 * registered on a CLI11 app, some requirements are lifted after a look at the raw words, and then
 * the words are checked, parsed and handed to the chosen command. The stackup, board and line runs
 * have a common shape: settle the options, open the destination, compute, look for a write
 * failure, finish the output, then finish the warnings. Errors travel as run_failure values until
 * told() prints one and yields its status. Failed rows or a broken limit give status 1 even when
 * the output was written.
 */
#include "tools/mline/cli/cli.hpp"
#include "tools/mline/cli/option_table.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tools/mline/cli/argument_check.hpp"
#include "tools/mline/cli/board_options.hpp"
#include "tools/mline/cli/command_options.hpp"
#include "tools/mline/cli/option_spelling.hpp"
#include "tools/mline/cli/run_checks.hpp"
#include "tools/mline/commands/board_command.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/commands/thread_count.hpp"
#include "tools/mline/files/atomic_file.hpp"
#include "tools/mline/files/destination.hpp"
#include "tools/mline/files/user_materials.hpp"
#include "tools/mline/output/board_view.hpp"
#include "tools/mline/output/keys_listing.hpp"
#include "tools/mline/output/materials_listing.hpp"
#include "tools/mline/plots/field_picture.hpp"
#include "tools/mline/plots/plot_collector.hpp"
#include "tools/mline/plots/plot_sparams.hpp"

#ifndef MLINE_VERSION
// Used when the build defines no version. The macro must expand to a string literal, because
// describe() joins it to "mline " by literal concatenation.
#define MLINE_VERSION "0"
#endif

namespace mline {

namespace {

// The engine names inputs in braces ("{w}"); the command line says them as its options.
void complain(const std::string& message) {
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    std::fprintf(stderr, "mline: %s\n", in_option_words(message).c_str());
}

// Used both directly, for notes gathered while reading options, and as the callback of
// run_warnings. Printing a warning does not by itself change the exit status.
void warn_of(const std::string& text) {
    std::fprintf(stderr, "mline: warning: %s\n", in_option_words(text).c_str());
}

// The failure told, and its status.
int told(const run_failure& f) {
    complain(f.message);
    return f.status;
}

// Text for standard output, with the status of its writing.
int print(const std::string& text) {
    output_sink sink(STDOUT_FILENO);
    sink.append(text);
    // The result of flush() decides the status, so text that could not be written ends the command
    // with 1 and not with silent success.
    if (sink.flush()) return 0;
    complain(std::string("cannot write standard output: ") + std::strerror(sink.errno_value()));
    return 1;
}

void describe(CLI::App& app) {
    app.set_version_flag("--version", "mline " MLINE_VERSION);
    // Exactly one subcommand is required. A run without one fails in the parse, before the switch
    // in run_command_line() asks which command was given.
    app.require_subcommand(1);
    app.footer("Lengths and frequencies carry their unit: 1.6mm, 35um, 10mil, 0.062in, 1oz,\n"
               "2.4GHz (a bare number is an error, zero excepted; --units mm makes bare lengths\n"
               "millimetres). Any numeric option may be a list a,b,c, a range START:STOP:COUNT,\n"
               "START:STOP:step=STEP or START:STOP:COUNT:log; several give every combination,\n"
               "the last written fastest. Run mline COMMAND --help for a command's options;\n"
               "see mline(1).");
}

// With --stackup the file gives the cross-section: the options that describe it are not
// required.
void relax_for_stackup(const command_options& options, const std::vector<std::string>& args) {
    // This runs before the parse, so the raw words are all there is to look at. Both "--stackup
    // FILE" and "--stackup=FILE" are recognised; the "=" keeps a longer option name with the same
    // beginning from matching.
    bool stackup = false;
    for (const std::string& a : args)
        stackup = stackup || a == "--stackup" || a.starts_with("--stackup=");
    if (!stackup) return;
    for (const option_row& r : option_table())
        for (command_id c : {command_id::analyze, command_id::synthesize}) {
            // Only options that a stackup run refuses are relaxed. A required option that still
            // applies with a stackup stays required, so the parser goes on reporting it when it is
            // missing.
            if (!r.required || r.stackup != with_stackup::refused || !takes(r.commands, c))
                continue;
            if (CLI::Option* o = options.command(c).get_option_no_throw(long_name(r)))
                o->required(false);
        }
}

// synthesize --solve: the height may be solved, so the parser does not require it (the plan
// does, when it is not solved).
void relax_for_solve(const command_options& options, const std::vector<std::string>& args) {
    // The height is relaxed whatever --solve names, since its value has not been read yet.
    bool solve = false;
    for (const std::string& a : args)
        solve = solve || a == "--solve" || a.starts_with("--solve=");
    if (!solve) return;
    if (CLI::Option* o =
            options.command(command_id::synthesize).get_option_no_throw(option_name(input_id::h)))
        o->required(false);
}

// The words checked, then parsed; a status when that ends the run (help, version, an error).
std::optional<int> parse(CLI::App& app, const std::vector<std::string>& args) {
    // The words are checked first, so that every mistake is told in the tool's words.
    const checked_arguments checked = check_arguments(app, args);
    // A mistake found here ends the run with status 2 before CLI11 sees the words.
    if (checked.error) {
        complain(*checked.error);
        return 2;
    }
    // The help and version exceptions derive from ParseError, so their handlers must come first;
    // otherwise a request for help would be reported as an error with status 2. For those,
    // app.exit() prints the text and gives the status.
    try {
        // CLI11 takes a vector of arguments in reverse order and consumes it from the back, hence
        // a reversed copy that may be changed. The words come from the check's result, not from
        // args.
        std::vector<std::string> reversed(checked.args.rbegin(), checked.args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        complain(parse_error_text(app, e));
        return 2;
    }
    return std::nullopt;
}

int run_completion(const CLI::App& app, const command_options& options) {
    const std::string& name = options.text("shell");
    if (name.empty()) return told(bad_input("completion needs the shell: bash, zsh or fish"));
    const std::optional<shell> sh = find_shell(name);
    if (!sh)
        return told(bad_input("completion " + name + ": unknown shell; choose bash, zsh or fish"));
    // The menu is built from the app and the word lists of the options, so the script follows what
    // is registered there and needs no list of its own.
    return print(completion_script(completion_menu_of(app, options.completion_words()), *sh));
}

int run_materials(const command_options& options) {
    auto all = load_substrates();
    if (auto* e = std::get_if<parse_error>(&all)) return told(bad_input(e->message));
    const auto& list = std::get<std::vector<substrate>>(all);
    return print(options.flag("--names") ? substrate_names(list)
                                         : materials_listing(list, user_materials_path()));
}

int run_keys(const command_options& options) {
    const std::string& line = options.text("--line");
    // Stays null without --line, and keys_listing() then receives null. A name that is not found
    // returns below and never reaches the listing.
    const line_type_entry* only = nullptr;
    if (!line.empty() && !(only = find_line_type(line)))
        return told(bad_input("keys --line " + line + ": unknown line type; the types are " +
                              line_type_names()));
    const std::string listing = keys_listing(only);
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    // The count returned by fwrite is not looked at: a failed write sets the stream's error flag,
    // which ferror() reads, and fflush() reports a failure of bytes still in the buffer.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// analyze --stackup FILE: only the frequencies, the format, the output and the solver's
// accuracy apply; the file gives the rest.
int run_stackup_command(const line_run& r) {
    if (auto f = stackup_refusal(r)) return told(*f);
    run_settings s;
    // A stackup run uses the field solver whatever --solver holds by default. Only the solver
    // accuracy in s is carried into the request below.
    s.solver = solver_kind::field;
    if (auto f = field_solver_settings(field_words(r.options), r.in, s)) return told(*f);
    stackup_request q;
    q.file = r.options.text("--stackup");
    q.f_hz = r.in.values_of(input_id::f);
    q.format = r.options.chosen(format_choices()).value;
    q.solver = s.field.solver;
    q.picture = r.options.text("--picture");
    if (r.command == command_id::synthesize) {
        q.synthesis = true;
        if (r.options.given("--solve")) q.solve = comma_list(r.options.text("--solve"));
        // The frequency is left out because it already went into q.f_hz. The other given inputs
        // become targets in the order recorded by in.order.
        for (input_id i : r.in.order)
            if (r.in.given(i) && i != input_id::f) q.targets.push_back({i, r.in.values_of(i)});
    }
    // A repeatable option's values are joined by line ends.
    if (r.options.given("--set")) {
        const std::string& sets = r.options.text("--set");
        // Splits at line ends only, so a comma stays inside its value. For "w=1mm", a line end and
        // "h=2mm", the first end is 5 and the next start 6; then find() gives npos, and substr()
        // with the huge length npos - 6 takes the rest.
        for (std::size_t at = 0;;) {
            const std::size_t end = sets.find('\n', at);
            q.sets.push_back(sets.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    q.bare_length = r.bare_length;
    if (r.options.given("--columns")) q.columns = comma_list(r.options.text("--columns"));
    q.max_rows = r.options.given("--max-rows") ? r.options.count("--max-rows") : default_max_rows;
    // Without --dpi the request keeps its own initial value.
    if (r.options.given("--dpi")) q.png_dpi = static_cast<int>(r.options.count("--dpi"));
    // The field solver fills its matrices on the run's threads: the output is the same.
    q.solver.threads = r.options.given("--threads")
                           ? static_cast<unsigned>(r.options.count("--threads"))
                           : default_thread_count();
    // Sign-off: items separated by commas, or by line ends where the option is repeated.
    const auto items = [&](const char* name) {
        std::vector<std::string> out;
        if (!r.options.given(name)) return out;
        // The first item is opened before any character is read, so out.back() is valid from the
        // start. Each separator opens another: "a,b", a line end and "c" give three items, and
        // "a,,b" gives an empty one in the middle. Spaces are kept.
        out.emplace_back();
        for (char c : r.options.text(name))
            if (c == ',' || c == '\n')
                out.emplace_back();
            else
                out.back() += c;
        return out;
    };
    q.tolerances = items("--tolerance");
    q.limits = items("--limit");
    // These two only shape the sampling, so without it they are refused instead of being ignored
    // without a word.
    for (const char* name : {"--seed", "--distribution"})
        if (r.options.given(name) && !r.options.given("--monte-carlo"))
            return told(bad_input(std::string(name) + ": needs --monte-carlo"));
    if (r.options.given("--monte-carlo")) {
        q.monte_carlo.samples = r.options.count("--monte-carlo");
        if (r.options.given("--seed")) q.monte_carlo.seed = r.options.count("--seed");
        // An absent option and the word "uniform" both set nothing, so they rely on the
        // distribution the request starts with. The comparison is exact, with regard to case.
        const std::string& d = r.options.text("--distribution");
        if (d == "normal")
            q.monte_carlo.distribution = sample_distribution::normal;
        else if (!d.empty() && d != "uniform")
            return told(bad_input("--distribution " + d + ": choose uniform or normal"));
    }
    // The kind is filled by the check and not read again here; the call serves to refuse a bad
    // picture name before the solving starts.
    plot_file_kind kind = plot_file_kind::svg;
    if (!q.picture.empty())
        if (auto f = check_plot_file_name("--picture", q.picture, kind)) return told(*f);
    // Opened only after the options have been accepted, so a refused option returns before the
    // output is touched.
    destination out(r.options.text("--output"));
    if (auto f = out.opening_failure()) return told(*f);
    run_warnings warn(warn_of);
    bool limits_broken = false;
    std::optional<run_failure> failure = run_stackup(q, out.sink(), warn, &limits_broken);
    // A write failure replaces whatever the run returned, so the user is told about the output
    // itself. The output is finished only if neither the run nor the writing failed, while the
    // warnings are finished in both cases, ahead of the failure message.
    if (auto f = out.write_failure()) failure = f;
    if (!failure) failure = out.finish();
    warn.finish();
    if (failure) return told(*failure);
    return warn.failed_rows() > 0 || limits_broken ? 1 : 0;
}

int run_board_command(const command_options& options) {
    std::vector<std::string> notes;
    auto request = board_request_of(options, notes);
    if (auto* f = std::get_if<run_failure>(&request)) return told(*f);
    // The notes are printed only for an accepted request; a refused one is told by its error
    // alone.
    for (const std::string& n : notes)
        warn_of(n);
    // Refers into the variant, which must stay alive and unchanged until board_view() has used the
    // request.
    const board_request& q = std::get<board_request>(request);
    destination out(options.text("--output"));
    if (auto f = out.opening_failure()) return told(*f);
    run_warnings warn(warn_of);
    // The run hands back a whole result and never sees the sink, so nothing is appended when it
    // fails. The stackup run differs: it writes to the sink as part of its work.
    auto result = run_board(q, warn);
    if (auto* f = std::get_if<run_failure>(&result)) return told(*f);
    out.sink().append(board_view(std::get<board_result>(result), q));
    std::optional<run_failure> failure = out.write_failure();
    if (!failure) failure = out.finish();
    warn.finish();
    if (failure) return told(*failure);
    return warn.failed_rows() > 0 ? 1 : 0;
}

// --picture of an analysis: the cross-section of its first point.
std::optional<run_failure> draw_first_point(const run_inputs& in, const run_settings& s,
                                            const std::string& path) {
    // Takes the first value of each input, so widths 1mm,2mm with frequencies 1GHz,2GHz are drawn
    // at 1mm and 1GHz. Each input must hold at least one value, even one the user did not give,
    // because front() of an empty vector is undefined.
    input_point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    // A model_error from the geometry, the options or the solution becomes a failure with status 1
    // under the name of the option. Other exceptions pass through.
    try {
        const fields::cross_section cs = fields::line_cross_section(
            *s.line->field, section_of(*s.line, p), field_options_at(s, p));
        const fields::field_solution solved(cs, s.field.solver);
        return write_field_picture(path, cs, solved, s.png_dpi);
    } catch (const lines::model_error& e) {
        return run_failure{std::string("--picture: ") + in_option_words(e.what()), 1};
    }
}

// The rows written, then the plots; a failed write ends the run where it happened.
std::optional<run_failure> write_rows(const line_run& r, output_sink& sink, run_warnings& warn,
                                      plot_data* plot, sparams_trace* trace, bool& broken,
                                      histogram_data* histogram) {
    // The order of the tests is the order of precedence. Sign-off comes before the synthesis test
    // because it serves both analysis and synthesis and is told which by a flag.
    if (r.sparams()) return run_sparams(r.in, r.settings, sink, warn, trace);
    if (r.settings.signoff.active())
        return run_signoff(r.in, r.settings, r.synthesis(), sink, warn, broken, histogram);
    if (r.synthesis()) return run_synthesize(r.in, r.settings, sink, warn, plot);
    auto failure = run_analyze(r.in, r.settings, sink, warn, plot);
    // Only a plain analysis gets this far, and the picture is drawn only once its rows have been
    // produced without failure.
    const std::string& picture = r.options.text("--picture");
    if (!failure && !picture.empty()) failure = draw_first_point(r.in, r.settings, picture);
    return failure;
}

std::optional<run_failure> write_plots(const line_run& r, const plot_data* plot,
                                       const sparams_trace& trace,
                                       const histogram_data* histogram) {
    const std::string& file = r.options.text("--plot");
    const std::string& smith = r.options.text("--smith");
    if (histogram) {
        // A copy is changed, so the title given for the drawing does not alter the data collected
        // by the run.
        histogram_data shown = *histogram;
        if (r.plot_view.title) shown.title = *r.plot_view.title;
        return write_plot_file(file, r.plot_kind, render_histogram(shown), r.settings.png_dpi);
    }
    if (plot) {
        plot_data shown = *plot;
        apply_plot_controls(r.plot_view, shown);
        return write_plot_file(file, r.plot_kind, render_svg_plot(shown), r.settings.png_dpi);
    }
    // Without a histogram or a plot, only an S-parameter run can still have something to draw.
    if (!r.sparams()) return std::nullopt;
    if (!file.empty()) {
        // The magnitude plot and the Smith chart are independent and come from the same trace, so
        // one run can write both. If the first fails, the second is not tried.
        plot_data magnitudes = sparams_magnitude_plot(trace, r.plot_view.traces);
        apply_plot_controls(r.plot_view, magnitudes);
        if (auto f =
                write_plot_file(file, r.plot_kind, render_svg_plot(magnitudes), r.settings.png_dpi))
            return f;
    }
    if (!smith.empty())
        return write_plot_file(smith, r.smith_kind, render_smith_chart(sparams_smith_chart(trace)),
                               r.settings.png_dpi);
    return std::nullopt;
}

int write_run(const line_run& r) {
    destination out(r.options.text("--output"));
    if (auto f = out.opening_failure()) return told(*f);
    run_warnings warn(warn_of);
    plot_data plot;
    // With --monte-carlo the plot is the histogram of one key.
    histogram_data histogram;
    // The histogram and the ordinary plot exclude each other: when a key is kept for the
    // histogram, want_plot is null, and write_plots() gets at most one of the two.
    const bool drawn = !r.settings.signoff.kept_key.empty();
    plot_data* want_plot = r.settings.plot_keys.empty() || drawn ? nullptr : &plot;
    sparams_trace trace;
    const bool want_trace = !r.options.text("--plot").empty() || !r.options.text("--smith").empty();
    if (r.sparams()) trace.title = plot_title("S-parameters", r.in, r.settings);
    bool limits_broken = false;
    std::optional<run_failure> failure =
        write_rows(r, out.sink(), warn, want_plot, want_trace ? &trace : nullptr, limits_broken,
                   drawn ? &histogram : nullptr);
    if (auto f = out.write_failure()) failure = f;
    if (!failure) failure = out.finish();
    warn.finish();
    // Plots are written only after the rows are finished, so a run that failed leaves no new plot
    // file behind.
    if (!failure) failure = write_plots(r, want_plot, trace, drawn ? &histogram : nullptr);
    if (failure) return told(*failure);
    // Every row is written; a run with failed rows or a broken limit ends with status 1.
    return warn.failed_rows() > 0 || limits_broken ? 1 : 0;
}

int run_line_command(const command_options& options) {
    line_run r{options, options.parsed()};
    // The inputs must be read before the branch below, because a stackup run takes its frequencies
    // and targets from them. The checks of check_line_run() apply only to a run without a stackup
    // file.
    if (auto f = read_line_run(r)) return told(*f);
    if (!options.text("--stackup").empty()) return run_stackup_command(r);
    if (options.given("--set"))
        return told(bad_input("--set: gives a parameter of a stackup file; needs --stackup"));
    if (auto f = check_line_run(r)) return told(*f);
    for (const std::string& n : r.notes)
        warn_of(n);
    return write_run(r);
}

} // namespace

int run_command_line(int argc, char** argv) {
    // Installed before anything else, so it is in place before a command opens its destination.
    install_output_cleanup();
    CLI::App app{"mline: board transmission lines with thickness, dispersion and loss; width "
                 "synthesis; sweeps; Touchstone files; plots.",
                 "mline"};
    describe(app);
    const command_options options(app);
    // Leaves out the program name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Both calls must come after the options are registered on the app and before the parse, since
    // CLI11 reports missing required options while parsing.
    relax_for_stackup(options, args);
    relax_for_solve(options, args);
    if (auto status = parse(app, args)) return *status;
    switch (options.parsed()) {
    case command_id::completion:
        return run_completion(app, options);
    case command_id::materials:
        return run_materials(options);
    case command_id::keys:
        return run_keys(options);
    case command_id::board:
        return run_board_command(options);
    // Each command not named above is a line command and shares one path, which tells them apart
    // by the id stored in its line_run.
    default:
        return run_line_command(options);
    }
}

} // namespace mline
