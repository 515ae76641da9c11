// The completion scripts of `mline completion`: each parses in its shell, and the bash one
// offers the commands, the options of a command and the words of a word option.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/golden_files.hpp"
#include "support/run_program.hpp"

namespace {

// Runs the built program's completion command and saves what it prints as mline.<shell> in the
// work folder; the returned path is what the tests then hand to a real shell. The status check is
// an EXPECT because gtest's ASSERT macros need a function returning void, so after a failure the
// path still comes back.
std::string script_of(const std::string& shell, const golden_work_folder& work) {
    const program_result r = run_target_program(MLINE_BIN, {.args = {"completion", shell}});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    const std::string path = work.path() + "/mline." + shell;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a shell reads it.
    std::ofstream(path) << r.out;
    return path;
}

// What the bash function offers for the words typed, the last one being completed.
std::vector<std::string> bash_offers(const std::string& script,
                                     const std::vector<std::string>& words) {
    // Quoting each word keeps an empty one as an array element of its own, which is how "nothing
    // typed yet" is expressed. The words themselves must hold no single quote.
    std::string list;
    for (const std::string& w : words)
        list += " '" + w + "'";
    // Stands in for bash's own completion: it fills the variables bash would set, calls the
    // function directly and prints the replies one to a line. COMP_CWORD counts from 0, so
    // {"mline", "analyze", "--disp"} gives 2, the last word. The list must not be empty, or size()
    // - 1 would wrap around.
    const std::string program = "source '" + script + "'; COMP_WORDS=(" + list +
                                "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                                "; _mline; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const program_result r = run_program(MLINE_BASH, {.args = {"-c", program}});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    std::vector<std::string> out;
    std::size_t start = 0;
    // With no replies printf still prints one bare newline; skipping empty lines turns that into
    // an empty vector, which the analyze --z0 case relies on. For "db\n" the newline is at 2, "db"
    // is kept and the search resumes at 3.
    for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) out.push_back(r.out.substr(start, nl - start));
    return out;
}

// The script's path goes last, after the options that make the shell parse without executing, so a
// syntax error shows up as a non-zero status.
void expect_syntax_accepted(const char* shell_path, const std::vector<std::string>& check_args,
                            const std::string& script) {
    std::vector<std::string> args = check_args;
    args.push_back(script);
    const program_result r = run_program(shell_path, {.args = args});
    EXPECT_EQ(r.exit_code(), 0) << shell_path << ": " << r.err;
}

} // namespace

TEST(Completion, BashScriptParsesAndOffersCommandsOptionsAndWords) {
    const golden_work_folder work;
    const std::string script = script_of("bash", work);
    expect_syntax_accepted(MLINE_BASH, {"-n"}, script);
    const std::vector<std::string> commands = {"analyze", "synthesize", "sparams",   "board",
                                               "keys",    "materials",  "completion"};
    // The empty last word asks for everything that can follow mline. Each command is only searched
    // for, so further offers do not fail the test.
    const auto top = bash_offers(script, {"mline", ""});
    for (const std::string& c : commands)
        EXPECT_NE(std::find(top.begin(), top.end(), c), top.end()) << c;
    EXPECT_EQ(bash_offers(script, {"mline", "analyze", "--disp"}),
              std::vector<std::string>{"--dispersion"});
    // Comparing whole vectors checks the order of the words too, and that nothing else is offered.
    EXPECT_EQ(bash_offers(script, {"mline", "analyze", "--dispersion", ""}),
              (std::vector<std::string>{"kirschning-jansen", "hammerstad-jensen", "none"}));
    EXPECT_EQ(bash_offers(script, {"mline", "sparams", "--touchstone", "d"}),
              std::vector<std::string>{"db"});
    EXPECT_EQ(bash_offers(script, {"mline", "completion", ""}),
              (std::vector<std::string>{"bash", "zsh", "fish"}));
    // --z0 is synthesize's, not analyze's.
    EXPECT_EQ(bash_offers(script, {"mline", "analyze", "--z0"}), std::vector<std::string>{});
    // The counterpart of the empty result above: the same word is completed here, so that
    // emptiness is not just a script that offers nothing.
    EXPECT_EQ(bash_offers(script, {"mline", "synthesize", "--z0"}),
              std::vector<std::string>{"--z0"});
}

// A folder with a stackup, another file and a subfolder, for the completion of --stackup.
struct stackup_folder {
    golden_work_folder work;
    stackup_folder() {
        std::filesystem::create_directory(work.path() + "/boards");
        // The files stay empty, since the tests compare only the names offered.
        std::ofstream(work.path() + "/pair.toml") << "";
        std::ofstream(work.path() + "/notes.txt") << "";
        // Tells the two file completions apart: board takes it, --stackup must leave it out.
        std::ofstream(work.path() + "/six.kicad_pcb") << "";
    }
};

TEST(Completion, BashOffersKeysStackupFilesAndPresets) {
    const golden_work_folder work;
    const std::string script = script_of("bash", work);
    EXPECT_EQ(bash_offers(script, {"mline", "analyze", "--columns", "z0_o"}),
              std::vector<std::string>{"z0_ohm"});
    EXPECT_EQ(bash_offers(script, {"mline", "analyze", "--columns", "al"}),
              std::vector<std::string>{"all"});
    EXPECT_EQ(bash_offers(script, {"mline", "synthesize", "--y", "w_m"}),
              std::vector<std::string>{"w_m"});
    const stackup_folder files;
    // The trailing slash asks for the folder's contents. The exact comparison below also proves
    // that notes.txt and six.kicad_pcb are left out.
    std::vector<std::string> offered =
        bash_offers(script, {"mline", "analyze", "--stackup", files.work.path() + "/"});
    // Sorted so that the order in which the shell lists the folder does not matter.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{files.work.path() + "/boards",
                                                 files.work.path() + "/pair.toml"}));
    // board's file: the KiCad boards, the TOML files and the folders; its options after -.
    offered = bash_offers(script, {"mline", "board", files.work.path() + "/"});
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{files.work.path() + "/boards",
                                                 files.work.path() + "/pair.toml",
                                                 files.work.path() + "/six.kicad_pcb"}));
    // With the file argument already given, a word starting with a dash still completes to an
    // option.
    EXPECT_EQ(bash_offers(script, {"mline", "board", "x.toml", "--pla"}),
              std::vector<std::string>{"--planes"});
}

TEST(Completion, ZshScriptParsesAndRegistersItself) {
    const golden_work_folder work;
    const std::string script = script_of("zsh", work);
    expect_syntax_accepted(MLINE_ZSH, {"-n"}, script);
    // -f skips the user's startup files, -u accepts all completion directories without asking and
    // -D writes no dump file. compinit must run before the script, as it sets up the _comps table.
    // ${+_comps[mline]} is 1 when mline is registered, and (( 0 )) would make the status 1.
    const program_result r = run_program(
        MLINE_ZSH, {.args = {"-fc", "autoload -Uz compinit && compinit -u -D && source '" + script +
                                        "' && (( ${+_comps[mline]} ))"}});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    // Catches complaints that leave the status at 0.
    EXPECT_EQ(r.err, "");
}
TEST(Completion, FishScriptParsesAndOffersWords) {
    const golden_work_folder work;
    const std::string script = script_of("fish", work);
    expect_syntax_accepted(MLINE_FISH, {"--no-execute"}, script);
    // complete -C prints the candidates for a command line as if it had been typed; the space at
    // its end asks for a new word.
    const program_result r =
        run_program(MLINE_FISH, {.args = {"-c", "source '" + script +
                                                    "'; complete -C 'mline analyze --dispersion '; "
                                                    "complete -C 'mline completion '"}});
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    // Fish puts a tab between a candidate and its description, so the dispersion words must have
    // one and the shell names must not.
    for (const char* word :
         {"kirschning-jansen\t", "hammerstad-jensen\t", "none\t", "bash\n", "zsh\n", "fish\n"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
    // Keys, and only the stackups and folders for --stackup.
    const stackup_folder files;
    const program_result k = run_program(
        MLINE_FISH, {.args = {"-c", "source '" + script +
                                        "'; complete -C 'mline analyze --columns z0_o'; "
                                        "complete -C 'mline analyze --stackup " +
                                        files.work.path() + "/'"}});
    EXPECT_EQ(k.exit_code(), 0) << k.err;
    // Unlike bash's offer, the folder carries a trailing slash here.
    for (const std::string& word : {std::string("z0_ohm\t"), files.work.path() + "/pair.toml\t",
                                    files.work.path() + "/boards/\t"})
        EXPECT_NE(k.out.find(word), std::string::npos) << word << " in " << k.out;
    EXPECT_EQ(k.out.find("notes.txt"), std::string::npos) << k.out;
    EXPECT_EQ(k.out.find("six.kicad_pcb"), std::string::npos) << k.out;
    const program_result b = run_program(
        MLINE_FISH, {.args = {"-c", "source '" + script + "'; complete -C 'mline board " +
                                        files.work.path() + "/'"}});
    EXPECT_EQ(b.exit_code(), 0) << b.err;
    // No tab or newline is required after these names, so they pass with or without a description.
    for (const std::string& word :
         {files.work.path() + "/six.kicad_pcb", files.work.path() + "/pair.toml",
          files.work.path() + "/boards/"})
        EXPECT_NE(b.out.find(word), std::string::npos) << word << " in " << b.out;
    EXPECT_EQ(b.out.find("notes.txt"), std::string::npos) << b.out;
}

TEST(Completion, ZshOffersKeysAndOnlyStackupFiles) {
    const golden_work_folder work;
    const std::string script = script_of("zsh", work);
    std::ifstream in(script);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Here the script's text is searched instead of asking zsh for offers, so a change of quoting
    // or spacing in the generated script fails these checks even if it completes the same.
    EXPECT_NE(text.find("_files -g \"*.toml\""), std::string::npos);
    EXPECT_NE(text.find("'1:file:_files -g \"*.(kicad_pcb|toml)\"'"), std::string::npos);
    // The spaces on both sides make this match the whole key, not part of a longer one.
    EXPECT_NE(text.find(" z0_ohm "), std::string::npos);
    EXPECT_NE(text.find("materials --names"), std::string::npos);
}
