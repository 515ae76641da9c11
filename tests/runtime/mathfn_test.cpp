/*
 * Exercises vex_sqrt, vex_log and vex_exp at ordinary arguments and at the edges of the double
 * range. Arguments that have an answer are evaluated in the test process and compared exactly.
 * Those outside the domain, at a pole or past the overflow limit end the run with status 3, so
 * they go through stderr_of_exit, which takes the expected status and hands back the report. The
 * last test adds the traceback and the environment switches that move the report to a log.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/fault_context.hpp"
#include "runtime/mathfn.hpp"
#include "runtime_test_support.hpp"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The next double above this one already overflows: the table of fatal cases calls exp there and
// expects M6203.
constexpr double exp_largest_finite = 709.78271289338397;   // e^x just below DBL_MAX
constexpr double exp_smallest_normal = -708.39641853226408; // e^x just above DBL_MIN

// Plain == takes 0.0 and -0.0 as equal and NaN as unequal to itself. The sign comparison makes the
// sqrt(-0.0) row demand -0.0; for NaN, any NaN will do.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(ElementaryFunctions, RegularAndBoundaryArguments) {
    struct Case {
        double (*fn)(double);
        const char* name;
        double x;
        double expected;
    } cases[] = {
        {vex_sqrt, "sqrt", 4.0, 2.0},
        {vex_sqrt, "sqrt", 2.0, 1.4142135623730951},
        {vex_sqrt, "sqrt", 0.0, 0.0},
        {vex_sqrt, "sqrt", -0.0, -0.0},
        {vex_sqrt, "sqrt", inf, inf},
        {vex_sqrt, "sqrt", 4.9406564584124654e-324, 2.2227587494850775e-162},
        {vex_log, "log", 1.0, 0.0},
        {vex_log, "log", inf, inf},
        {vex_log, "log", 4.9406564584124654e-324, -744.44007192138122},
        {vex_log, "log", 10.0, 2.302585092994046},
        {vex_exp, "exp", 0.0, 1.0},
        {vex_exp, "exp", -0.0, 1.0},
        {vex_exp, "exp", inf, inf},
        {vex_exp, "exp", -inf, 0.0},
        {vex_exp, "exp", 1.0, 2.718281828459045},
        {vex_exp, "exp", exp_largest_finite, 1.7976931348622732e308},
        {vex_exp, "exp", exp_smallest_normal, std::exp(exp_smallest_normal)},
        // Underflow is accepted silently: the subnormal result, or 0.
        {vex_exp, "exp", -740.0, std::exp(-740.0)},
        {vex_exp, "exp", -800.0, 0.0},
    };
    for (const Case& c : cases) {
        double got = c.fn(c.x);
        EXPECT_TRUE(same(got, c.expected)) << c.name << "(" << c.x << ") = " << got;
    }
    EXPECT_GE(vex_exp(exp_smallest_normal), DBL_MIN);
    // One double below the last normal argument the result has to be subnormal, not flushed to
    // zero.
    double sub = vex_exp(std::nextafter(exp_smallest_normal, -inf));
    EXPECT_GT(sub, 0.0);
    EXPECT_LT(sub, DBL_MIN);
}

TEST(ElementaryFunctions, UnderflowRecordComesBackUntouched) {
    // Underflow does not end the run: vex_math_error returns, and the result put in the record
    // beforehand must survive the call.
    vex_math_exception record{VEX_MATH_UNDERFLOW, "exp", -740.0, 1e-320};
    vex_math_error(record);
    EXPECT_EQ(record.result, 1e-320);
}

TEST(ElementaryFunctions, FatalCasesEndWithTheRunTimeErrorReport) {
    // The number follows the kind of error: M6201 for DOMAIN, M6202 for SING, M6203 for OVERFLOW.
    // Zero of either sign is a pole of log, and NaN is a domain error for all three functions
    // instead of passing through.
    struct Case {
        double (*fn)(double);
        double x;
        const char* line; // the report's middle line, without its line end
        const char* text;
    } cases[] = {
        {vex_sqrt, -1.0, "run-time error M6201: MATH", "- sqrt: DOMAIN error"},
        {vex_sqrt, -inf, "run-time error M6201: MATH", "- sqrt: DOMAIN error"},
        {vex_sqrt, -4.9406564584124654e-324, "run-time error M6201: MATH", "- sqrt: DOMAIN error"},
        {vex_sqrt, nan, "run-time error M6201: MATH", "- sqrt: DOMAIN error"},
        {vex_log, 0.0, "run-time error M6202: MATH", "- log: SING error"},
        {vex_log, -0.0, "run-time error M6202: MATH", "- log: SING error"},
        {vex_log, -1.0, "run-time error M6201: MATH", "- log: DOMAIN error"},
        {vex_log, -inf, "run-time error M6201: MATH", "- log: DOMAIN error"},
        {vex_log, nan, "run-time error M6201: MATH", "- log: DOMAIN error"},
        {vex_exp, nan, "run-time error M6201: MATH", "- exp: DOMAIN error"},
        {vex_exp, std::nextafter(exp_largest_finite, inf), "run-time error M6203: MATH",
         "- exp: OVERFLOW error"},
        {vex_exp, 1095.8, "run-time error M6203: MATH", "- exp: OVERFLOW error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.x);
        std::string err = stderr_of_exit(
            [&c] {
                ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
                c.fn(c.x);
            },
            3);
        // Text mode puts a CR before each line feed, so a CR LF in the report arrives as CR CR LF.
        EXPECT_EQ(err, std::string("\r\r\n") + c.line + "\r\r\n" + c.text + "\r\r\n");
    }
}

TEST(ElementaryFunctions, MathReportCarriesTheTracebackAndHonoursTheSwitches) {
    std::string err = stderr_of_exit(
        [] {
            vex_create_fault_context();
            vex_sqrt(-1.0);
        },
        3);
    const std::string head = "\r\r\nrun-time error M6201: MATH\r\r\n- sqrt: DOMAIN error\r\r\n";
    // Only the start is compared, up to and including the heading; the traceback's further content
    // is left open.
    EXPECT_EQ(err.substr(0, head.size() + traceback_heading.size()), head + traceback_heading);

    std::string log = temp_path("mathlog");
    err = stderr_of_exit(
        [&log] {
            ::setenv("VEX_DIAGNOSTIC_LOG_FILE", log.c_str(), 1);
            ::setenv("VEX_DISABLE_DIAGNOSTIC_DISPLAY", "y", 1);
            // No fault context is created in this run, so the log holds the bare report and can be
            // compared whole.
            vex_log(0.0);
        },
        3);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(log), "\r\r\nrun-time error M6202: MATH\r\r\n- log: SING error\r\r\n");
    ::unlink(log.c_str());
}

} // namespace
