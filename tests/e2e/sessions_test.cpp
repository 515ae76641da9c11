// Golden sessions: whole runs of the built program kept as files in tests/e2e/sessions.
//
// A case NAME is made of these files (a case exists as soon as any of them does):
//   NAME.in      bytes fed to standard input through a pipe, which is then closed
//                (optional: without it standard input is an empty pipe)
//   NAME.out     the exact bytes expected on standard output        (required)
//   NAME.err     the exact bytes expected on standard error; an empty file when nothing
//                may appear there                        (this or NAME.err.pattern required)
//   NAME.err.pattern  standard error line by line, for a report whose traceback holds
//                addresses: each line of the file (split at LF, CR bytes kept) stands for one
//                line of standard error and is matched exactly, except
//                  "regex: R"        one line that matches the regular expression R whole
//                  "regex{M,N}: R"   M to N consecutive lines that each match R
//                (POSIX extended syntax; \r in R stands for the CR before the line feed)
//   NAME.status  the exit code as a decimal number (the low 8 bits the system keeps), or
//                "signal N" when the program must end by signal N    (required)
//   NAME.env     optional environment: one NAME=VALUE per line (the value is taken as it
//                stands, blanks included), "-NAME" removes a variable; empty lines and
//                lines starting with # are ignored
//   NAME.stdin   optional: a path opened as standard input instead of the pipe of NAME.in
//   NAME.args    optional: command-line arguments, one per line
// In .env, .stdin and .args, @TMP@ stands for a fresh empty directory that is also the
// program's working directory, and @SESSIONS@ for this folder. A report's traceback holds
// addresses, so sessions that end in a report either set VEX_DISABLE_STACK_TRACE=1 or give
// their standard error as a pattern.
//
// With MICROSTRIP_REGENERATE_SESSIONS=1 in the environment the cases are not compared:
// NAME.out, NAME.err and NAME.status are rewritten from what the program does now (a
// pattern is kept and still checked, since it cannot be written from one run). The script
// regenerate_sessions.sh beside this file does that on purpose.
#include <regex.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/golden_files.hpp"
#include "support/run_program.hpp"

namespace {

const std::string sessions_dir = MICROSTRIP_SESSIONS;

std::vector<std::string> list_sessions() {
    return golden_case_names(sessions_dir, {".in", ".out", ".err", ".err.pattern", ".status",
                                            ".env", ".stdin", ".args"});
}

// The pieces of text between line feeds; "a\nb\n" gives "a", "b" and "", so a missing or
// extra line end at the close is a difference too.
std::vector<std::string> pieces_between_line_feeds(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text)
        if (c == '\n')
            pieces.emplace_back();
        else
            pieces.back() += c;
    return pieces;
}

// A compiled POSIX extended regular expression that a whole line must match.
class whole_line_regex {
  public:
    // False when the expression does not compile.
    bool compile(std::string expression) {
        for (auto at = expression.find("\\r"); at != std::string::npos;
             at = expression.find("\\r", at + 1))
            expression.replace(at, 2, "\r");
        auto* compiled = new regex_t;
        if (regcomp(compiled, ("^(" + expression + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
            delete compiled;
            return false;
        }
        compiled_.reset(compiled, [](regex_t* r) {
            regfree(r);
            delete r;
        });
        return true;
    }
    bool matches(const std::string& line) const {
        return regexec(compiled_.get(), line.c_str(), 0, nullptr, 0) == 0;
    }

  private:
    std::shared_ptr<regex_t> compiled_; // shared: patterns are copied into their list
};

// One line of a .err.pattern file: a literal line, or a regular expression for a run of
// lines.
struct line_pattern {
    std::string literal;
    bool is_regex = false;
    whole_line_regex regex;
    std::size_t min = 1, max = 1;
};

bool parse_line_pattern(const std::string& line, line_pattern& pattern) {
    pattern = {};
    std::string expression;
    if (line.rfind("regex: ", 0) == 0) {
        expression = line.substr(7);
    } else if (line.rfind("regex{", 0) == 0) {
        const auto close = line.find("}: ");
        if (close == std::string::npos) return false;
        unsigned min = 0, max = 0;
        char tail = 0;
        if (std::sscanf(line.substr(6, close - 6).c_str(), "%u,%u%c", &min, &max, &tail) != 2 ||
            min > max)
            return false;
        pattern.min = min, pattern.max = max;
        expression = line.substr(close + 3);
    } else {
        pattern.literal = line;
        return true;
    }
    pattern.is_regex = true;
    return pattern.regex.compile(expression);
}

bool lines_match(const std::vector<std::string>& lines, std::size_t line,
                 const std::vector<line_pattern>& patterns, std::size_t next) {
    if (next == patterns.size()) return line == lines.size();
    const line_pattern& p = patterns[next];
    if (!p.is_regex) {
        return line < lines.size() && lines[line] == p.literal &&
               lines_match(lines, line + 1, patterns, next + 1);
    }
    // The longest run first, then shorter ones, so that a later line can still match.
    std::size_t run = 0;
    while (run < p.max && line + run < lines.size() && p.regex.matches(lines[line + run]))
        ++run;
    for (;; --run) {
        if (run >= p.min && lines_match(lines, line + run, patterns, next + 1)) return true;
        if (run == 0) return false;
    }
}

class Session : public ::testing::TestWithParam<std::string> {};

TEST_P(Session, MatchesGoldenFiles) {
    const std::string base = sessions_dir + "/" + GetParam();
    const bool regenerate = golden_rewrite_requested("MICROSTRIP_REGENERATE_SESSIONS");
    std::string expected_out, expected_err, err_pattern, status_text;
    const bool err_is_pattern = read_golden_file(base + ".err.pattern", err_pattern);
    if (!regenerate) {
        ASSERT_TRUE(read_golden_file(base + ".out", expected_out)) << base << ".out is missing";
        ASSERT_TRUE(err_is_pattern || read_golden_file(base + ".err", expected_err))
            << base << ".err is missing";
        ASSERT_TRUE(read_golden_file(base + ".status", status_text))
            << base << ".status is missing";
    }
    std::vector<line_pattern> patterns;
    if (err_is_pattern) {
        for (const std::string& line : pieces_between_line_feeds(err_pattern)) {
            patterns.emplace_back();
            ASSERT_TRUE(parse_line_pattern(line, patterns.back()))
                << "bad line in " << base << ".err.pattern: " << line;
        }
    }

    const golden_work_folder work;
    const std::string& tmp = work.path();
    const std::vector<std::pair<std::string, std::string>> marks = {{"@TMP@", tmp},
                                                                    {"@SESSIONS@", sessions_dir}};
    auto substitute = [&marks](const std::string& text) { return golden_substitute(text, marks); };

    program_options options;
    options.cwd = tmp;
    read_golden_file(base + ".in", options.input);
    std::string text;
    if (read_golden_file(base + ".env", text)) {
        for (const std::string& line : golden_lines(text)) {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '-') {
                options.unset.push_back(line.substr(1));
                continue;
            }
            auto eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << "bad line in " << base << ".env: " << line;
            options.env[line.substr(0, eq)] = substitute(line.substr(eq + 1));
        }
    }
    if (read_golden_file(base + ".stdin", text)) {
        auto lines = golden_lines(text);
        ASSERT_FALSE(lines.empty()) << base << ".stdin names no file";
        options.stdin_file = substitute(lines[0]);
    }
    if (read_golden_file(base + ".args", text))
        for (const std::string& line : golden_lines(text))
            options.args.push_back(substitute(line));

    program_result r = run_microstrip(options);

    if (err_is_pattern) {
        EXPECT_TRUE(lines_match(pieces_between_line_feeds(r.err), 0, patterns, 0))
            << "standard error of " << GetParam() << " does not match " << base << ".err.pattern:\n"
            << golden_visible(r.err);
    }
    if (regenerate) {
        const std::string status =
            r.exited() ? std::to_string(r.exit_code()) : "signal " + std::to_string(r.signal());
        EXPECT_TRUE(rewrite_golden_file(base + ".out", r.out));
        if (!err_is_pattern) {
            EXPECT_TRUE(rewrite_golden_file(base + ".err", r.err));
        }
        EXPECT_TRUE(rewrite_golden_file(base + ".status", status + "\n"));
        return;
    }

    EXPECT_EQ(golden_visible(r.out), golden_visible(expected_out))
        << "standard output of " << GetParam();
    if (!err_is_pattern) {
        EXPECT_EQ(golden_visible(r.err), golden_visible(expected_err))
            << "standard error of " << GetParam();
    }
    auto status_lines = golden_lines(status_text);
    ASSERT_FALSE(status_lines.empty()) << base << ".status is empty";
    const std::string& want = status_lines[0];
    if (want.rfind("signal ", 0) == 0) {
        EXPECT_EQ(r.signal(), std::atoi(want.c_str() + 7)) << "wait status " << r.status;
    } else {
        EXPECT_TRUE(r.exited()) << "killed by signal " << r.signal();
        EXPECT_EQ(r.exit_code(), std::atoi(want.c_str()));
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, Session, ::testing::ValuesIn(list_sessions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return golden_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Session);

} // namespace
