/*
 * Checks the words of a command line against the commands and options registered in the parser,
 * and words the errors that the parser itself raises later. check_arguments settles the command
 * first, then walks the remaining words, taking each option together with its value, and builds
 * the list handed to the parser. It stops at the first mistake. Names, required marks and
 * exclusions are read from the CLI::App, so new options are covered without a change here.
 * parse_error_text is meant for the same app after a failed parse, since it relies on which
 * command and options were parsed.
 */
#include "tools/mline/cli/argument_check.hpp"

#include <CLI/CLI.hpp>
#include <set>

#include "engine/inputs/quantity.hpp"
#include "engine/inputs/suggest.hpp"
#include "tools/mline/cli/option_table.hpp"

namespace mline {

namespace {

// The filter that accepts everything matters: without a filter CLI11 returns only the commands
// already parsed, and none are at the time of the check.
std::vector<const CLI::App*> commands_of(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// Joins the names for a sentence: three commands come out as "a, b or c", two as "a or b".
std::string command_list(const CLI::App& app) {
    std::string out;
    const auto commands = commands_of(app);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i) out += i + 1 == commands.size() ? " or " : ", ";
        out += commands[i]->get_name();
    }
    return out;
}

// Short names come first and long ones last, so back() gives a long name whenever there is one. A
// positional argument gives an empty list.
std::vector<std::string> names_of(const CLI::Option* o) {
    std::vector<std::string> out;
    for (const std::string& s : o->get_snames())
        out.push_back("-" + s);
    for (const std::string& l : o->get_lnames())
        out.push_back("--" + l);
    return out;
}

// The name is compared whole, dashes included; null means that the command has no such option.
const CLI::Option* option_named(const CLI::App& command, const std::string& name) {
    for (const CLI::Option* o : command.get_options())
        for (const std::string& n : names_of(o))
            if (n == name) return o;
    return nullptr;
}

std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> out;
    for (const CLI::Option* o : command.get_options())
        for (const std::string& n : names_of(o))
            if (n.size() > 2) out.push_back(n); // long names: a short one is never "meant"
    return out;
}

bool is_help(const std::string& a) {
    return a == "-h" || a == "--help" || a == "--version";
}

// A word that begins with '-' and is a number ("-1GHz", "-.5mm").
bool is_negative_number(const std::string& a) {
    // Only the character after the dash is looked at, so "-5x" counts as well; its value is judged
    // later by the number reader.
    return a.size() > 1 && a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

// A unit alone, as left by "--h 1.6 mm": a unit of one of the numeric options of the table.
bool is_unit_alone(const std::string& a) {
    // The word is tried behind a 1: "mm" becomes "1mm", which reads as a length. Plain numbers are
    // skipped because they have no unit to recognise.
    for (const option_row& r : option_table()) {
        if (r.kind != value_kind::number) continue;
        const quantity_kind k = traits_of(r.input).kind;
        if (k != quantity_kind::plain &&
            std::holds_alternative<quantity_value>(read_quantity("1" + a, k)))
            return true;
    }
    return false;
}

// The option's subject from its help ("strip width [m], ..." gives "strip width").
std::string subject_of(const CLI::Option* o) {
    std::string d = o->get_description();
    // The cut leaves the space before the bracket, which the loop below removes. A description
    // with none of these characters is kept whole.
    const std::size_t cut = d.find_first_of("[,;:(");
    if (cut != std::string::npos) d.resize(cut);
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    return d;
}

} // namespace

checked_arguments check_arguments(const CLI::App& app, const std::vector<std::string>& args) {
    checked_arguments out;
    // Returns a copy of out, which may already hold some accepted words, so callers must look at
    // error before using args.
    const auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    if (args.empty())
        return fail("a command is needed: " + command_list(app) + " (mline --help describes them)");
    if (is_help(args[0])) {
        out.args = args;
        return out;
    }
    // For an empty first word, [0] reads the terminating null, so the word goes on to be reported
    // as an unknown command.
    if (args[0][0] == '-')
        return fail("the command comes first, as in mline analyze " + args[0] +
                    " ...; the commands are " + command_list(app));
    const CLI::App* command = nullptr;
    std::vector<std::string> names;
    for (const CLI::App* c : commands_of(app)) {
        names.push_back(c->get_name());
        if (c->get_name() == args[0]) command = c;
    }
    if (!command)
        return fail("unknown command '" + args[0] + "'" + did_you_mean(args[0], names) +
                    "; the commands are " + command_list(app));
    out.args.push_back(args[0]);
    // Holds options rather than names, so a short and a long spelling of the same option count as
    // a repeat.
    std::set<const CLI::Option*> seen;
    bool positional_taken = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins over mistakes later in the line, but not over earlier ones, which have already
        // returned. The words are passed on as they were given.
        if (a == "-h" || a == "--help") {
            out.args = args; // the parser prints the help
            out.error.reset();
            return out;
        }
        // Values are consumed together with their options below, so a word that arrives here
        // without being an option is either the positional argument or a stray.
        if (a.size() < 2 || a[0] != '-' || is_negative_number(a)) {
            const bool takes_positional =
                !command->get_options([](const CLI::Option* o) { return o->get_positional(); })
                     .empty();
            if (takes_positional && !positional_taken) {
                positional_taken = true;
                out.args.push_back(a);
                continue;
            }
            if (is_unit_alone(a)) {
                // For "--h 1.6 mm" the word before is 1.6 and the advice reads "1.6mm". After
                // "--h=1.6 mm" the word before starts with a dash, so a sample number is used; i >
                // 1 keeps the command's name from being taken as the number.
                const std::string number =
                    i > 1 && args[i - 1][0] != '-' ? args[i - 1] : std::string("1.6");
                return fail("unexpected '" + a + "': a unit is written with its number, as " +
                            number + a);
            }
            return fail("unexpected '" + a + "'; options start with --, as in --w " + a);
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const CLI::Option* o = option_named(*command, name);
        if (!o) {
            // The other commands are searched before a spelling is suggested, because an exact
            // match elsewhere explains the mistake better than a similar name.
            for (const CLI::App* other : commands_of(app))
                if (other != command && option_named(*other, name))
                    return fail(name + " is an option of " + other->get_name() + ", not of " +
                                command->get_name());
            return fail("unknown option " + name + " for " + command->get_name() +
                        did_you_mean(name, option_names(*command)) + "; mline " +
                        command->get_name() + " --help lists the options");
        }
        // Only an option whose policy joins its values may be repeated.
        if (!seen.insert(o).second && o->get_multi_option_policy() != CLI::MultiOptionPolicy::Join)
            return fail(name + " is given twice; give it once (a list of values is a,b,c)");
        const bool takes_value = o->get_items_expected_min() > 0;
        if (!takes_value) {
            if (eq != std::string::npos) return fail(name + " takes no value");
            out.args.push_back(a);
            continue;
        }
        // "--w=1mm" is passed on as one word, while "--w=" ends right after the sign and counts as
        // a missing value.
        if (eq != std::string::npos) {
            if (eq + 1 == a.size()) return fail(name + " needs a value");
            out.args.push_back(a);
            continue;
        }
        if (i + 1 == args.size()) return fail(name + " needs a value");
        const std::string& value = args[i + 1];
        // Joined with "=", the value cannot be mistaken for an option of its own. Another word
        // that starts with a dash means the value was left out, but a lone "-" passes as a value.
        if (is_negative_number(value)) {
            out.args.push_back(name + "=" + value);
        } else if (value.size() > 1 && value[0] == '-') {
            return fail(name + " needs a value before " + value);
        } else {
            out.args.push_back(a);
            out.args.push_back(value);
        }
        // Steps over the value, which would otherwise be examined as a word of its own.
        ++i;
    }
    return out;
}

// Tells the kinds of error apart by exception class and then searches the command's options for
// the culprit. When no option fits, it falls through to a general sentence.
std::string parse_error_text(const CLI::App& app, const CLI::Error& e) {
    const CLI::App* command = nullptr;
    for (const CLI::App* c : commands_of(app))
        if (c->parsed()) command = c;
    if (!command)
        return "a command is needed: " + command_list(app) + " (mline --help describes them)";
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        for (const CLI::Option* o : command->get_options())
            if (o->get_required() && o->count() == 0) {
                // A positional argument has no option name: its type names it (FILE).
                const std::vector<std::string> names = names_of(o);
                return command->get_name() + " needs " +
                       (names.empty() ? o->get_type_name() : names.back()) + " (the " +
                       subject_of(o) + ")";
            }
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        // Looks for a pair in which both options were written; the exclusion alone is not enough,
        // since most pairs are never used together.
        for (const CLI::Option* o : command->get_options())
            if (o->count() > 0)
                for (const CLI::Option* x : o->get_excludes())
                    if (x->count() > 0)
                        return names_of(o).back() + " and " + names_of(x).back() +
                               " cannot be given together: give one";
    }
    // A value that the option's own check refused (--threads 0, --max-rows x).
    if (dynamic_cast<const CLI::ValidationError*>(&e) ||
        dynamic_cast<const CLI::ConversionError*>(&e)) {
        // The option is recognised by its name and a colon at the start of the parser's message,
        // as in "--threads: ...".
        const std::string what = e.what();
        for (const CLI::Option* o : command->get_options())
            for (const std::string& n : names_of(o))
                if (what.compare(0, n.size() + 1, n + ":") == 0 ||
                    what.find("--" + o->get_name(false, false)) != std::string::npos) {
                    // Several results are joined by commas, so the message shows the value much as
                    // a list is written.
                    std::string value;
                    for (const std::string& r : o->results())
                        value += (value.empty() ? "" : ",") + r;
                    return n + (value.empty() ? "" : " " + value) +
                           ": not a value this option takes (" + o->get_description() + ")";
                }
    }
    return "cannot read the command line; mline " + command->get_name() +
           " --help lists the options";
}

} // namespace mline
