/*
 * Walks the commands and options that CLI11 has registered and copies them into plain completion
 * records. completion_menu_of builds the tree and hands each named option to option_of, which
 * fills in names, help and offered words. The word lists come from the caller and are matched to
 * options by pointer, so they must refer to options of the same app.
 */
#include "tools/mline/cli/cli_completion.hpp"

#include <CLI/CLI.hpp>

namespace mline {

namespace {

completion_option option_of(const CLI::Option* o, const std::vector<option_words_list>& words) {
    completion_option c;
    for (const std::string& s : o->get_snames())
        c.names.push_back("-" + s);
    for (const std::string& l : o->get_lnames())
        c.names.push_back("--" + l);
    c.help = o->get_description();
    // A flag expects no items, so its minimum is 0.
    c.takes_value = o->get_items_expected_min() > 0;
    c.file = o->get_type_name().rfind("FILE", 0) == 0; // FILE, FILE.svg, FILE.toml
    // A stackup is read: only its files are offered (the others are written, any name).
    if (o->get_type_name() == "FILE.toml") c.file_suffix = ".toml";
    for (const option_words_list& w : words)
        if (w.option == o) {
            c.choices = w.words;
            c.choices_command = w.words_command;
        }
    return c;
}

} // namespace

completion_menu completion_menu_of(const CLI::App& app,
                                   const std::vector<option_words_list>& words) {
    completion_menu menu;
    menu.program = app.get_name();
    for (const CLI::Option* o : app.get_options())
        if (!o->get_positional()) menu.options.push_back(option_of(o, words));
    // The filter accepts every subcommand; without an argument, get_subcommands returns those
    // already parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        completion_command c;
        c.name = sub->get_name();
        c.help = sub->get_description();
        for (const CLI::Option* o : sub->get_options()) {
            if (o->get_positional()) {
                // A file argument's words are the suffixes of the files it reads.
                const bool file = o->get_type_name().rfind("FILE", 0) == 0;
                // With type FILE the words .kicad_pcb and .toml become suffixes; with type SHELL
                // the words bash, zsh and fish become arguments.
                for (const option_words_list& w : words)
                    if (w.option == o) (file ? c.file_suffixes : c.arguments) = w.words;
                continue;
            }
            c.options.push_back(option_of(o, words));
        }
        menu.commands.push_back(std::move(c));
    }
    return menu;
}

} // namespace mline
