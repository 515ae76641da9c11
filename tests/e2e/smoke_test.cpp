/*
 * Runs the program once and checks the opening bytes and a normal exit.
 */
#include <gtest/gtest.h>

#include "support/run_program.hpp"

TEST(Smoke, MenuQuestionIsThreeRecords) {
    program_result r = run_microstrip({.input = "3\n\n"});
    // The blank records take 2 bytes each and the question 48 + 2, together 54.
    EXPECT_EQ(r.out.substr(0, 54),
              crlf_lines({"", "An ANALYSIS problem (1) or a DESIGN problem (2)?", ""}));
    EXPECT_TRUE(r.exited());
}
