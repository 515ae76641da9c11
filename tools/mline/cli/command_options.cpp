/*
 * Registers the option table on CLI11 and answers questions about the parsed result. The
 * constructor creates one subcommand per command_id, adds each row to the commands that take it,
 * then links the exclusions. The parse happens afterwards, outside this class, and writes straight
 * into the option_value objects, so this object must outlive it. Rows with the same name share one
 * option_value, so a lookup by name or by input_id need not know which command ran.
 */
#include "tools/mline/cli/command_options.hpp"

#include <CLI/CLI.hpp>

namespace mline {

namespace {

// Indexed by command_id, in step with command_names.
constexpr std::string_view command_help[command_count] = {
    "impedance, permittivity, losses and propagation of a line",
    "the width for a target impedance",
    "Touchstone 1.1 S-parameters of a line section",
    "every signal layer's line of a board's stackup (TOML or KiCad): widths and net classes",
    "every output key with its unit and meaning",
    "the substrate presets of --substrate and the metals of --metal",
    "a shell completion script: bash, zsh or fish",
};

// The kind of word: "MODEL" for a "dispersion model", "FORMAT" for a "format".
std::string word_type_name(const choice_list& t) {
    // Without a space rfind gives npos, and npos + 1 wraps to 0, so a one-word name is taken
    // whole.
    std::string kind(t.what.substr(t.what.rfind(' ') + 1));
    for (char& ch : kind)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return kind;
}

std::string type_name_of(const option_row& r) {
    switch (r.kind) {
    case value_kind::number:
        return traits_of(r.input).kind == quantity_kind::plain ? "NUMBER" : "VALUE";
    case value_kind::word:
        return word_type_name(*r.choices);
    default:
        return r.type_name;
    }
}

// A name can have several rows, as --line has one for the line commands and one for keys, so the
// command decides whose fallback applies.
const option_row* row_of(std::string_view name, command_id c) {
    for (const option_row& r : option_table())
        if (takes(r.commands, c) && (r.name == name || long_name(r) == name)) return &r;
    return nullptr;
}

} // namespace

command_options::command_options(CLI::App& app) {
    for (std::size_t c = 0; c < command_count; ++c)
        commands_[c] =
            app.add_subcommand(std::string(command_names[c]), std::string(command_help[c]));
    for (const option_row& r : option_table())
        add(r);
    // Exclusions need a second pass, because the option named can come from a later row: --phase
    // excludes --len, whose synthesize row follows it.
    for (const option_row& r : option_table())
        for (const std::string& other : r.excludes)
            for (std::size_t c = 0; c < command_count; ++c) {
                // of[c] may have been set by another row of the same name, so the row's own
                // commands are tested as well before its exclusions are applied.
                CLI::Option* o = value_of(r).of[c];
                if (!o || !takes(r.commands, static_cast<command_id>(c))) continue;
                if (CLI::Option* x = commands_[c]->get_option_no_throw(other)) o->excludes(x);
            }
}

// The unique_ptr keeps each option_value at a fixed address while values_ grows; CLI11 holds
// references to its fields and inputs_ holds pointers to it.
option_value& command_options::value_of(const option_row& r) {
    for (auto& v : values_)
        if (v->name == r.name) return *v;
    values_.push_back(std::make_unique<option_value>());
    values_.back()->name = r.name;
    return *values_.back();
}

void command_options::add(const option_row& r) {
    option_value& v = value_of(r);
    if (r.kind == value_kind::number) inputs_[static_cast<std::size_t>(r.input)] = &v;
    for (std::size_t c = 0; c < command_count; ++c) {
        if (!takes(r.commands, static_cast<command_id>(c))) continue;
        CLI::App& app = *commands_[c];
        CLI::Option* o = nullptr;
        switch (r.kind) {
        case value_kind::flag:
            o = app.add_flag(r.name, v.flag, help_of(r));
            break;
        case value_kind::count:
            o = app.add_option(r.name, v.count, help_of(r))->check(CLI::Range(r.low, r.high));
            break;
        default:
            o = app.add_option(r.name, v.text, help_of(r));
            break;
        }
        if (r.kind != value_kind::flag) o->type_name(type_name_of(r));
        if (r.required) o->required();
        // Repeated uses become one text, joined with a newline: two uses a=1 and b=2 are read back
        // as two lines.
        if (r.repeatable) o->multi_option_policy(CLI::MultiOptionPolicy::Join)->delimiter('\n');
        v.options.push_back(o);
        v.of[c] = o;
        if (r.kind == value_kind::word)
            words_.push_back({o, r.choices->names(), ""});
        else if (!r.words.empty() || !r.words_command.empty())
            words_.push_back({o, r.words, r.words_command});
    }
}

command_id command_options::parsed() const {
    for (std::size_t c = 0; c < command_count; ++c)
        if (commands_[c]->parsed()) return static_cast<command_id>(c);
    return command_id::analyze;
}

const option_value& command_options::value(std::string_view name) const {
    for (const auto& v : values_)
        if (v->name == name) return *v;
    for (const auto& v : values_) // a long name alone: "--output" of "-o,--output"
        if (v->name.ends_with("," + std::string(name))) return *v;
    // An unregistered name reads as an option that was not given: empty text, flag false, count 0.
    static const option_value none;
    return none;
}

bool command_options::given(std::string_view name) const {
    for (const CLI::Option* o : value(name).options)
        if (o->count() > 0) return true;
    return false;
}

// The row's fallback stands in only for an option that is absent; one written with an empty value
// keeps its empty text.
const std::string& command_options::text(std::string_view name) const {
    if (!given(name))
        if (const option_row* r = row_of(name, parsed()); r && !r->fallback.empty())
            return r->fallback;
    return value(name).text;
}

bool command_options::given(input_id i) const {
    const option_value* v = inputs_[static_cast<std::size_t>(i)];
    if (!v) return false;
    for (const CLI::Option* o : v->options)
        if (o->count() > 0) return true;
    return false;
}

const std::string& command_options::text(input_id i) const {
    static const std::string none;
    const option_value* v = inputs_[static_cast<std::size_t>(i)];
    return v ? v->text : none;
}

CLI::Option* command_options::option(input_id i, command_id c) const {
    const option_value* v = inputs_[static_cast<std::size_t>(i)];
    return v ? v->of[static_cast<std::size_t>(c)] : nullptr;
}

std::size_t command_options::chosen_index(const choice_list& t) const {
    const std::string name(t.option);
    if (given(name)) {
        const auto found = t.find(text(name));
        if (const auto* i = std::get_if<std::size_t>(&found)) return *i;
    }
    return t.default_index;
}

} // namespace mline
