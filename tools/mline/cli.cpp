/*
 * Builds an option parser for the analyze, synthesize and sparams commands, then carries the
 * chosen one from its words to the finished output. Numeric options stay text while the parser
 * runs; collect_inputs turns them into lists of values, and settings_from turns the word options
 * into enums. The checks then run in a chain in which the first failure is the one reported, and
 * no output is opened until they have passed. The run writes through a sink to standard output or
 * to a file, which is flushed and committed before the plots are written. The exit status is 2 for
 * a command line refused here and 1 for output that cannot be written or for failed rows.
 */
#include "tools/mline/cli.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

#include "tools/mline/atomic_file.hpp"
#include "tools/mline/commands.hpp"
#include "tools/mline/line_checks.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/plot_collector.hpp"
#include "tools/mline/plot_file.hpp"
#include "tools/mline/plot_sparams.hpp"
#include "tools/mline/sweep.hpp"

#ifndef MLINE_VERSION
// Used when the build defines no version. It has to be a string literal, because the version flag
// joins it to "mline " at compile time.
#define MLINE_VERSION "0"
#endif

namespace mline {

namespace {

// Resistivities of the named metals, ohm metres, at room temperature.
const std::map<std::string, double> metals = {
    {"copper", 1.72e-8}, {"gold", 2.44e-8}, {"silver", 1.59e-8}, {"aluminium", 2.65e-8}};

// Text values of the numeric options, as CLI11 fills them.
struct option_texts {
    // Both arrays are indexed by the input enum. The parser writes into these strings through
    // references taken when the options are added.
    std::array<std::string, input_count> text;
    // Stays null for an input that the command does not offer, which collect_inputs treats like an
    // option not written.
    std::array<CLI::Option*, input_count> option{};
};

// The settings and files that the options name.
struct option_words {
    // The initial words here are the real defaults, since the parser leaves a member alone when
    // its option is absent. The help texts repeat them and have to be changed along with them.
    std::string dispersion = "kj";
    std::string model = "hj";
    std::string format = "table";
    std::string metal;
    std::string touchstone = "ri";
    std::string output;
    std::string plot;
    std::string smith;
    std::string y;
    std::string zc = "real";
    line_words line;
    bool mixed_mode = false;
};

// A command must stay where it was built once options are added to it: the parser holds references
// to its texts, and run_command_line tells the commands apart by address.
struct command {
    CLI::App* app;
    option_texts texts;
};

// The help is the subject, its base unit in brackets, then the note.
void add_numeric(command& c, input i, const std::string& subject, const std::string& note = "",
                 bool required = false) {
    // The option's name, kind and rule come from the shared input table, so only the wording and
    // the required mark differ between commands. For a width in metres with a note the help reads
    // "strip width [m], cpw and coupled lines".
    const input_spec& s = spec_of(i);
    std::string full = subject;
    const std::string unit = base_unit_name(s.kind);
    if (!unit.empty()) full += " [" + unit + "]";
    if (!note.empty()) full += ", " + note;
    CLI::Option* o = c.app->add_option(s.option, c.texts.text[static_cast<std::size_t>(i)], full);
    o->type_name(s.kind == quantity_kind::plain ? "NUMBER" : "VALUE");
    if (required) o->required();
    // Kept so that later code can ask whether the option was written and can exclude it against
    // another.
    c.texts.option[static_cast<std::size_t>(i)] = o;
}

// The options every command shares. Synthesis solves some of the dimensions, so none of
// them is required there.
void add_line_options(command& c, option_words& w, bool synthesis) {
    // The type is taken as any word here, unlike the solver below, and goes on to check_line with
    // the rest of words.line.
    c.app
        ->add_option("--line", w.line.line,
                     "line type: " + line_type_names() +
                         " (default "
                         "microstrip)")
        ->type_name("TYPE");
    c.app
        ->add_option("--solver", w.line.solver,
                     "closed: the closed forms (default); field: the "
                     "field solver")
        ->check(CLI::IsMember({"closed", "field"}));
    // The permittivity and the height are required by each command, synthesis included; the
    // synthesis flag changes only the strip width.
    add_numeric(c, input::er, "relative permittivity of the substrate", "", true);
    add_numeric(c, input::h, "substrate height", "stripline: below the strip", true);
    add_numeric(c, input::h_above, "stripline: the dielectric above the strip",
                "default --h, a centred strip");
    add_numeric(c, input::w, "strip width", synthesis ? "cpw and coupled lines" : "", !synthesis);
    add_numeric(c, input::s, "coupled lines: the gap between the strips");
    add_numeric(c, input::g, "cpw, gcpw: the gap from the strip to the coplanar grounds");
    add_numeric(c, input::ground_w, "cpw, gcpw: the width of each coplanar ground",
                "default 0: semi-infinite");
    add_numeric(c, input::t, "strip thickness", "default 0: a thin strip");
    add_numeric(c, input::tand, "loss tangent of the substrate", "default 0: no dielectric loss");
    CLI::Option* rho = nullptr;
    add_numeric(c, input::rho, "resistivity of the strip metal", "default 0: no conductor loss");
    // add_numeric returns nothing, so the option is fetched from the table for the exclusion
    // below. It has to be added before this point.
    rho = c.texts.option[static_cast<std::size_t>(input::rho)];
    // The names accepted here must all be keys of the metals map, because run_command_line looks
    // the word up with at(), which throws for a key it lacks.
    CLI::Option* metal = c.app->add_option("--metal", w.metal, "strip metal, for its resistivity")
                             ->check(CLI::IsMember({"copper", "gold", "silver", "aluminium"}));
    // A metal replaces the resistivity after parsing, so a written --rho would be lost if both
    // were accepted.
    metal->excludes(rho);
    add_numeric(c, input::rough, "RMS surface roughness of the strip", "default 0");
    c.app->add_option("--dispersion", w.dispersion, "dispersion model (default kj)")
        ->check(CLI::IsMember({"kj", "hj", "none"}));
    c.app
        ->add_option("--conductor-loss", w.line.conductor_loss,
                     "microstrip conductor loss: hammerstad (default) or wheeler")
        ->check(CLI::IsMember({"hammerstad", "wheeler"}));
    c.app
        ->add_option("--model", w.model,
                     "hj: the models with thickness, dispersion and loss (default); classic: "
                     "the dialog's closed forms")
        ->check(CLI::IsMember({"hj", "classic"}));
    c.app
        ->add_option("-o,--output", w.output,
                     "write to FILE (replaced whole) instead of standard output")
        ->type_name("FILE");
}

// default_key only feeds the help text. The key really used when --y is absent is chosen in
// settings_from, so the two places must agree: z0_ohm for analyze, w_m for synthesize.
void add_table_options(command& c, option_words& w, const char* default_key) {
    c.app->add_option("--format", w.format, "table (default), csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    c.app
        ->add_option("--plot", w.plot,
                     "also draw the swept quantities: an SVG line plot, PNG when FILE ends in .png")
        ->type_name("FILE");
    c.app
        ->add_option("--y", w.y,
                     std::string("keys to plot, comma separated (default ") + default_key + ")")
        ->type_name("KEY[,KEY]");
}

// Messages go to standard error so that they never mix with results on standard output.
void complain(const std::string& message) {
    std::fprintf(stderr, "mline: %s\n", message.c_str());
}

// The numeric inputs of the chosen command, checked against their rules, in the order they
// were written.
std::optional<run_failure> collect_inputs(const command& c, run_inputs& in) {
    // Inputs are checked in enum order, not in the order written, so with two bad options the one
    // earlier in the enum is reported.
    for (std::size_t i = 0; i < input_count; ++i) {
        const input_spec& s = spec_of(static_cast<input>(i));
        CLI::Option* o = c.texts.option[i];
        if (!o || o->count() == 0) {
            // An option not written still gets one value, its fallback, which skips the rule check
            // below. The text for it stays unset.
            in.values[i] = {s.fallback};
            continue;
        }
        const std::string& text = c.texts.text[i];
        // An empty text can come from an argument such as "--w=" or an empty quoted word, and is
        // refused before the sweep parser sees it.
        if (text.empty()) return run_failure{std::string(s.option) + ": missing value", 2};
        // The result is either a parse_error or the list of values; a single number is a list of
        // one.
        auto parsed = parse_sweep(text, s.kind);
        if (auto* e = std::get_if<parse_error>(&parsed))
            return run_failure{std::string(s.option) + " " + text + ": " + e->message, 2};
        sweep_values& v = std::get<sweep_values>(parsed);
        // Each value of a sweep is tested, so one bad point refuses the whole option before
        // anything is computed.
        for (double x : v.values) {
            const char* need = nullptr;
            switch (s.rule) {
            case value_rule::at_least_one:
                // The ordering rules are written as negated comparisons so that a NaN, for which
                // every ordering is false, is refused too.
                if (!(x >= 1)) need = "must be at least 1";
                break;
            case value_rule::positive:
                if (!(x > 0)) need = "must be greater than zero";
                break;
            case value_rule::non_negative:
                if (!(x >= 0)) need = "must not be negative";
                break;
            case value_rule::non_zero:
                if (x == 0) need = "must not be zero";
                break;
            }
            if (need) {
                std::string msg = std::string(s.option) + " " + text + ": " + s.what + " " + need;
                // With several values the text alone does not show which one broke the rule, so
                // the value itself is added in brackets.
                if (v.values.size() > 1) msg += " (" + shortest(x) + ")";
                return run_failure{msg, 2};
            }
        }
        // The values are moved out of the parse result, so v.values must not be read after this
        // line.
        in.values[i] = std::move(v.values);
        in.texts[i] = text;
        in.log_sweep[i] = v.logarithmic;
    }
    // The written options first, in the order of their first appearance.
    std::array<bool, input_count> placed{};
    // This order decides how sweeps nest: the option written last varies fastest. The parser lists
    // an option once for each time it was written, and placed keeps only the first. Word options
    // such as --line match no numeric input and are passed over.
    for (const CLI::Option* o : c.app->parse_order()) {
        for (std::size_t i = 0; i < input_count; ++i) {
            if (c.texts.option[i] == o && !placed[i]) {
                placed[i] = true;
                in.order.push_back(static_cast<input>(i));
            }
        }
    }
    // Inputs not written follow in enum order, so order holds each input exactly once. They have a
    // single value each and so do not disturb the nesting of the written sweeps.
    for (std::size_t i = 0; i < input_count; ++i)
        if (!placed[i]) in.order.push_back(static_cast<input>(i));
    return std::nullopt;
}

// Turns the checked words into enums. The parser has already refused words outside each list, so
// the last branch of each choice is reached only by the default word. The line type and solver are
// not handled here; check_line receives them separately.
std::optional<run_failure> settings_from(const option_words& w, run_settings& s,
                                         bool is_table_command, bool is_synthesis) {
    s.options.dispersion = w.dispersion == "hj"     ? lines::dispersion_model::hammerstad_jensen
                           : w.dispersion == "none" ? lines::dispersion_model::none
                                                    : lines::dispersion_model::kirschning_jansen;
    s.mixed_mode = w.mixed_mode;
    s.model = w.model == "classic" ? line_model::classic : line_model::hj;
    s.format = w.format == "csv"    ? output_format::csv
               : w.format == "json" ? output_format::json
                                    : output_format::table;
    s.metal = w.metal;
    s.complex_zc = w.zc == "complex";
    s.touchstone = w.touchstone == "ma"   ? touchstone_format::ma
                   : w.touchstone == "db" ? touchstone_format::db
                                          : touchstone_format::ri;
    // Plot keys are filled only for analyze and synthesize. For sparams they stay empty even with
    // --plot, which makes its plot follow the trace instead.
    if (is_table_command && !w.plot.empty()) {
        std::string keys = !w.y.empty() ? w.y : is_synthesis ? "w_m" : "z0_ohm";
        std::size_t start = 0;
        // Splits at the commas. For "w_m,z0_ohm" the first pass takes 3 characters from 0 and
        // moves start to 4; the second finds no comma, and substr cuts its huge count at the end
        // of the text, giving "z0_ohm". Two commas in a row yield an empty key.
        for (;;) {
            const std::size_t comma = keys.find(',', start);
            s.plot_keys.push_back(keys.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (!w.y.empty()) {
        // Without a plot the keys would have no effect, so they are refused rather than ignored.
        return run_failure{"--y " + w.y + ": needs --plot", 2};
    }
    return std::nullopt;
}

// The destination of the output: standard output, or a file replaced whole at the end.
struct destination {
    // Null when writing to standard output, in which case there is nothing to commit.
    std::unique_ptr<atomic_file> file;
    // A copy of the file's descriptor; this struct does not close it, and file must live as long
    // as the sink that uses it.
    int fd = STDOUT_FILENO;
};

// An empty path or "-" leaves the destination on standard output. Otherwise a negative descriptor
// from the file object means that it could not be opened.
std::optional<run_failure> open_destination(const std::string& path, destination& d) {
    if (path.empty() || path == "-") return std::nullopt;
    d.file = std::make_unique<atomic_file>(path);
    if (d.file->fd() < 0) return run_failure{"cannot write " + path + ": " + d.file->error(), 1};
    d.fd = d.file->fd();
    return std::nullopt;
}

// The flush must come before the commit, or the file could be put in place without its last
// buffered part. When the flush fails the function returns early and the file is not committed.
std::optional<run_failure> finish(destination& d, output_sink& sink, const std::string& path) {
    if (!sink.flush())
        return run_failure{"cannot write " +
                               (path.empty() ? std::string("standard output") : path) + ": " +
                               std::strerror(sink.errno_value()),
                           1};
    if (d.file && !d.file->commit())
        return run_failure{"cannot write " + path + ": " + d.file->error(), 1};
    return std::nullopt;
}

} // namespace

// Runs in stages: register the options, parse, check, open the output, run, commit, plot. Each
// later stage is skipped once failure is set, except that warnings are still finished.
int run_command_line(int argc, char** argv) {
    CLI::App app{"mline: microstrip line models with thickness, dispersion and loss; width "
                 "synthesis; sweeps; Touchstone files; plots.",
                 "mline"};
    app.set_version_flag("--version", "mline " MLINE_VERSION);
    // Exactly one command has to be given, so the choice made after parsing is never ambiguous.
    app.require_subcommand(1);
    app.footer("Numbers take SI prefixes and units: 1.6mm, 35um, 10mil, 0.062in, 2.4GHz, 50ohm,\n"
               "90deg. Any numeric option may be a list a,b,c, a range START:STOP:COUNT or\n"
               "START:STOP:COUNT:log; several give every combination, the last written fastest.\n"
               "Run mline COMMAND --help for a command's options; see mline(1).");

    // One object serves all the commands. That works because only one of them is parsed, so the
    // others leave their words at the defaults.
    option_words words;
    command analyze{app.add_subcommand("analyze", "impedance, permittivity, losses and "
                                                  "propagation of a line"),
                    {}};
    add_line_options(analyze, words, false);
    add_numeric(analyze, input::f, "frequency", "default 0: the quasi-static values");
    add_numeric(analyze, input::len, "line length", "for its phase and loss; default 0");
    add_table_options(analyze, words, "z0_ohm");

    command synthesize{app.add_subcommand("synthesize", "the width for a target impedance"), {}};
    add_line_options(synthesize, words, true);
    // No target is marked as required, because there are several ways to state one: --z0 alone,
    // --zdiff, --z-even with --z-odd, or --coupling with --z0.
    add_numeric(synthesize, input::z0, "target impedance", "a coupler's with --coupling");
    add_numeric(synthesize, input::zdiff, "coupled lines: target differential impedance",
                "with one of --w and --s");
    add_numeric(synthesize, input::z_even, "coupled lines: target even-mode impedance",
                "with --z-odd");
    add_numeric(synthesize, input::z_odd, "coupled lines: target odd-mode impedance",
                "with --z-even");
    add_numeric(synthesize, input::coupling, "coupled lines: target coupling in dB", "with --z0");
    add_numeric(synthesize, input::f, "frequency of the target", "default 0: quasi-static");
    add_numeric(synthesize, input::phase, "electrical length wanted at --f",
                "gives the physical length");
    add_numeric(synthesize, input::len, "line length", "for its phase and loss; default 0");
    // A phase is turned into a length, so a length given as well would conflict with it. Both
    // options must already be added, since their pointers are read here.
    synthesize.texts.option[static_cast<std::size_t>(input::phase)]->excludes(
        synthesize.texts.option[static_cast<std::size_t>(input::len)]);
    add_table_options(synthesize, words, "w_m");

    command sparams{app.add_subcommand("sparams", "Touchstone 1.1 S-parameters of a line "
                                                  "section"),
                    {}};
    add_line_options(sparams, words, false);
    add_numeric(sparams, input::len, "line length", "", true);
    add_numeric(sparams, input::f, "frequencies", "", true);
    add_numeric(sparams, input::zref, "reference impedance of both ports", "default 50");
    sparams.app
        ->add_option("--touchstone", words.touchstone, "number format: ri (default), ma or db")
        ->check(CLI::IsMember({"ri", "ma", "db"}));
    sparams.app->add_flag("--mixed-mode", words.mixed_mode,
                          "coupled lines: the differential and common-mode S-parameters");
    sparams.app
        ->add_option("--zc", words.zc,
                     "the Zc of the network: real (default, the model's Z0(f), as circuit "
                     "simulators use it) or complex (from R', L', G', C')")
        ->check(CLI::IsMember({"real", "complex"}));
    // sparams adds its own --plot because it does not take the table options; it has no --format
    // and no --y, and its plot always shows the same two magnitudes.
    sparams.app
        ->add_option("--plot", words.plot,
                     "also draw |S11| and |S21| in dB against frequency: SVG, PNG when FILE "
                     "ends in .png")
        ->type_name("FILE");
    sparams.app
        ->add_option("--smith", words.smith,
                     "also draw S11 on a Smith chart: SVG, PNG when FILE ends in .png")
        ->type_name("FILE");

    // The help and version requests are exceptions derived from ParseError, so their handlers have
    // to come first; otherwise they would end as errors with status 2. For them app.exit prints
    // the text and gives the status.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        complain(e.what());
        return 2;
    }

    // A reference, not a copy: the address comparisons below depend on it.
    const command& chosen = analyze.app->parsed()      ? analyze
                            : synthesize.app->parsed() ? synthesize
                                                       : sparams;
    const bool is_synthesis = &chosen == &synthesize;
    const bool is_sparams = &chosen == &sparams;

    run_inputs in;
    run_settings settings;
    std::optional<run_failure> failure = collect_inputs(chosen, in);
    // The metal's resistivity replaces the fallback value, for example 1.72e-8 for copper. This
    // has to follow collect_inputs, which would otherwise overwrite it.
    if (!failure && !words.metal.empty())
        in.values[static_cast<std::size_t>(input::rho)] = {metals.at(words.metal)};
    if (!failure && is_synthesis && in.given(input::phase)) {
        if (!in.given(input::f)) failure = run_failure{"--phase needs --f", 2};
        // The whole frequency sweep is searched, so "--f 0,1GHz" is refused for its first value:
        // at zero frequency no finite length gives a phase.
        for (double f : in.of(input::f))
            if (!failure && f == 0)
                failure =
                    run_failure{"--phase " + in.texts[static_cast<std::size_t>(input::phase)] +
                                    " with --f " + in.texts[static_cast<std::size_t>(input::f)] +
                                    ": a phase needs a frequency above zero",
                                2};
    }
    if (!failure) failure = settings_from(words, settings, !is_sparams, is_synthesis);
    // settings_from does not set settings.line, so the code below reads that pointer only after
    // check_line has succeeded.
    if (!failure)
        failure = check_line(words.line, in,
                             is_synthesis ? command_kind::synthesize
                             : is_sparams ? command_kind::sparams
                                          : command_kind::analyze,
                             settings);
    // A count of zero is the signal for too many combinations, not for an empty sweep, since each
    // input has at least a fallback value.
    if (!failure && in.combination_count() == 0)
        failure = run_failure{"too many combinations of the swept options", 2};
    if (!failure && is_sparams && settings.mixed_mode && !lines::is_coupled(settings.line->type))
        failure = run_failure{"--mixed-mode: only for a coupled line", 2};
    if (!failure && is_sparams && lines::is_coupled(settings.line->type))
        failure = run_failure{"sparams --line " + std::string(settings.line->name) +
                                  ": the four-port is not available yet",
                              2};
    if (!failure && !is_sparams) failure = check_plot_request(in, settings, is_synthesis);
    // The file name decides the kind, svg or png. Checking it now means that a bad name is
    // reported before a long sweep is run.
    plot_file_kind plot_kind = plot_file_kind::svg, smith_kind = plot_file_kind::svg;
    if (!failure && !words.plot.empty())
        failure = check_plot_file_name("--plot", words.plot, plot_kind);
    if (!failure && !words.smith.empty())
        failure = check_plot_file_name("--smith", words.smith, smith_kind);
    // Up to here nothing has been opened or written, so a refused command line leaves an existing
    // output file as it was.
    if (failure) {
        complain(failure->message);
        return failure->status;
    }

    destination dest;
    if (auto f = open_destination(words.output, dest)) {
        complain(f->message);
        return f->status;
    }
    output_sink sink(dest.fd);
    run_warnings warn;
    plot_data plot;
    // Null tells the run that no points need collecting for a plot.
    plot_data* want_plot = settings.plot_keys.empty() ? nullptr : &plot;
    sparams_trace trace;
    // The chart and the magnitude plot are drawn from the same trace, so either option is enough
    // to have it recorded.
    const bool want_trace = !words.plot.empty() || !words.smith.empty();
    if (is_sparams) {
        trace.title = plot_title("S-parameters", in, settings);
        failure = run_sparams(in, settings, sink, warn, want_trace ? &trace : nullptr);
    } else if (is_synthesis) {
        failure = run_synthesize(in, settings, sink, warn, want_plot);
    } else {
        failure = run_analyze(in, settings, sink, warn, want_plot);
    }
    // After a failed run the destination is left uncommitted, so a partial result does not replace
    // the file.
    if (!failure) failure = finish(dest, sink, words.output);
    warn.finish();
    // The plots come after the commit, so a plot that cannot be written still leaves the finished
    // table in place, though the run ends with the plot's failure status.
    if (!failure && want_plot)
        failure = write_plot_file(words.plot, plot_kind, render_svg_plot(plot));
    if (!failure && is_sparams && !words.plot.empty())
        failure =
            write_plot_file(words.plot, plot_kind, render_svg_plot(sparams_magnitude_plot(trace)));
    if (!failure && is_sparams && !words.smith.empty())
        failure = write_plot_file(words.smith, smith_kind,
                                  render_smith_chart(sparams_smith_chart(trace)));
    if (failure) {
        complain(failure->message);
        return failure->status;
    }
    // Every row is written; a run with failed rows ends with status 1.
    return warn.failed_rows() > 0 ? 1 : 0;
}

} // namespace mline
