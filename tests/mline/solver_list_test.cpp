// --solver closed,field: each row is the row of its solver alone, the solver named first,
// for analyze and synthesize, single lines and pairs, points and sweeps.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

using words = std::vector<std::string>;

// A final newline adds no empty entry: "a\nb\n" gives two lines, so the count is that of the JSON
// rows.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The arguments are taken by value, so the options appended here do not pile up in the caller's
// list, which serves three runs.
program_result run_mline(words args, const std::string& solver) {
    args.insert(args.end(), {"--format", "json", "--solver", solver});
    return run_target_program(MLINE_BIN, {.args = args});
}

} // namespace

TEST(SolverList, EachRowIsItsSolversRowAloneWithTheSolverNamedFirst) {
    const words runs[] = {
        {"analyze", "--er", "4.4", "--h", "0.2mm", "--w", "0.3mm,0.35mm", "--t", "35um", "--f",
         "1GHz", "--tand", "0.02"},
        {"analyze", "--line", "coupled-microstrip", "--er", "4.4", "--h", "0.2mm", "--w", "0.15mm",
         "--s", "0.2mm"},
        {"synthesize", "--er", "4.4", "--w", "0.3mm", "--t", "35um", "--z0", "50", "--solve", "h"},
        {"synthesize", "--line", "coupled-microstrip", "--er", "4.4", "--h", "0.2mm", "--s",
         "0.2mm", "--zdiff", "100"},
    };
    for (const words& args : runs) {
        const std::string what = args[0] + " " + args[1] + " " + args[2];
        // The order asked for here must match the loop below, as the rows come solver by solver:
        // for widths 0.3 and 0.35 mm, field gives both its rows before closed gives its own.
        const program_result both = run_mline(args, "field,closed");
        ASSERT_EQ(both.exit_code(), 0) << what << "\n" << both.err;
        const std::vector<std::string> rows = lines_of(both.out);
        std::vector<std::string> alone;
        for (const char* solver : {"field", "closed"}) {
            const program_result one = run_mline(args, solver);
            ASSERT_EQ(one.exit_code(), 0) << what << "\n" << one.err;
            // Dropping the opening brace lets the solver's key go in front: {"a":1} becomes
            // {"solver":"field","a":1}. An empty line would make substr throw.
            for (const std::string& l : lines_of(one.out))
                alone.push_back("{\"solver\":\"" + std::string(solver) + "\"," + l.substr(1));
        }
        EXPECT_EQ(rows, alone) << what;
    }
}
