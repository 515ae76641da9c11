/*
 * Checks which environment values turn a switch on. A value is true when it begins with t or y in
 * either case, or when it is all digits with at least one non-zero; a blank, sign or trailing
 * character spoils a number, and an unset variable is false.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/env.hpp"
#include "runtime/reporter.hpp"

namespace {

TEST(EnvTrue, ValueRule) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"t", true},
        {"True", true},
        {"y", true},
        {"YES", true},
        {"tx whatever", true},
        {"1", true},
        {"007", true},
        {"4294967296", true}, // a multiple of 2^32 is still non-zero
        {"123456789012345678901234567890", true},
        {"0", false},
        {"000", false},
        {"false", false},
        {"no", false},
        {"n", false},
        {" 1", false}, // leading blank
        {" true", false},
        {"12a", false},
        {"1 ", false},
        {"-1", false},
        {"+1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex_env_value_true(c.value), c.expected) << (c.value ? c.value : "(unset)");
    // Too long for any integer type, so the answer has to come from the digits themselves:
    // changing just the last of 5000 zeros to 3 turns it.
    std::string long_digits(5000, '0');
    EXPECT_FALSE(vex_env_value_true(long_digits.c_str()));
    long_digits.back() = '3';
    EXPECT_TRUE(vex_env_value_true(long_digits.c_str()));
}

TEST(EnvTrue, ReadsTheNamedVariable) {
    const char* name = "VEX_TEST_ENV_TRUE_SWITCH";
    ::unsetenv(name);
    EXPECT_FALSE(vex_env_true(name));
    ::setenv(name, "Yes", 1);
    EXPECT_TRUE(vex_env_true(name));
    ::setenv(name, "0", 1);
    EXPECT_FALSE(vex_env_true(name));
    ::unsetenv(name);
}

} // namespace
