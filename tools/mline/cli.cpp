#include "tools/mline/cli.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <unistd.h>

#include "tools/mline/atomic_file.hpp"
#include "tools/mline/commands.hpp"
#include "tools/mline/destination.hpp"
#include "tools/mline/field_picture.hpp"
#include "tools/mline/field_solver_options.hpp"
#include "tools/mline/keys_listing.hpp"
#include "tools/mline/line_checks.hpp"
#include "tools/mline/number_text.hpp"
#include "tools/mline/plot_collector.hpp"
#include "tools/mline/plot_file.hpp"
#include "tools/mline/plot_sparams.hpp"
#include "tools/mline/stackup_command.hpp"
#include "tools/mline/sweep.hpp"
#include "tools/mline/table_view.hpp"
#include "tools/mline/thread_count.hpp"

#ifndef MLINE_VERSION
#define MLINE_VERSION "0"
#endif

namespace mline {

namespace {

// The most rows a run makes unless --max-rows allows more: a mistyped sweep should stop at
// once, not run for hours.
constexpr std::size_t default_max_rows = 10'000'000;

// Resistivities of the named metals, ohm metres, at room temperature.
const std::map<std::string, double> metals = {
    {"copper", 1.72e-8}, {"gold", 2.44e-8}, {"silver", 1.59e-8}, {"aluminium", 2.65e-8}};

// Text values of the numeric options, as CLI11 fills them.
struct option_texts {
    std::array<std::string, input_count> text;
    std::array<CLI::Option*, input_count> option{};
};

// The settings and files that the options name.
struct option_words {
    std::string dispersion = "kj";
    std::string model = "hj";
    std::string format = "table";
    std::string metal;
    std::string touchstone = "ri";
    std::string output;
    std::string plot;
    std::string smith;
    std::string y;
    std::string columns;
    std::string zc = "real";
    line_words line;
    bool mixed_mode = false;
    std::size_t max_rows = default_max_rows;
    unsigned threads = 0; // 0: default_thread_count()
};

struct command {
    CLI::App* app;
    option_texts texts;
    field_option_texts field{};
};

// The help is the subject, its base unit in brackets, then the note.
void add_numeric(command& c, input i, const std::string& subject, const std::string& note = "",
                 bool required = false) {
    const input_spec& s = spec_of(i);
    std::string full = subject;
    const std::string unit = base_unit_name(s.kind);
    if (!unit.empty()) full += " [" + unit + "]";
    if (!note.empty()) full += ", " + note;
    CLI::Option* o = c.app->add_option(s.option, c.texts.text[static_cast<std::size_t>(i)], full);
    o->type_name(s.kind == quantity_kind::plain ? "NUMBER" : "VALUE");
    if (required) o->required();
    c.texts.option[static_cast<std::size_t>(i)] = o;
}

// The options every command shares. Synthesis solves some of the dimensions, so none of
// them is required there.
void add_line_options(command& c, option_words& w, bool synthesis) {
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
    rho = c.texts.option[static_cast<std::size_t>(input::rho)];
    CLI::Option* metal = c.app->add_option("--metal", w.metal, "strip metal, for its resistivity")
                             ->check(CLI::IsMember({"copper", "gold", "silver", "aluminium"}));
    metal->excludes(rho);
    add_numeric(c, input::rough, "RMS surface roughness of the strip", "default 0");
    add_field_solver_options(*c.app, c.field);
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
    c.app
        ->add_option("--max-rows", w.max_rows,
                     "refuse a run of more rows than N, the product of the sweeps (default " +
                         std::to_string(default_max_rows) + ")")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::numeric_limits<std::size_t>::max()));
}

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
    c.app
        ->add_option("--columns", w.columns,
                     "the table's keys, comma separated, or all (default: a sweep's swept inputs "
                     "and main results; one point's every quantity); csv and json write every "
                     "key; mline keys lists them")
        ->type_name("KEY[,KEY]|all");
    c.app
        ->add_option("--threads", w.threads,
                     "threads for a long CSV or JSON run (default: the processors this process "
                     "may use, at most 8); the output is the same for any number")
        ->type_name("N")
        ->check(CLI::Range(1u, max_thread_count));
}

std::vector<std::string> comma_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

void complain(const std::string& message) {
    std::fprintf(stderr, "mline: %s\n", message.c_str());
}

// The numeric inputs of the chosen command, checked against their rules, in the order they
// were written.
std::optional<run_failure> collect_inputs(const command& c, run_inputs& in) {
    for (std::size_t i = 0; i < input_count; ++i) {
        const input_spec& s = spec_of(static_cast<input>(i));
        CLI::Option* o = c.texts.option[i];
        if (!o || o->count() == 0) {
            in.values[i] = {s.fallback};
            continue;
        }
        const std::string& text = c.texts.text[i];
        if (text.empty()) return run_failure{std::string(s.option) + ": missing value", 2};
        auto parsed = parse_sweep(text, s.kind);
        if (auto* e = std::get_if<parse_error>(&parsed))
            return run_failure{std::string(s.option) + " " + text + ": " + e->message, 2};
        sweep_values& v = std::get<sweep_values>(parsed);
        for (double x : v.values) {
            const char* need = nullptr;
            switch (s.rule) {
            case value_rule::at_least_one:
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
                if (v.values.size() > 1) msg += " (" + shortest(x) + ")";
                return run_failure{msg, 2};
            }
        }
        in.values[i] = std::move(v.values);
        in.texts[i] = text;
        in.log_sweep[i] = v.logarithmic;
    }
    // The written options first, in the order of their first appearance.
    std::array<bool, input_count> placed{};
    for (const CLI::Option* o : c.app->parse_order()) {
        for (std::size_t i = 0; i < input_count; ++i) {
            if (c.texts.option[i] == o && !placed[i]) {
                placed[i] = true;
                in.order.push_back(static_cast<input>(i));
            }
        }
    }
    for (std::size_t i = 0; i < input_count; ++i)
        if (!placed[i]) in.order.push_back(static_cast<input>(i));
    return std::nullopt;
}

// The rows of the run, checked against the cap before anything is computed; the product is
// taken without overflow.
std::optional<run_failure> check_row_count(const run_inputs& in, std::size_t max_rows) {
    std::size_t rows = 1;
    bool overflow = false;
    std::string factors;
    for (input i : in.order) {
        const std::size_t k = in.of(i).size();
        if (k <= 1) continue;
        overflow = overflow || __builtin_mul_overflow(rows, k, &rows);
        if (!factors.empty()) factors += " x ";
        factors += std::string(spec_of(i).option) + " " + std::to_string(k);
    }
    if (!overflow && rows <= max_rows) return std::nullopt;
    return run_failure{"the run would make " +
                           (overflow ? std::string("more than 2^64") : std::to_string(rows)) +
                           " rows (" + factors + "), more than --max-rows " +
                           std::to_string(max_rows) + "; give a larger --max-rows to make them",
                       2};
}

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
    if (!w.columns.empty()) s.columns = comma_list(w.columns);
    s.touchstone = w.touchstone == "ma"   ? touchstone_format::ma
                   : w.touchstone == "db" ? touchstone_format::db
                                          : touchstone_format::ri;
    if (is_table_command && !w.plot.empty()) {
        s.plot_keys = comma_list(!w.y.empty() ? w.y : is_synthesis ? "w_m" : "z0_ohm");
    } else if (!w.y.empty()) {
        return run_failure{"--y " + w.y + ": needs --plot", 2};
    }
    return std::nullopt;
}

// --picture of an analysis: the cross-section of its first point.
std::optional<run_failure> draw_first_point(const run_inputs& in, const run_settings& s,
                                            const std::string& path) {
    point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    try {
        const fields::cross_section cs = fields::line_cross_section(spec_of(*s.line, p), s.field);
        const fields::field_solution solved(cs, s.field.solver);
        return write_field_picture(path, cs, solved);
    } catch (const lines::model_error& e) {
        return run_failure{std::string("--picture: ") + e.what(), 1};
    }
}

// analyze --stackup FILE: only the frequencies, the format, the output and the solver's
// accuracy apply; the file gives the rest.
int run_stackup_command(const std::string& file, const std::string& picture, const run_inputs& in,
                        const CLI::App& app, const field_option_texts& field,
                        const option_words& w) {
    std::optional<run_failure> failure;
    for (std::size_t i = 0; i < input_count && !failure; ++i) {
        const input k = static_cast<input>(i);
        if (k != input::f && in.given(k))
            failure = run_failure{std::string(spec_of(k).option) +
                                      ": not an option with --stackup (the file gives the "
                                      "cross-section)",
                                  2};
    }
    for (const char* o : {"--line", "--solver", "--metal", "--dispersion", "--conductor-loss",
                          "--model", "--plot", "--y"}) {
        const CLI::Option* opt = app.get_option_no_throw(o);
        if (!failure && opt && opt->count() > 0)
            failure = run_failure{std::string(o) + ": not an option with --stackup", 2};
    }
    run_settings s;
    s.solver = solver_kind::field;
    if (!failure) failure = field_solver_settings(app, field, s);
    if (!failure && (s.field.mask || s.field.cover || s.field.top_width_m ||
                     s.field.etch_angle_deg || s.field.enclosure_m))
        failure = run_failure{"--stackup: the file gives the mask, cover, etch and walls", 2};
    if (failure) {
        complain(failure->message);
        return failure->status;
    }
    stackup_request r;
    r.file = file;
    r.f_hz = in.of(input::f);
    r.format = w.format == "csv"    ? output_format::csv
               : w.format == "json" ? output_format::json
                                    : output_format::table;
    r.solver = s.field.solver;
    r.picture = picture;
    plot_file_kind kind = plot_file_kind::svg;
    if (!picture.empty()) {
        if (auto f = check_plot_file_name("--picture", picture, kind)) {
            complain(f->message);
            return f->status;
        }
    }
    destination out(w.output);
    if (auto f = out.opening_failure()) {
        complain(f->message);
        return f->status;
    }
    failure = run_stackup(r, out.sink());
    if (auto f = out.write_failure()) failure = f;
    if (!failure) failure = out.finish();
    if (failure) {
        complain(failure->message);
        return failure->status;
    }
    return 0;
}

} // namespace

int run_command_line(int argc, char** argv) {
    install_output_cleanup();
    CLI::App app{"mline: microstrip line models with thickness, dispersion and loss; width "
                 "synthesis; sweeps; Touchstone files; plots.",
                 "mline"};
    app.set_version_flag("--version", "mline " MLINE_VERSION);
    app.require_subcommand(1);
    app.footer("Numbers take SI prefixes and units: 1.6mm, 35um, 10mil, 0.062in, 2.4GHz, 50ohm,\n"
               "90deg. Any numeric option may be a list a,b,c, a range START:STOP:COUNT or\n"
               "START:STOP:COUNT:log; several give every combination, the last written fastest.\n"
               "Run mline COMMAND --help for a command's options; see mline(1).");

    option_words words;
    command analyze{app.add_subcommand("analyze", "impedance, permittivity, losses and "
                                                  "propagation of a line"),
                    {}};
    add_line_options(analyze, words, false);
    add_numeric(analyze, input::f, "frequency", "default 0: the quasi-static values");
    add_numeric(analyze, input::len, "line length", "for its phase and loss; default 0");
    add_table_options(analyze, words, "z0_ohm; a pair: z_even_ohm,z_odd_ohm");
    std::string stackup, picture;
    analyze.app
        ->add_option("--picture", picture,
                     "field solver: draw the cross-section of the first point with its field "
                     "(SVG, PNG when FILE ends in .png)")
        ->type_name("FILE.svg");
    analyze.app
        ->add_option("--stackup", stackup,
                     "the field solver on the cross-section of a TOML file (see mline(1)): N x N "
                     "matrices and modes keyed by the conductors' names")
        ->type_name("FILE.toml");
    // With a stackup the file gives the cross-section: --er and --h are not needed.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--stackup" || a.starts_with("--stackup=")) {
            for (input k : {input::er, input::h, input::w})
                analyze.texts.option[static_cast<std::size_t>(k)]->required(false);
        }
    }

    command synthesize{app.add_subcommand("synthesize", "the width for a target impedance"), {}};
    add_line_options(synthesize, words, true);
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
    sparams.app
        ->add_option("--plot", words.plot,
                     "also draw |S11| and |S21| in dB against frequency: SVG, PNG when FILE "
                     "ends in .png")
        ->type_name("FILE");
    sparams.app
        ->add_option("--smith", words.smith,
                     "also draw S11 on a Smith chart: SVG, PNG when FILE ends in .png")
        ->type_name("FILE");

    CLI::App* keys = app.add_subcommand("keys", "every output key with its unit and meaning");
    std::string keys_line;
    keys->add_option("--line", keys_line, "only the keys of this line type")->type_name("TYPE");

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

    if (keys->parsed()) {
        const line_type_entry* only = nullptr;
        if (!keys_line.empty() && !(only = find_line_type(keys_line))) {
            complain("keys --line " + keys_line + ": unknown line type; the types are " +
                     line_type_names());
            return 2;
        }
        const std::string listing = keys_listing(only);
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    const command& chosen = analyze.app->parsed()      ? analyze
                            : synthesize.app->parsed() ? synthesize
                                                       : sparams;
    const bool is_synthesis = &chosen == &synthesize;
    const bool is_sparams = &chosen == &sparams;

    run_inputs in;
    run_settings settings;
    std::optional<run_failure> failure = collect_inputs(chosen, in);
    if (!stackup.empty())
        return run_stackup_command(stackup, picture, in, *analyze.app, analyze.field, words);
    if (!failure && !words.metal.empty())
        in.values[static_cast<std::size_t>(input::rho)] = {metals.at(words.metal)};
    if (!failure && is_synthesis && in.given(input::phase)) {
        if (!in.given(input::f)) failure = run_failure{"--phase needs --f", 2};
        for (double f : in.of(input::f))
            if (!failure && f == 0)
                failure =
                    run_failure{"--phase " + in.texts[static_cast<std::size_t>(input::phase)] +
                                    " with --f " + in.texts[static_cast<std::size_t>(input::f)] +
                                    ": a phase needs a frequency above zero",
                                2};
    }
    if (!failure) failure = settings_from(words, settings, !is_sparams, is_synthesis);
    if (!failure)
        failure = check_line(words.line, in,
                             is_synthesis ? command_kind::synthesize
                             : is_sparams ? command_kind::sparams
                                          : command_kind::analyze,
                             settings);
    if (!failure) failure = field_solver_settings(*chosen.app, chosen.field, settings);
    if (!failure && !picture.empty() && settings.solver != solver_kind::field)
        failure = run_failure{"--picture: needs --solver field or --stackup", 2};
    if (!failure && !picture.empty()) {
        plot_file_kind kind = plot_file_kind::svg;
        failure = check_plot_file_name("--picture", picture, kind);
    }
    if (!failure) failure = check_row_count(in, words.max_rows);
    if (words.threads != 0) settings.threads = words.threads;
    if (!failure && is_sparams && settings.mixed_mode && !lines::is_coupled(settings.line->type))
        failure = run_failure{"--mixed-mode: only for a coupled line", 2};
    // A pair has no single Z0: its plot shows the two modes' impedances.
    if (!failure && !is_sparams && !is_synthesis && words.y.empty() &&
        !settings.plot_keys.empty() && lines::is_coupled(settings.line->type))
        settings.plot_keys = {"z_even_ohm", "z_odd_ohm"};
    if (!failure && !is_sparams) failure = check_plot_request(in, settings, is_synthesis);
    if (!failure && !is_sparams) failure = check_columns_request(settings, is_synthesis);
    if (!failure && !settings.columns.empty() && settings.format != output_format::table)
        std::fprintf(stderr,
                     "mline: warning: --columns chooses the table's columns; %s writes "
                     "every key\n",
                     words.format.c_str());
    plot_file_kind plot_kind = plot_file_kind::svg, smith_kind = plot_file_kind::svg;
    if (!failure && !words.plot.empty())
        failure = check_plot_file_name("--plot", words.plot, plot_kind);
    if (!failure && !words.smith.empty())
        failure = check_plot_file_name("--smith", words.smith, smith_kind);
    if (failure) {
        complain(failure->message);
        return failure->status;
    }

    destination out(words.output);
    if (auto f = out.opening_failure()) {
        complain(f->message);
        return f->status;
    }
    output_sink& sink = out.sink();
    run_warnings warn;
    plot_data plot;
    plot_data* want_plot = settings.plot_keys.empty() ? nullptr : &plot;
    sparams_trace trace;
    const bool want_trace = !words.plot.empty() || !words.smith.empty();
    if (is_sparams) {
        trace.title = plot_title("S-parameters", in, settings);
        failure = run_sparams(in, settings, sink, warn, want_trace ? &trace : nullptr);
    } else if (is_synthesis) {
        failure = run_synthesize(in, settings, sink, warn, want_plot);
    } else {
        failure = run_analyze(in, settings, sink, warn, want_plot);
        if (!failure && !picture.empty()) failure = draw_first_point(in, settings, picture);
    }
    // A failed write ends the run where it happened and is the run's failure.
    if (auto f = out.write_failure()) failure = f;
    if (!failure) failure = out.finish();
    warn.finish();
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
