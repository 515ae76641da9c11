/*
 * Declares the command-line options as data: name, commands, help, offered words, limits and
 * relations to other options. Small builders make a row or return a changed copy of one, and they
 * nest to combine properties. The add_ functions append the rows, option_table builds the whole
 * vector once, and the functions at the end derive help and spellings from it. A name may occur in
 * several rows as long as no command takes two of them, since command_options registers each row
 * on all of its commands.
 */
#include "tools/mline/cli/option_table.hpp"

#include "lines/line_family.hpp"

#include <limits>

#include "engine/inputs/metals.hpp"
#include "engine/line_types.hpp"
#include "engine/quantities.hpp"
#include "engine/signoff/signoff_plan.hpp"
#include "tools/mline/commands/thread_count.hpp"

namespace mline {

namespace {

// Sets combine with |, and a row is registered once for each command in its set. The sets overlap:
// tables is analyze and synthesize, and lines_commands adds sparams to those two.
constexpr command_set analyze = commands_of(command_id::analyze);
constexpr command_set synthesize = commands_of(command_id::synthesize);
constexpr command_set sparams = commands_of(command_id::sparams);
constexpr command_set tables = analyze | synthesize;
constexpr command_set lines_commands = tables | sparams;

// The option's name comes from the input's traits, so option and input cannot be named apart. The
// subject needs no unit: help_of appends it from the input's quantity kind.
option_row number(command_set c, input_id i, std::string subject, std::string note = "",
                  bool required = false) {
    option_row r{value_kind::number, c, option_name(i), i};
    r.help = std::move(subject);
    r.note = std::move(note);
    r.required = required;
    // A stackup's run keeps the frequency and, in a synthesis, the targets.
    const bool kept = i == input_id::f || i == input_id::z0 || i == input_id::zdiff ||
                      i == input_id::z_even || i == input_id::z_odd || i == input_id::z_common ||
                      i == input_id::eeff || i == input_id::delay;
    // An input missing from the test above is refused with a stackup, so a new one has to be added
    // there before a stackup run can take it.
    r.stackup = kept ? with_stackup::kept : with_stackup::refused;
    return r;
}

// The types are free text for the reader, which help_of puts in front of the subject, as in
// "coupled lines: the gap between the strips".
option_row for_types(std::string types, option_row r) {
    r.applies_to = std::move(types);
    return r;
}

// The row keeps the address of t, so the choice list must live as long as the table, which is
// until the program ends. The option's name is the list's own, which is how chosen_index finds the
// value again.
option_row word(command_set c, const choice_list& t, std::string help = "") {
    option_row r{value_kind::word, c, std::string(t.option)};
    r.choices = &t;
    r.help = std::move(help);
    return r;
}

// A type name that begins with FILE also tells the completion to offer file names, so it is more
// than a label in the help. NAME or LO:HI has no such effect.
option_row text(command_set c, std::string name, std::string type_name, std::string help) {
    option_row r{value_kind::text, c, std::move(name)};
    r.type_name = std::move(type_name);
    r.help = std::move(help);
    return r;
}

// Word, text and count rows keep the stackup setting that option_row starts with unless they pass
// through here; number sets its own.
option_row refused(option_row r) {
    r.stackup = with_stackup::refused;
    return r;
}

// CLI11 makes an exclusion mutual, so naming it on one of the two rows is enough. A name that a
// command does not take is skipped for that command.
option_row excluding(option_row r, std::vector<std::string> others) {
    r.excludes = std::move(others);
    return r;
}

// The words are fixed, or listed by running the program with the arguments in command. They feed
// the completion and are not a check: registration accepts a text outside them.
option_row with_words(option_row r, std::vector<std::string> words, std::string command = "") {
    r.words = std::move(words);
    r.words_command = std::move(command);
    return r;
}

// Every key of every line type, for the completion of --columns and --y.
std::vector<std::string> key_words(bool with_all) {
    std::vector<std::string> words;
    // The word all is offered for --columns, which passes true; --y and --limit pass false.
    if (with_all) words.emplace_back("all");
    for (const quantity& q : all_quantities())
        words.emplace_back(q.key);
    return words;
}

// Both bounds are inclusive. command_options turns them into a CLI11 range check, so a number
// outside them already fails in the parse.
option_row count(command_set c, std::string name, std::string help, std::size_t low,
                 std::size_t high) {
    option_row r{value_kind::count, c, std::move(name)};
    r.type_name = "N";
    r.help = std::move(help);
    r.low = low;
    r.high = high;
    return r;
}

// Taken from the engine's list of line types, so a type added there is offered without a change
// here.
std::vector<std::string> line_type_words() {
    std::vector<std::string> types;
    for (const line_type_entry& e : line_types())
        types.emplace_back(e.name);
    return types;
}

// The options of every line command, in the order of their help.
void add_line_rows(std::vector<option_row>& t) {
    option_row line = text(lines_commands, "--line", "TYPE",
                           "line type: " + line_type_names() + " (default microstrip)");
    // command_options::text returns this when --line is absent, so it has to agree with the
    // default named in the help.
    line.fallback = "microstrip";
    t.push_back(refused(with_words(line, line_type_words())));
    t.push_back(refused(word(lines_commands, solver_choices(),
                             "closed: the closed forms (default); field: the field solver; "
                             "closed,field: the rows of each in turn, with a solver column")));
    // The preset names are not copied into the table. The fixed words stay empty and the
    // completion gets the names by running the program with "materials --names".
    t.push_back(refused(with_words(
        text(lines_commands, "--substrate", "NAME",
             "a laminate preset, for --er, --tand and --f-ref (mline materials lists them)"),
        {}, "materials --names")));
    // Not marked as required: CLI11 would then refuse a run that takes the value from --substrate.
    // The condition is stated in the note instead.
    t.push_back(number(lines_commands, input_id::er, "relative permittivity of the substrate",
                       "required unless --substrate gives it"));
    t.push_back(number(lines_commands, input_id::h, "substrate height",
                       "stripline: below the strip", true));
    t.push_back(for_types("striplines", number(lines_commands, input_id::h_above,
                                               "the dielectric above the strips",
                                               "default --h, a centred strip")));
    t.push_back(number(analyze | sparams, input_id::w, "strip width", "", true));
    // A second row for --w, because a synthesis may have to find the width and so cannot require
    // it, while analyze and sparams do. Both rows share one stored value through their common
    // name.
    t.push_back(number(synthesize, input_id::w, "strip width", "cpw and coupled lines"));
    t.push_back(for_types("coupled lines",
                          number(lines_commands, input_id::s, "the gap between the strips")));
    t.push_back(for_types("cpw, gcpw", number(lines_commands, input_id::g,
                                              "the gap from the strip to the coplanar grounds")));
    t.push_back(for_types("cpw, gcpw",
                          number(lines_commands, input_id::ground_w,
                                 "the width of each coplanar ground", "default 0: semi-infinite")));
    t.push_back(for_types("broadside-stripline", number(lines_commands, input_id::layer_gap,
                                                        "the dielectric between the two strips")));
    t.push_back(
        for_types("broadside-stripline", number(lines_commands, input_id::offset,
                                                "the horizontal offset of the strips' centres",
                                                "default 0: one above the other")));
    t.push_back(number(lines_commands, input_id::t, "strip thickness",
                       "1oz = 35um; default 0: a thin strip"));
    t.push_back(number(lines_commands, input_id::tand, "loss tangent of the substrate",
                       "default 0: no dielectric loss"));
    t.push_back(refused(word(lines_commands, dielectric_choices())));
    t.push_back(number(lines_commands, input_id::f_ref,
                       "the frequency at which --er and --tand hold", "for --dielectric ds"));
    t.push_back(number(lines_commands, input_id::ds_f_low,
                       "lower corner of the Djordjevic-Sarkar band", "default 1kHz"));
    t.push_back(number(lines_commands, input_id::ds_f_high,
                       "upper corner of the Djordjevic-Sarkar band", "default 1THz"));
    t.push_back(number(lines_commands, input_id::rho, "resistivity of the strip metal",
                       "default 0: no conductor loss"));
    // --rho, --sigma and --metal all describe the resistivity of the strip metal, so no two may be
    // given together. This row excludes --rho, and --metal excludes both others, which covers the
    // three pairs.
    t.push_back(excluding(number(lines_commands, input_id::sigma, "conductivity of the strip metal",
                                 "instead of --rho"),
                          {option_name(input_id::rho)}));
    t.push_back(refused(excluding(
        with_words(text(lines_commands, "--metal", "NAME",
                        "strip metal, for its resistivity: copper, gold, silver or aluminium"),
                   metal_names()),
        {option_name(input_id::rho), option_name(input_id::sigma)})));
    t.push_back(number(lines_commands, input_id::rough, "RMS surface roughness of the strip",
                       "for --roughness hammerstad or groiss; default 0"));
    t.push_back(refused(word(lines_commands, roughness_choices())));
    t.push_back(number(lines_commands, input_id::huray_radius, "radius of the nodules",
                       "for --roughness huray"));
    t.push_back(number(lines_commands, input_id::huray_ratio,
                       "surface of the nodules over the flat area", "for --roughness huray"));
    // The rows from here to --enclosure are for the field solver. The parser accepts them with any
    // solver, and field_solver_settings later refuses them unless the solver is field.
    t.push_back(number(lines_commands, input_id::mask_t,
                       "field solver: solder mask thickness over the substrate"));
    t.push_back(number(lines_commands, input_id::mask_t_trace,
                       "field solver: solder mask thickness over the strips", "default --mask-t"));
    t.push_back(number(lines_commands, input_id::mask_er, "field solver: solder mask permittivity",
                       "default 3.5"));
    t.push_back(number(lines_commands, input_id::mask_tand,
                       "field solver: solder mask loss tangent", "default 0"));
    t.push_back(number(lines_commands, input_id::cover_h,
                       "field solver: a dielectric layer over the substrate burying the strip"));
    t.push_back(number(lines_commands, input_id::cover_er, "field solver: cover permittivity",
                       "default --er"));
    t.push_back(number(lines_commands, input_id::cover_tand, "field solver: cover loss tangent",
                       "default --tand"));
    t.push_back(number(lines_commands, input_id::w_top,
                       "field solver: the strip's top width (a trapezoid)"));
    t.push_back(number(lines_commands, input_id::etch_angle,
                       "field solver: the angle of the strip's sides to its base (a trapezoid)"));
    t.push_back(number(lines_commands, input_id::enclosure,
                       "field solver: side walls and a lid at this distance from the conductors"));
    // Held as text rather than as a numeric input, which would make it a dimension of the sweep.
    // field_solver_settings parses it and accepts one value from 1e-6 to 0.1.
    t.push_back(text(lines_commands, "--accuracy", "NUMBER",
                     "field solver: the relative accuracy of C and L (default 0.001)"));
    t.push_back(refused(word(lines_commands, dispersion_choices())));
    t.push_back(refused(word(lines_commands, conductor_loss_choices(),
                             "microstrip conductor loss: wheeler (default) or hammerstad")));
    t.push_back(refused(word(lines_commands, model_choices())));
    t.push_back(word(lines_commands, units_choices(),
                     "the unit of lengths written without one, and of the lengths shown: mm, "
                     "um, mil, in or m"));
    // The short and the long name are one registered string. Lookups by "--output" alone still
    // work, because command_options also compares the part after the comma.
    t.push_back(text(lines_commands, "-o,--output", "FILE",
                     "write to FILE (replaced whole) instead of standard output"));
    // The default in the help is built from default_max_rows, so a change of the constant shows
    // there too. Of the values a size_t can hold, the range refuses only 0.
    t.push_back(count(lines_commands, "--max-rows",
                      "refuse a run of more rows than N, the product of the sweeps (default " +
                          std::to_string(default_max_rows) + ")",
                      1, std::numeric_limits<std::size_t>::max()));
}

// What each line command adds: its own inputs and its outputs.
void add_command_rows(std::vector<option_row>& t) {
    // Shared by the --len rows of analyze and synthesize. The sparams row has no such note, since
    // a length is required there.
    const std::string length_note =
        "for its phase and loss, or an electrical length (90deg) at --f; default 0";
    // To the parser each target is optional. Which ones belong together, such as --z-even with
    // --z-odd, is told in the notes and is not expressed as a relation between the rows.
    t.push_back(
        number(synthesize, input_id::z0, "target impedance", "a coupler's with --coupling"));
    t.push_back(for_types("coupled lines",
                          number(synthesize, input_id::zdiff, "target differential impedance",
                                 "with one of --w and --s")));
    t.push_back(for_types("coupled lines", number(synthesize, input_id::z_even,
                                                  "target even-mode impedance", "with --z-odd")));
    t.push_back(for_types("coupled lines", number(synthesize, input_id::z_odd,
                                                  "target odd-mode impedance", "with --z-even")));
    // Of the targets in this group, this is the one that number does not keep for a stackup run.
    t.push_back(for_types("coupled lines", number(synthesize, input_id::coupling,
                                                  "target coupling in dB", "with --z0")));
    t.push_back(for_types("coupled lines",
                          number(synthesize, input_id::z_common,
                                 "target common-mode impedance Ze/2", "with one of --w and --s")));
    t.push_back(
        number(synthesize, input_id::eeff, "target effective permittivity", "a pair's odd mode's"));
    t.push_back(number(synthesize, input_id::delay, "target delay per length",
                       "6.5ns/m, 165ps/in; a pair's odd mode's"));
    // With --stackup it names the file's parameters.
    t.push_back((with_words(
        text(synthesize, "--solve", "NAME[,NAME]",
             "the inputs to solve for the targets, one each: w, s, g, h, h-above, t, er, "
             "mask-t, cover-h, w-top, etch-angle... (default the width, or the one of --w and "
             "--s not given)"),
        {"w", "s", "g", "h", "h-above", "t", "er", "ground-w", "layer-gap", "offset", "mask-t",
         "mask-t-trace", "mask-er", "cover-h", "cover-er", "w-top", "etch-angle", "enclosure"})));
    // --f has a row for each line command because the need differs: analyze and synthesize can do
    // without it, while sparams requires it.
    t.push_back(number(analyze, input_id::f, "frequency", "default 0: the quasi-static values"));
    t.push_back(
        number(synthesize, input_id::f, "frequency of the target", "default 0: quasi-static"));
    t.push_back(number(sparams, input_id::len, "line length", "", true));
    t.push_back(number(sparams, input_id::f, "frequencies", "", true));
    t.push_back(number(sparams, input_id::zref, "reference impedance of both ports", "default 50"));
    t.push_back(word(sparams, touchstone_choices()));
    t.push_back(word(sparams, touchstone_version_choices(),
                     "the Touchstone version: 1.1 (one reference for every port; the default "
                     "but for mixed-mode data) or 2.0 (each port's reference and the mixed-mode "
                     "order; the default of --mixed-mode)"));
    // There is no builder for flags, so the row is made in place. It needs no type name, as
    // command_options sets one just for options that take a value.
    option_row mixed{value_kind::flag, sparams, "--mixed-mode"};
    mixed.help = "coupled lines: the differential and common-mode S-parameters";
    t.push_back(mixed);
    t.push_back(word(sparams, zc_choices(),
                     "the Zc of the network: real (default, the model's Z0(f), as circuit "
                     "simulators use it) or complex (from R', L', G', C')"));
    // --plot returns further down for analyze and synthesize with another meaning. The two rows
    // have no command in common, so each command registers the name once.
    t.push_back(text(sparams, "--plot", "FILE",
                     "also draw |S11| and |S21| in dB against frequency: SVG, PNG when FILE "
                     "ends in .png"));
    // The line plot's controls, for --plot of every command.
    const command_set plotting = tables | sparams;
    // The title and the LO:HI ranges are plain text to the parser, so a malformed range passes the
    // parse and has to be caught where the text is read.
    t.push_back(
        refused(text(plotting, "--title", "TEXT",
                     "--plot: the title in place of the inputs that differ from the defaults")));
    t.push_back(refused(text(plotting, "--x-range", "LO:HI",
                             "--plot: the x axis from LO to HI, in the unit it is labelled in")));
    t.push_back(refused(text(plotting, "--y-range", "LO:HI",
                             "--plot: the left value axis from LO to HI, in its unit")));
    t.push_back(refused(text(plotting, "--y2-range", "LO:HI",
                             "--plot: the right value axis (a second unit) from LO to HI")));
    // The bounds themselves are allowed: 30 and 1200 pass, 29 and 1201 fail in the parse.
    t.push_back(count(plotting, "--dpi",
                      "the resolution of a PNG plot or picture in dots per inch (default 150)", 30,
                      1200));
    // --y has one row per line command, since the words differ: traces of the S-parameters here,
    // quantity keys for analyze and synthesize, each with its own default.
    t.push_back(
        with_words(text(sparams, "--y", "TRACE[,TRACE]",
                        "--plot: the curves to draw: s11, s21 (default); a pair's s11, s21, "
                        "s31, s41, sdd11, sdd21 (default), scc11, scc21"),
                   {"s11", "s21", "s31", "s41", "sdd11", "sdd21", "scc11", "scc21"}));
    t.push_back(text(sparams, "--smith", "FILE",
                     "also draw S11 on a Smith chart: SVG, PNG when FILE ends in .png"));
    t.push_back(number(analyze, input_id::len, "line length", length_note));
    // A wanted phase determines the length, so giving --len as well would set it twice. The
    // exclusion holds in both commands although the synthesize row of --len comes later, because
    // command_options links exclusions after registering all rows.
    t.push_back(excluding(number(tables, input_id::phase, "electrical length wanted at --f",
                                 "gives the physical length"),
                          {option_name(input_id::len)}));
    t.push_back(number(synthesize, input_id::len, "line length", length_note));
    t.push_back(word(tables, format_choices()));
    t.push_back(refused(
        text(tables, "--plot", "FILE",
             "also draw the swept quantities: an SVG line plot, PNG when FILE ends in .png")));
    t.push_back(refused(with_words(text(analyze, "--y", "KEY[,KEY]",
                                        "keys to plot, comma separated (default z0_ohm; a pair: "
                                        "z_even_ohm,z_odd_ohm)"),
                                   key_words(false))));
    // Separate from the analyze row for two reasons: the default key is the width, and the row is
    // not marked as refused with a stackup.
    t.push_back(with_words(
        text(synthesize, "--y", "KEY[,KEY]", "keys to plot, comma separated (default w_m)"),
        key_words(false)));
    t.push_back(refused(text(tables, "--min-feature", "LENGTH",
                             "warn of a strip width or gap below this length (default 50um; 0: no "
                             "warning)")));
    t.push_back(
        refused(word(tables, loss_unit_choices(),
                     "the unit the table and plots show losses per length in: dB/m (default; "
                     "dB/in with --units mil or in), dB/cm, dB/mm or dB/in")));
    t.push_back(
        refused(word(tables, delay_unit_choices(),
                     "the unit the table and plots show delays per length in: ns/m (default; "
                     "ps/in with --units mil or in), ps/mm, ps/cm or ps/in")));
    t.push_back(with_words(
        text(tables, "--columns", "KEY[,KEY]|all",
             "the keys to write, comma separated, after the swept inputs, or all (default: "
             "the table shows a sweep's swept inputs and main results, one point's every "
             "quantity; csv and json write every key); mline keys lists them"),
        key_words(true)));
    // Sign-off: tolerances, Monte Carlo and limits (with --stackup over its parameters and
    // keys).
    t.push_back((text(tables, "--tolerance", "NAME=RANGE[,NAME=RANGE]",
                      "the tolerance of inputs: RANGE is +-10% (or ±10%), +-0.02mm, "
                      "+5um/-3um or LO:HI; each key gets KEY_min and KEY_max over the "
                      "corners (synthesize: about the found design)")));
    // The range starts at 1, so a run without samples is asked for by leaving the option out, not
    // by giving 0.
    t.push_back((count(tables, "--monte-carlo",
                       "also N random samples within the tolerances: KEY_mean, "
                       "KEY_sigma, KEY_lo, KEY_median, KEY_hi",
                       1, max_monte_carlo_samples)));
    // Zero is a valid seed, so the range starts there. count() also reads 0 when the option is
    // absent, so the default of 1 can be told from a written 0 only through given().
    t.push_back((count(tables, "--seed", "--monte-carlo: the seed of the draw (default 1)", 0,
                       std::numeric_limits<std::size_t>::max())));
    t.push_back((with_words(text(tables, "--distribution", "uniform|normal",
                                 "--monte-carlo: uniform over each range (default) or "
                                 "normal with the range's ends at 3 sigma"),
                            {"uniform", "normal"})));
    option_row limit = text(tables, "--limit", "KEY=LO:HI",
                            "the values KEY must keep (repeatable; LO: or :HI for one end, "
                            "C+-D or C+-D% about C), in the key's SI unit: the yield key and "
                            "status 1 when one is broken");
    // Without this CLI11 would refuse a second --limit. With it the uses arrive as one text with a
    // line for each, which the reader has to split.
    limit.repeatable = true;
    t.push_back(with_words(limit, key_words(false)));
    // The high bound is the same constant as for the board command's --threads, so both accept the
    // same numbers.
    t.push_back(count(tables, "--threads",
                      "threads for a long CSV or JSON run (default: the processors this process "
                      "may use, at most 8); the output is the same for any number",
                      1, max_thread_count));
    // FILE.svg still begins with FILE, so files are offered, but it sets no suffix filter; a name
    // ending in .png can be completed as well.
    t.push_back(text(analyze, "--picture", "FILE.svg",
                     "field solver: draw the cross-section of the first point with its field "
                     "(SVG, PNG when FILE ends in .png)"));
    // The completion compares this type name exactly: FILE.toml is what limits the offered files
    // to .toml.
    t.push_back(text(tables, "--stackup", "FILE.toml",
                     "the field solver on the cross-section of a TOML file (see mline(1)): N x N "
                     "matrices and modes keyed by the conductors' names; synthesize solves its "
                     "parameters (--solve)"));
    option_row set = text(tables, "--set", "NAME=VALUE",
                          "--stackup: give the file's parameter NAME a value, a list or a range "
                          "(a sweep, as of a numeric option); repeatable");
    // Each use names one parameter, so setting several takes several uses. They are joined by
    // newlines, which leaves a list or a range inside one value whole.
    set.repeatable = true;
    t.push_back(set);
}

// mline board FILE: the board's lines, each layer's as a synthesize or analyze run.
void add_board_rows(std::vector<option_row>& t) {
    // These rows repeat names of the line commands but not their rules: here each numeric option
    // is optional, and the notes name defaults of the board's own.
    constexpr command_set board = commands_of(command_id::board);
    // The name has no leading dash, which makes it a positional argument in CLI11. Its type name
    // FILE decides that the words given below are file suffixes; otherwise they would be offered
    // as arguments.
    option_row file = text(board, "file", "FILE",
                           "board file: a board TOML file, or a KiCad .kicad_pcb (with the net "
                           "classes of the .kicad_pro beside it)");
    file.required = true;
    t.push_back(with_words(file, {".kicad_pcb", ".toml"})); // the files completion offers
    // The default stands only in the note. A number row holds no value for an absent option, and
    // read_inputs fills that in from the input's traits.
    t.push_back(number(board, input_id::z0, "target impedance of each layer's line", "default 50"));
    t.push_back(number(board, input_id::zdiff, "target differential impedance of each layer's pair",
                       "default 100"));
    t.push_back(number(board, input_id::s, "the pair's gap",
                       "default the net class's, else the layer's height over its plane"));
    t.push_back(number(board, input_id::f, "frequency of the targets", "default 0: quasi-static"));
    t.push_back(text(board, "--planes", "LAYER[,LAYER]",
                     "the copper layers that are reference planes; the others are signal layers "
                     "(default: every copper layer carries lines between its neighbours)"));
    // The choice list is the one of the line commands, but the default named differs, closed there
    // and field here, so the help is written out for each.
    t.push_back(word(board, solver_choices(),
                     "the solver of the lines: field (default) or closed, the closed forms"));
    t.push_back(text(board, "--accuracy", "NUMBER",
                     "field solver: the relative accuracy of C and L (default 0.001)"));
    t.push_back(word(board, format_choices()));
    t.push_back(text(board, "-o,--output", "FILE",
                     "write to FILE (replaced whole) instead of standard output"));
    t.push_back(count(board, "--threads",
                      "threads for the layers' lines (default: the processors this process may "
                      "use, at most 8); the output is the same for any number",
                      1, max_thread_count));
}

// Unlike the row of the line commands, this --line has no fallback, so its text stays empty when
// the option is absent. row_of looks rows up by command, which keeps microstrip from being used
// for keys.
void add_listing_rows(std::vector<option_row>& t) {
    t.push_back(with_words(
        text(commands_of(command_id::keys), "--line", "TYPE", "only the keys of this line type"),
        line_type_words()));
    // The completion of --substrate depends on this flag through the text "materials --names" in
    // its row, so a new name must be changed in both places.
    option_row names{value_kind::flag, commands_of(command_id::materials), "--names"};
    names.help = "only the substrate names, one a line";
    t.push_back(names);
    // A positional argument like the board's file, but its type name does not begin with FILE, so
    // the three words are offered as they stand.
    t.push_back(
        with_words(text(commands_of(command_id::completion), "shell", "SHELL", "bash, zsh or fish"),
                   {"bash", "zsh", "fish"}));
}

// The order of the calls is the order in which the options are registered, so the options common
// to the line commands come before those that each command adds.
std::vector<option_row> make_table() {
    std::vector<option_row> t;
    add_line_rows(t);
    add_command_rows(t);
    add_board_rows(t);
    add_listing_rows(t);
    return t;
}

} // namespace

std::span<const option_row> option_table() {
    // Built on the first call, and once even if threads call it together. The vector is not
    // changed afterwards, so pointers to its rows, such as those row_of returns, stay valid until
    // the program ends.
    static const std::vector<option_row> table = make_table();
    return table;
}

// Puts the text together in a fixed order: line types, subject, unit in brackets, then the note
// after a comma. The last two are for number rows; a note set on a row of another kind would not
// be shown.
std::string help_of(const option_row& r) {
    std::string help = r.applies_to.empty() ? r.help : r.applies_to + ": " + r.help;
    switch (r.kind) {
    case value_kind::number: {
        const quantity_kind kind = traits_of(r.input).kind;
        // Three kinds are described by a word and the others by the name of their base unit. A
        // plain number gets no bracket at all.
        if (kind == quantity_kind::length)
            help += " [length]";
        else if (kind == quantity_kind::thickness)
            help += " [length or oz]";
        else if (kind == quantity_kind::frequency)
            help += " [frequency]";
        else if (kind != quantity_kind::plain)
            help += std::string(" [") + base_unit_name(kind) + "]";
        if (!r.note.empty()) help += ", " + r.note;
        return help;
    }
    case value_kind::word:
        // The choice list's own help is used when the row has neither a help text nor line types.
        return help.empty() ? r.choices->help() : help;
    default:
        return help;
    }
}

// In "-o,--output" the last comma is at index 2, so the result starts at 3 and is "--output". A
// name without a comma is returned whole.
std::string long_name(const option_row& r) {
    const std::size_t comma = r.name.rfind(',');
    return comma == std::string::npos ? r.name : r.name.substr(comma + 1);
}

// Answers for the table as a whole, whichever command was parsed: "h" gives "--h", and a name that
// is no option gives an empty string. The positional "file" does not match, because its row has no
// dashes.
std::string option_spelling(std::string_view name) {
    const std::string option = "--" + std::string(name);
    for (const option_row& r : option_table())
        if (long_name(r) == option) return option;
    return "";
}

// Hands option_spelling to spell_inputs as the translator, so that {w} in a message of the line
// models is shown as --w, the form used on the command line.
std::string in_option_words(std::string_view model_text) {
    return lines::spell_inputs(model_text, option_spelling);
}

} // namespace mline
