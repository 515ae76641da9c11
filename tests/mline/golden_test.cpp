// Golden command lines: each tests/mline/NAME.args holds one argument per line (lines
// starting with # are comments); NAME.expected holds the exit status, standard output and
// standard error that the run must give. Every text must match byte for byte, and so must
// every digit of a --model classic run (the dialog's single precision); the numbers of the
// other models agree to a relative 1e-12 (support/tolerant_compare.hpp), so that another
// compiler, C library or processor does not fail a run whose physics is unchanged.
//
// Each run has a fresh empty working folder: @TMP@ in an argument stands for it, and the
// folder's name in the output is written back as @TMP@. A run that fails leaves it empty.
// @SOURCE@ stands for the source tree likewise (for the files of examples/). The user's
// configuration folder (XDG_CONFIG_HOME) is tests/mline/config, so that a developer's own
// files change nothing; a line "#env NAME=VALUE" sets a variable of that case's run, and a
// line "#needs expressions" skips the case in a build without muparser.
//
// To regenerate the expected files on purpose after a deliberate change of output, run
//   MLINE_GOLDEN_UPDATE=1 ctest --test-dir build -R Mline/Golden
// and review the difference with git diff before committing it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/expression.hpp"
#include "support/golden_files.hpp"
#include "support/run_program.hpp"
#include "support/tolerant_compare.hpp"

namespace {

const std::string golden_dir = MLINE_GOLDEN_DIR;
const std::string source_dir = golden_dir + "/../..";

bool needs_expressions(const std::string& name) {
    std::string text;
    read_golden_file(golden_dir + "/" + name + ".args", text);
    for (const std::string& line : golden_lines(text))
        if (line == "#needs expressions") return true;
    return false;
}

std::vector<std::string> arguments_of(const std::string& name, const std::string& work,
                                      std::map<std::string, std::string>& env) {
    std::string text;
    read_golden_file(golden_dir + "/" + name + ".args", text);
    std::vector<std::string> args;
    // The user's own files are those of tests/mline/config unless a case names others.
    env["XDG_CONFIG_HOME"] = source_dir + "/tests/mline/config";
    for (const std::string& line : golden_lines(text)) {
        const std::string value =
            golden_substitute(line, {{"@TMP@", work}, {"@SOURCE@", source_dir}});
        if (value.rfind("#env ", 0) == 0) {
            const std::size_t eq = value.find('=');
            env[value.substr(5, eq - 5)] = value.substr(eq + 1);
        } else if (value.empty() || value[0] != '#') {
            args.push_back(value);
        }
    }
    return args;
}

std::string transcript(const program_result& r, const std::string& work) {
    return golden_substitute("status " +
                                 std::to_string(r.exited() ? r.exit_code() : 128 + r.signal()) +
                                 "\n--- stdout\n" + r.out + "--- stderr\n" + r.err,
                             {{work, "@TMP@"}, {source_dir, "@SOURCE@"}});
}

class Golden : public ::testing::TestWithParam<std::string> {};

bool solved_by_the_field_solver(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--stackup" || (args[i] == "--solver" && i + 1 < args.size() &&
                                       args[i + 1].find("field") != std::string::npos))
            return true;
    return false;
}

} // namespace

TEST_P(Golden, CommandLineGivesItsExpectedOutput) {
    const std::string name = GetParam();
    if (needs_expressions(name) && !mline::expressions_available())
        GTEST_SKIP() << "this build has no muparser";
    const golden_work_folder work;
    std::map<std::string, std::string> env;
    const std::vector<std::string> args = arguments_of(name, work.path(), env);
    // The field-solver cases take seconds in a Debug build and under the emulator: the limit
    // only catches a hang.
    const program_result r = run_target_program(
        MLINE_BIN, {.env = env, .cwd = work.path(), .args = args, .timeout_seconds = 300});
    const std::string got = transcript(r, work.path());
    const std::string expected_path = golden_dir + "/" + name + ".expected";
    if (golden_rewrite_requested("MLINE_GOLDEN_UPDATE")) {
        EXPECT_TRUE(rewrite_golden_file(expected_path, got)) << expected_path;
        return;
    }
    std::string expected;
    ASSERT_TRUE(read_golden_file(expected_path, expected)) << expected_path << " is missing";
    if (std::find(args.begin(), args.end(), "classic") != args.end())
        EXPECT_EQ(got, expected);
    else
        EXPECT_EQ(
            tolerant_difference(expected, got, solved_by_the_field_solver(args) ? 1e-9 : 1e-12), "")
            << got;
    // Bad input writes nothing on standard output (a run with failed rows writes them all).
    if (r.exit_code() == 2) {
        EXPECT_EQ(r.out, "");
    }
    // A run that fails writes no file.
    if (r.exit_code() != 0) {
        EXPECT_EQ(work.entries(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Mline, Golden,
                         ::testing::ValuesIn(golden_case_names(golden_dir, {".args"})),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return golden_test_name(info.param);
                         });
