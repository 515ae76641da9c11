// Golden command lines: each tests/mline/NAME.args holds one argument per line (lines
// starting with # are comments); NAME.expected holds the exit status, standard output and
// standard error that the run must give. Every text must match byte for byte, and so must
// every digit of a --model classic run (the dialog's single precision); the numbers of the
// other models agree to a relative 1e-12 (support/tolerant_compare.hpp), so that another
// compiler, C library or processor does not fail a run whose physics is unchanged.
//
// To regenerate the expected files on purpose after a deliberate change of output, run
//   MLINE_GOLDEN_UPDATE=1 ctest --test-dir build -R Mline/Golden
// and review the difference with git diff before committing it.
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/tolerant_compare.hpp"

namespace {

const std::string golden_dir = MLINE_GOLDEN_DIR;

std::vector<std::string> golden_names() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(golden_dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 5 && n.substr(n.size() - 5) == ".args")
                names.push_back(n.substr(0, n.size() - 5));
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> arguments_of(const std::string& name) {
    std::vector<std::string> args;
    std::istringstream in(slurp(golden_dir + "/" + name + ".args"));
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#') args.push_back(line);
    return args;
}

std::string transcript(const program_result& r) {
    return "status " + std::to_string(r.exited() ? r.exit_code() : 128 + r.signal()) +
           "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

class Golden : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(Golden, CommandLineGivesItsExpectedOutput) {
    const std::string name = GetParam();
    const program_result r = run_target_program(MLINE_BIN, {.args = arguments_of(name)});
    const std::string got = transcript(r);
    const std::string expected_path = golden_dir + "/" + name + ".expected";
    if (std::getenv("MLINE_GOLDEN_UPDATE")) {
        std::ofstream(expected_path, std::ios::binary) << got;
        return;
    }
    const std::string expected = slurp(expected_path);
    const std::vector<std::string> args = arguments_of(name);
    if (std::find(args.begin(), args.end(), "classic") != args.end())
        EXPECT_EQ(got, expected);
    else
        EXPECT_EQ(tolerant_difference(expected, got), "") << got;
    // Bad input writes nothing on standard output (a run with failed rows writes them all).
    if (r.exit_code() == 2) {
        EXPECT_EQ(r.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Mline, Golden, ::testing::ValuesIn(golden_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
