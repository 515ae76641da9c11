#include "tools/mline/cli/cli.hpp"
#include "tools/mline/cli/option_spelling.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <unistd.h>

#include "engine/classic.hpp"
#include "engine/inputs/input_checks.hpp"
#include "engine/inputs/input_warnings.hpp"
#include "engine/inputs/line_checks.hpp"
#include "engine/inputs/material_inputs.hpp"
#include "engine/inputs/metals.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/inputs/sweep.hpp"
#include "tools/mline/cli/argument_check.hpp"
#include "tools/mline/cli/choices.hpp"
#include "tools/mline/cli/cli_completion.hpp"
#include "tools/mline/cli/field_solver_options.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/commands/thread_count.hpp"
#include "tools/mline/files/atomic_file.hpp"
#include "tools/mline/files/destination.hpp"
#include "tools/mline/files/plot_file.hpp"
#include "tools/mline/files/user_materials.hpp"
#include "tools/mline/output/keys_listing.hpp"
#include "tools/mline/output/materials_listing.hpp"
#include "tools/mline/output/table_view.hpp"
#include "tools/mline/plots/field_picture.hpp"
#include "tools/mline/plots/plot_collector.hpp"
#include "tools/mline/plots/plot_sparams.hpp"

#ifndef MLINE_VERSION
#define MLINE_VERSION "0"
#endif

namespace mline {

namespace {

// The most rows a run makes unless --max-rows allows more: a mistyped sweep should stop at
// once, not run for hours.
constexpr std::size_t default_max_rows = 10'000'000;

// Text values of the numeric options, as CLI11 fills them.
struct option_texts {
    std::array<std::string, input_count> text;
    std::array<CLI::Option*, input_count> option{};
};

// A word option: its text, and the table of the words it takes.
struct word_option {
    std::string text;
    const choice_list* list;
    std::vector<CLI::Option*> options; // one per command that takes it

    bool given() const {
        for (const CLI::Option* o : options)
            if (o->count() > 0) return true;
        return false;
    }
    // The index of the choice named, or the table's default when the option is not given.
    // A word that names no choice also reads as the default: check_words has refused it
    // before any result depends on it, and the checks that run beside it must not fail on it
    // again. A table without a default (--units) is read only when its option is given and
    // valid.
    std::size_t chosen_index() const {
        if (given()) {
            const auto found = list->find(text);
            if (const auto* i = std::get_if<std::size_t>(&found)) return *i;
        }
        return list->default_index;
    }
};

// A word option whose choices stand for values of V.
template <class V>
struct typed_word : word_option {
    explicit typed_word(const choice_table<V>& t) : word_option{"", &t, {}} {}
    const choice<V>& chosen() const {
        return static_cast<const choice_table<V>&>(*list)[chosen_index()];
    }
};

// The settings and files that the options name.
struct option_words {
    typed_word<lines::dispersion_model> dispersion{dispersion_choices()};
    typed_word<line_model> model{model_choices()};
    typed_word<output_format> format{format_choices()};
    typed_word<touchstone_format> touchstone{touchstone_choices()};
    typed_word<std::string_view> units{units_choices()};
    typed_word<dielectric_model> dielectric{dielectric_choices()};
    typed_word<lines::roughness_model> roughness{roughness_choices()};
    typed_word<solver_kind> solver{solver_choices()};
    typed_word<lines::conductor_loss_model> conductor_loss{conductor_loss_choices()};
    typed_word<zc_kind> zc{zc_choices()};
    std::string metal;
    std::string substrate;
    std::string line = "microstrip";
    std::string output;
    std::string plot;
    std::string smith;
    std::string y;
    std::string columns;
    bool mixed_mode = false;
    std::string shell;       // completion
    bool names_only = false; // materials --names

    std::vector<word_option*> all() {
        return {&dispersion, &model,     &format, &touchstone,     &units,
                &dielectric, &roughness, &solver, &conductor_loss, &zc};
    }
    std::vector<const word_option*> all() const {
        return {&dispersion, &model,     &format, &touchstone,     &units,
                &dielectric, &roughness, &solver, &conductor_loss, &zc};
    }
    std::size_t max_rows = default_max_rows;
    unsigned threads = 0; // 0: default_thread_count()
};

struct command {
    CLI::App* app;
    option_texts texts;
    field_option_texts field{};
};

// What the completion scripts offer after the options that take words.
struct completion_words {
    std::vector<option_words_list> lists;
};

// The help is the subject, the kind of value in brackets, then the note.
void add_numeric(command& c, input_id i, const std::string& subject, const std::string& note = "",
                 bool required = false) {
    const input_traits& s = traits_of(i);
    std::string full = subject;
    switch (s.kind) {
    case quantity_kind::plain:
        break;
    case quantity_kind::length:
        full += " [length]";
        break;
    case quantity_kind::thickness:
        full += " [length or oz]";
        break;
    case quantity_kind::frequency:
        full += " [frequency]";
        break;
    default:
        full += std::string(" [") + base_unit_name(s.kind) + "]";
        break;
    }
    if (!note.empty()) full += ", " + note;
    CLI::Option* o = c.app->add_option(s.option, c.texts.text[static_cast<std::size_t>(i)], full);
    o->type_name(s.kind == quantity_kind::plain ? "NUMBER" : "VALUE");
    if (required) o->required();
    c.texts.option[static_cast<std::size_t>(i)] = o;
}

CLI::Option* option_of(const command& c, input_id i) {
    return c.texts.option[static_cast<std::size_t>(i)];
}

std::vector<std::string> line_type_words() {
    std::vector<std::string> types;
    for (const line_type_entry& e : line_types())
        types.emplace_back(e.name);
    return types;
}

void add_word(command& c, word_option& w, completion_words& words, const std::string& help = "") {
    const std::string name(w.list->option);
    CLI::Option* o = c.app->add_option(name, w.text, help.empty() ? w.list->help() : help);
    // The kind of word: "MODEL" for a "dispersion model", "FORMAT" for a "format".
    std::string kind(w.list->what.substr(w.list->what.rfind(' ') + 1));
    for (char& ch : kind)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    o->type_name(kind);
    w.options.push_back(o);
    words.lists.push_back({o, w.list->names(), ""});
}

// The options every command shares. Synthesis solves some of the dimensions, so none of
// them is required there.
void add_line_options(command& c, option_words& w, completion_words& words, bool synthesis) {
    CLI::Option* line = c.app->add_option("--line", w.line,
                                          "line type: " + line_type_names() +
                                              " (default "
                                              "microstrip)");
    line->type_name("TYPE");
    words.lists.push_back({line, line_type_words(), ""});
    add_word(c, w.solver, words);
    CLI::Option* substrate = c.app->add_option(
        "--substrate", w.substrate,
        "a laminate preset, for --er, --tand and --f-ref (mline materials lists them)");
    substrate->type_name("NAME");
    words.lists.push_back({substrate, {}, "materials --names"});
    add_numeric(c, input_id::er, "relative permittivity of the substrate",
                "required unless --substrate gives it");
    add_numeric(c, input_id::h, "substrate height", "stripline: below the strip", true);
    add_numeric(c, input_id::h_above, "stripline: the dielectric above the strip",
                "default --h, a centred strip");
    add_numeric(c, input_id::w, "strip width", synthesis ? "cpw and coupled lines" : "",
                !synthesis);
    add_numeric(c, input_id::s, "coupled lines: the gap between the strips");
    add_numeric(c, input_id::g, "cpw, gcpw: the gap from the strip to the coplanar grounds");
    add_numeric(c, input_id::ground_w, "cpw, gcpw: the width of each coplanar ground",
                "default 0: semi-infinite");
    add_numeric(c, input_id::t, "strip thickness", "1oz = 35um; default 0: a thin strip");
    add_numeric(c, input_id::tand, "loss tangent of the substrate",
                "default 0: no dielectric loss");
    add_word(c, w.dielectric, words);
    add_numeric(c, input_id::f_ref, "the frequency at which --er and --tand hold",
                "for --dielectric ds");
    add_numeric(c, input_id::ds_f_low, "lower corner of the Djordjevic-Sarkar band",
                "default 1kHz");
    add_numeric(c, input_id::ds_f_high, "upper corner of the Djordjevic-Sarkar band",
                "default 1THz");
    add_numeric(c, input_id::rho, "resistivity of the strip metal", "default 0: no conductor loss");
    add_numeric(c, input_id::sigma, "conductivity of the strip metal", "instead of --rho");
    CLI::Option* metal = c.app->add_option("--metal", w.metal,
                                           "strip metal, for its resistivity: copper, gold, "
                                           "silver or aluminium");
    metal->type_name("NAME");
    words.lists.push_back({metal, metal_names(), ""});
    CLI::Option* rho = option_of(c, input_id::rho);
    CLI::Option* sigma = option_of(c, input_id::sigma);
    metal->excludes(rho);
    metal->excludes(sigma);
    sigma->excludes(rho);
    add_numeric(c, input_id::rough, "RMS surface roughness of the strip",
                "for --roughness hammerstad or groiss; default 0");
    add_word(c, w.roughness, words);
    add_numeric(c, input_id::huray_radius, "radius of the nodules", "for --roughness huray");
    add_numeric(c, input_id::huray_ratio, "surface of the nodules over the flat area",
                "for --roughness huray");
    add_numeric(c, input_id::mask_t, "field solver: solder mask thickness over the substrate");
    add_numeric(c, input_id::mask_t_trace, "field solver: solder mask thickness over the strips",
                "default --mask-t");
    add_numeric(c, input_id::mask_er, "field solver: solder mask permittivity", "default 3.5");
    add_numeric(c, input_id::mask_tand, "field solver: solder mask loss tangent", "default 0");
    add_numeric(c, input_id::cover_h,
                "field solver: a dielectric layer over the substrate burying "
                "the strip");
    add_numeric(c, input_id::cover_er, "field solver: cover permittivity", "default --er");
    add_numeric(c, input_id::cover_tand, "field solver: cover loss tangent", "default --tand");
    add_numeric(c, input_id::w_top, "field solver: the strip's top width (a trapezoid)");
    add_numeric(c, input_id::etch_angle,
                "field solver: the angle of the strip's sides to its base (a trapezoid)");
    add_numeric(c, input_id::enclosure,
                "field solver: side walls and a lid at this distance from the conductors");
    add_field_solver_options(*c.app, c.field);
    add_word(c, w.dispersion, words);
    add_word(c, w.conductor_loss, words,
             "microstrip conductor loss: wheeler (default) or hammerstad");
    add_word(c, w.model, words);
    add_word(c, w.units, words,
             "the unit of lengths written without one, and of the lengths shown: mm, um, mil, "
             "in or m");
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

void add_table_options(command& c, option_words& w, completion_words& words,
                       const char* default_key) {
    add_word(c, w.format, words);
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

void warn_now(const std::string& message) {
    std::fprintf(stderr, "mline: warning: %s\n", message.c_str());
}

// The numeric inputs of the chosen command, checked against their rules, in the order they
// were written; warnings about implausible values are added to notes.
std::optional<run_failure> collect_inputs(const command& c, const length_unit* bare_length,
                                          run_inputs& in, std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < input_count; ++i) {
        const input_traits& s = traits_of(static_cast<input_id>(i));
        CLI::Option* o = c.texts.option[i];
        if (!o || o->count() == 0) {
            in.values[i] = {s.fallback};
            continue;
        }
        const std::string& text = c.texts.text[i];
        if (text.empty()) return bad_input(std::string(s.option) + ": missing value");
        quantity_kind kind = s.kind;
        if (static_cast<input_id>(i) == input_id::len && is_angle_text(text))
            kind = quantity_kind::angle;
        auto parsed = parse_sweep(text, kind, {s.option, bare_length});
        if (auto* e = std::get_if<parse_error>(&parsed))
            return bad_input(std::string(s.option) + " " + text + ": " + e->message);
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
                return bad_input(msg);
            }
        }
        if (auto w = implausible_value_warning(s.option, text, v.values)) notes.push_back(*w);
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
                in.order.push_back(static_cast<input_id>(i));
            }
        }
    }
    for (std::size_t i = 0; i < input_count; ++i)
        if (!placed[i]) in.order.push_back(static_cast<input_id>(i));
    return std::nullopt;
}

std::optional<run_failure> check_words(option_words& w) {
    for (word_option* o : w.all()) {
        if (!o->given()) continue;
        auto c = o->list->find(o->text);
        if (auto* e = std::get_if<parse_error>(&c)) return bad_input(e->message);
    }
    return std::nullopt;
}

// The rows of the run, checked against the cap before anything is computed.
std::optional<run_failure> check_row_count(const run_inputs& in, std::size_t max_rows) {
    const std::size_t rows = in.combination_count();
    const bool overflow = rows == 0; // every input has at least one value
    if (!overflow && rows <= max_rows) return std::nullopt;
    std::string factors;
    for (input_id i : in.order) {
        const std::size_t k = in.values_of(i).size();
        if (k <= 1) continue;
        if (!factors.empty()) factors += " x ";
        factors += std::string(traits_of(i).option) + " " + std::to_string(k);
    }
    return run_failure{"the run would make " +
                           (overflow ? std::string("more than 2^64") : std::to_string(rows)) +
                           " rows (" + factors + "), more than --max-rows " +
                           std::to_string(max_rows) + "; give a larger --max-rows to make them",
                       2};
}

std::optional<run_failure> settings_from(const option_words& w, run_settings& s,
                                         bool is_table_command, bool is_synthesis) {
    s.options.dispersion = w.dispersion.chosen().value;
    s.roughness = w.roughness.chosen().value;
    s.mixed_mode = w.mixed_mode;
    s.model = w.model.chosen().value;
    s.format = w.format.chosen().value;
    s.complex_zc = w.zc.chosen().value == zc_kind::complex;
    s.touchstone = w.touchstone.chosen().value;
    if (w.units.given()) s.shown_length = find_length_unit(w.units.chosen().value);
    if (!w.columns.empty()) s.columns = comma_list(w.columns);
    if (is_table_command && !w.plot.empty()) {
        s.plot_keys = comma_list(!w.y.empty() ? w.y : is_synthesis ? "w_m" : "z0_ohm");
    } else if (!w.y.empty()) {
        return bad_input("--y " + w.y + ": needs --plot");
    }
    return std::nullopt;
}

// Every option given, as written, for the warnings of the classic model.
std::vector<std::pair<std::string, std::string>> given_options(const command& c,
                                                               const option_words& w) {
    std::vector<std::pair<std::string, std::string>> given;
    for (std::size_t i = 0; i < input_count; ++i)
        if (c.texts.option[i] && c.texts.option[i]->count() > 0)
            given.emplace_back(traits_of(static_cast<input_id>(i)).option, c.texts.text[i]);
    for (const word_option* o : w.all())
        if (o->given()) given.emplace_back(std::string(o->list->option), o->text);
    if (!w.metal.empty()) given.emplace_back("--metal", w.metal);
    return given;
}

// Text for standard output, with the status of its writing.
int print(const std::string& text) {
    output_sink sink(STDOUT_FILENO);
    sink.append(text);
    if (sink.flush()) return 0;
    complain(std::string("cannot write standard output: ") + std::strerror(sink.errno_value()));
    return 1;
}

// --picture of an analysis: the cross-section of its first point.
std::optional<run_failure> draw_first_point(const run_inputs& in, const run_settings& s,
                                            const std::string& path) {
    input_point p{};
    for (std::size_t i = 0; i < input_count; ++i)
        p[i] = in.values[i].front();
    try {
        const fields::cross_section cs = fields::line_cross_section(
            *s.line->field, section_of(*s.line, p), field_options_at(s, p));
        const fields::field_solution solved(cs, s.field.solver);
        return write_field_picture(path, cs, solved);
    } catch (const lines::model_error& e) {
        return run_failure{std::string("--picture: ") + in_option_words(e.what()), 1};
    }
}

// analyze --stackup FILE: only the frequencies, the format, the output and the solver's
// accuracy apply; the file gives the rest.
int run_stackup_command(const std::string& file, const std::string& picture, const run_inputs& in,
                        const CLI::App& app, const field_option_texts& field,
                        const option_words& w) {
    std::optional<run_failure> failure;
    for (std::size_t i = 0; i < input_count && !failure; ++i) {
        const input_id k = static_cast<input_id>(i);
        if (k != input_id::f && in.given(k))
            failure = run_failure{std::string(traits_of(k).option) +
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
    if (!failure) failure = field_solver_settings(app, field, in, s);
    if (failure) {
        complain(failure->message);
        return failure->status;
    }
    stackup_request r;
    r.file = file;
    r.f_hz = in.values_of(input_id::f);
    r.format = w.format.chosen().value;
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
    CLI::App app{"mline: board transmission lines with thickness, dispersion and loss; width "
                 "synthesis; sweeps; Touchstone files; plots.",
                 "mline"};
    app.set_version_flag("--version", "mline " MLINE_VERSION);
    app.require_subcommand(1);
    app.footer("Lengths and frequencies carry their unit: 1.6mm, 35um, 10mil, 0.062in, 1oz,\n"
               "2.4GHz (a bare number is an error, zero excepted; --units mm makes bare lengths\n"
               "millimetres). Any numeric option may be a list a,b,c, a range START:STOP:COUNT,\n"
               "START:STOP:step=STEP or START:STOP:COUNT:log; several give every combination,\n"
               "the last written fastest. Run mline COMMAND --help for a command's options;\n"
               "see mline(1).");

    option_words words;
    completion_words lists;
    command analyze{app.add_subcommand("analyze", "impedance, permittivity, losses and "
                                                  "propagation of a line"),
                    {}};
    add_line_options(analyze, words, lists, false);
    add_numeric(analyze, input_id::f, "frequency", "default 0: the quasi-static values");
    add_numeric(analyze, input_id::len, "line length",
                "for its phase and loss, or an electrical length (90deg) at --f; default 0");
    add_numeric(analyze, input_id::phase, "electrical length wanted at --f",
                "gives the physical length");
    option_of(analyze, input_id::phase)->excludes(option_of(analyze, input_id::len));
    add_table_options(analyze, words, lists, "z0_ohm; a pair: z_even_ohm,z_odd_ohm");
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
            for (input_id k : {input_id::er, input_id::h, input_id::w})
                analyze.texts.option[static_cast<std::size_t>(k)]->required(false);
        }
    }

    command synthesize{app.add_subcommand("synthesize", "the width for a target impedance"), {}};
    add_line_options(synthesize, words, lists, true);
    add_numeric(synthesize, input_id::z0, "target impedance", "a coupler's with --coupling");
    add_numeric(synthesize, input_id::zdiff, "coupled lines: target differential impedance",
                "with one of --w and --s");
    add_numeric(synthesize, input_id::z_even, "coupled lines: target even-mode impedance",
                "with --z-odd");
    add_numeric(synthesize, input_id::z_odd, "coupled lines: target odd-mode impedance",
                "with --z-even");
    add_numeric(synthesize, input_id::coupling, "coupled lines: target coupling in dB",
                "with --z0");
    add_numeric(synthesize, input_id::f, "frequency of the target", "default 0: quasi-static");
    add_numeric(synthesize, input_id::phase, "electrical length wanted at --f",
                "gives the physical length");
    add_numeric(synthesize, input_id::len, "line length",
                "for its phase and loss, or an electrical length (90deg) at --f; default 0");
    option_of(synthesize, input_id::phase)->excludes(option_of(synthesize, input_id::len));
    add_table_options(synthesize, words, lists, "w_m");

    command sparams{app.add_subcommand("sparams", "Touchstone 1.1 S-parameters of a line "
                                                  "section"),
                    {}};
    add_line_options(sparams, words, lists, false);
    add_numeric(sparams, input_id::len, "line length", "", true);
    add_numeric(sparams, input_id::f, "frequencies", "", true);
    add_numeric(sparams, input_id::zref, "reference impedance of both ports", "default 50");
    add_word(sparams, words.touchstone, lists);
    sparams.app->add_flag("--mixed-mode", words.mixed_mode,
                          "coupled lines: the differential and common-mode S-parameters");
    add_word(sparams, words.zc, lists,
             "the Zc of the network: real (default, the model's Z0(f), as circuit simulators "
             "use it) or complex (from R', L', G', C')");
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
    CLI::Option* keys_line_option =
        keys->add_option("--line", keys_line, "only the keys of this line type")->type_name("TYPE");
    lists.lists.push_back({keys_line_option, line_type_words(), ""});

    CLI::App* materials = app.add_subcommand(
        "materials", "the substrate presets of --substrate and the metals of --metal");
    materials->add_flag("--names", words.names_only, "only the substrate names, one a line");
    CLI::App* completion =
        app.add_subcommand("completion", "a shell completion script: bash, zsh or fish");
    CLI::Option* shell_option =
        completion->add_option("shell", words.shell, "bash, zsh or fish")->type_name("SHELL");
    lists.lists.push_back({shell_option, {"bash", "zsh", "fish"}, ""});

    // The words are checked first, so that every mistake is told in the tool's words.
    const checked_arguments checked =
        check_arguments(app, std::vector<std::string>(argv + 1, argv + argc));
    if (checked.error) {
        complain(*checked.error);
        return 2;
    }
    try {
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

    if (completion->parsed()) {
        if (words.shell.empty()) {
            complain("completion needs the shell: bash, zsh or fish");
            return 2;
        }
        const std::optional<shell> sh = find_shell(words.shell);
        if (!sh) {
            complain("completion " + words.shell + ": unknown shell; choose bash, zsh or fish");
            return 2;
        }
        return print(completion_script(completion_menu_of(app, lists.lists), *sh));
    }
    if (materials->parsed()) {
        auto all = load_substrates();
        if (auto* e = std::get_if<parse_error>(&all)) {
            complain(e->message);
            return 2;
        }
        const auto& list = std::get<std::vector<substrate>>(all);
        return print(words.names_only ? substrate_names(list)
                                      : materials_listing(list, user_materials_path()));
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
    std::vector<std::string> notes; // warnings about the inputs, said when they all pass
    std::optional<run_failure> failure = check_words(words);
    const length_unit* bare_length =
        !failure && words.units.given() ? find_length_unit(words.units.chosen().value) : nullptr;
    if (!failure) failure = collect_inputs(chosen, bare_length, in, notes);
    if (!failure && !stackup.empty())
        return run_stackup_command(stackup, picture, in, *analyze.app, analyze.field, words);
    if (!failure)
        if (auto e = length_as_phase(in, is_sparams)) failure = bad_input(*e);
    const bool classic = words.model.chosen().value == line_model::classic;
    material_choice material;
    if (!failure) {
        const auto dielectric =
            classic ? dielectric_model::constant : words.dielectric.chosen().value;
        std::variant<std::vector<substrate>, parse_error> presets = std::vector<substrate>{};
        if (!words.substrate.empty()) presets = load_substrates();
        if (auto* e = std::get_if<parse_error>(&presets))
            failure = bad_input(e->message);
        else if (auto e = apply_materials({words.substrate, words.metal, dielectric,
                                           &std::get<std::vector<substrate>>(presets)},
                                          in, material))
            failure = bad_input(in_option_words(*e));
    }
    if (!failure && !is_sparams)
        if (auto e = check_phase(in)) failure = bad_input(*e);
    if (!failure && !classic)
        if (auto e = check_roughness(words.roughness.chosen().value, in, notes))
            failure = bad_input(*e);
    if (!failure) failure = settings_from(words, settings, !is_sparams, is_synthesis);
    settings.spell = option_spelling;
    settings.metal = material.metal;
    if (material.preset) settings.substrate = material.preset->name;
    if (!failure)
        failure = check_line({words.line, std::string(words.solver.chosen().name),
                              words.conductor_loss.given()
                                  ? std::string(words.conductor_loss.chosen().name)
                                  : std::string()},
                             in,
                             is_synthesis ? command_kind::synthesize
                             : is_sparams ? command_kind::sparams
                                          : command_kind::analyze,
                             settings);
    if (!failure) failure = field_solver_settings(*chosen.app, chosen.field, in, settings);
    if (!failure && !picture.empty() && settings.solver != solver_kind::field)
        failure = run_failure{"--picture: needs --solver field or --stackup", 2};
    if (!failure && !picture.empty()) {
        plot_file_kind kind = plot_file_kind::svg;
        failure = check_plot_file_name("--picture", picture, kind);
    }
    if (!failure) failure = check_row_count(in, words.max_rows);
    settings.threads = words.threads != 0 ? words.threads : default_thread_count();
    // A run of one point fills the field solver's matrices on the run's threads; a longer
    // run spreads its rows over them instead.
    if (!failure && in.combination_count() == 1) settings.field.solver.threads = settings.threads;
    if (!failure && is_sparams && settings.mixed_mode && !settings.line->coupled)
        failure = bad_input("--mixed-mode: only for a coupled line");
    // A pair has no single Z0: its plot shows the two modes' impedances.
    if (!failure && !is_sparams && !is_synthesis && words.y.empty() &&
        !settings.plot_keys.empty() && settings.line->coupled)
        settings.plot_keys = {"z_even_ohm", "z_odd_ohm"};
    if (!failure && !is_sparams) failure = check_plot_request(in, settings, is_synthesis);
    if (!failure && !is_sparams) failure = check_columns_request(settings, is_synthesis);
    if (!failure && !settings.columns.empty() && settings.format != output_format::table)
        std::fprintf(stderr,
                     "mline: warning: --columns chooses the table's columns; %s writes "
                     "every key\n",
                     std::string(words.format.chosen().name).c_str());
    plot_file_kind plot_kind = plot_file_kind::svg, smith_kind = plot_file_kind::svg;
    if (!failure && !words.plot.empty())
        failure = check_plot_file_name("--plot", words.plot, plot_kind);
    if (!failure && !words.smith.empty())
        failure = check_plot_file_name("--smith", words.smith, smith_kind);
    if (!failure && classic)
        if (auto r = classic_value_refusal(in)) failure = run_failure{r->message, r->status};
    if (failure) {
        complain(failure->message);
        return failure->status;
    }
    if (classic)
        for (const std::string& w : classic_ignored_warnings(given_options(chosen, words)))
            notes.push_back(w);
    for (const std::string& n : notes)
        warn_now(n);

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
