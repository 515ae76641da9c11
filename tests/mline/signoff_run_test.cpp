// The sign-off options as the program runs them: the extremes of a tolerance box are those of
// the explicit sweep of its corners, a Monte Carlo draw writes the same bytes on any number
// of threads with its percentiles inside the corners' span, limits give the yield and the
// status, and what cannot be run is refused with status 2.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

program_result run_mline(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = line.find(by, at);
        cells.push_back(line.substr(at, end - at));
        if (end == std::string::npos) return cells;
        at = end + 1;
    }
}

// The rows of a CSV text, each a map from its header's keys to its cells.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    const std::vector<std::string> keys = split(lines[0], ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = split(lines[i], ',');
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < keys.size() && k < cells.size(); ++k)
            row[keys[k]] = cells[k];
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> coupled{"--line",  "coupled-microstrip",
                                       "--h",     "0.1mm",
                                       "--w",     "0.12mm",
                                       "--s",     "0.16mm",
                                       "--t",     "35um",
                                       "--f",     "1GHz",
                                       "--tand",  "0.02",
                                       "--metal", "copper"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The box's min and max of every result are those of the 2^3 corners and the nominal run as a
// sweep of their own, to 1e-12.
TEST(Signoff, ExtremesAreThoseOfTheCornerSweep) {
    std::vector<std::string> base = with({"analyze"}, coupled);
    const program_result box = run_mline(with(
        base, {"--er", "4.2", "--tolerance", "w=+-10%,er=4.0:4.5,s=+8um/-5um", "--format", "csv"}));
    ASSERT_EQ(box.exit_code(), 0) << box.err;
    const auto toleranced = csv_rows(box.out);
    ASSERT_EQ(toleranced.size(), 1u);
    std::vector<std::string> sweep = base;
    // The corners and the nominal, written out: 0.108, 0.12 and 0.132 mm by 4.0, 4.2, 4.5 by
    // 0.155, 0.16 and 0.168 mm holds them all.
    sweep = with(sweep, {"--er", "4.0,4.2,4.5", "--format", "csv"});
    for (std::string& a : sweep) {
        if (a == "0.12mm") a = "0.108mm,0.12mm,0.132mm";
        if (a == "0.16mm") a = "0.155mm,0.16mm,0.168mm";
    }
    const program_result corners = run_mline(sweep);
    ASSERT_EQ(corners.exit_code(), 0) << corners.err;
    const auto rows = csv_rows(corners.out);
    ASSERT_EQ(rows.size(), 27u);
    auto is_corner_or_nominal = [](const std::map<std::string, std::string>& r) {
        const bool nominal =
            r.at("w_m") == "0.00012" && r.at("er") == "4.2" && r.at("s_m") == "0.00016";
        const bool corner =
            r.at("w_m") != "0.00012" && r.at("er") != "4.2" && r.at("s_m") != "0.00016";
        return nominal || corner;
    };
    std::size_t compared = 0;
    for (const auto& [key, cell] : toleranced[0]) {
        if (!toleranced[0].contains(key + "_min")) continue;
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& r : rows)
            if (is_corner_or_nominal(r)) {
                lo = std::min(lo, std::stod(r.at(key)));
                hi = std::max(hi, std::stod(r.at(key)));
            }
        const double scale = std::max(std::fabs(lo), std::fabs(hi));
        EXPECT_NEAR(std::stod(toleranced[0].at(key + "_min")), lo, 1e-12 * scale) << key;
        EXPECT_NEAR(std::stod(toleranced[0].at(key + "_max")), hi, 1e-12 * scale) << key;
        ++compared;
    }
    EXPECT_GE(compared, 20u);
    EXPECT_EQ(toleranced[0].at("z_diff_ohm_min_at"), "w+ er+ s-");
    EXPECT_EQ(toleranced[0].at("z_diff_ohm_max_at"), "w- er- s+");
}

// The same seed gives the same bytes on one thread and on several (the closed forms share a
// run's rows among threads from 32768 rows on); the percentiles of a uniform draw lie inside
// the corners' span, and the draw changes with the seed.
TEST(Signoff, MonteCarloIsReproducibleOnAnyThreadCount) {
    const std::vector<std::string> base =
        with(with({"analyze"}, coupled),
             {"--er", "4.2", "--tolerance", "w=+-10%,h=+-5%,er=+-0.1", "--monte-carlo", "40000",
              "--format", "csv", "--columns", "z_diff_ohm,eeff_odd"});
    const program_result one = run_mline(with(base, {"--threads", "1"}));
    const program_result many = run_mline(with(base, {"--threads", "6"}));
    ASSERT_EQ(one.exit_code(), 0) << one.err;
    EXPECT_EQ(one.out, many.out);
    const auto r = csv_rows(one.out).at(0);
    for (const char* key : {"z_diff_ohm", "eeff_odd"}) {
        const std::string k = key;
        const double min = std::stod(r.at(k + "_min")), max = std::stod(r.at(k + "_max"));
        double last = min;
        for (const char* p : {"_lo", "_median", "_hi"}) {
            const double v = std::stod(r.at(k + p));
            EXPECT_GE(v, last) << k << p;
            EXPECT_LE(v, max) << k << p;
            last = v;
        }
        EXPECT_GT(std::stod(r.at(k + "_mean")), min);
        EXPECT_LT(std::stod(r.at(k + "_mean")), max);
        EXPECT_GT(std::stod(r.at(k + "_sigma")), 0);
    }
    const program_result other = run_mline(with(base, {"--seed", "7"}));
    EXPECT_NE(other.out, one.out);
}

// The field solver's cases share the run's threads one solve each: the same bytes as on one.
TEST(Signoff, FieldSolverSamplesWriteTheSameOnAnyThreadCount) {
    const std::vector<std::string> base =
        with(with({"analyze"}, coupled),
             {"--er", "4.2", "--solver", "field", "--mask-t", "20um", "--tolerance",
              "w=+-10%,mask-t=+-5um", "--monte-carlo", "12", "--seed", "5", "--format", "csv",
              "--columns", "z_diff_ohm,eeff_odd"});
    const program_result one = run_mline(with(base, {"--threads", "1"}));
    const program_result many = run_mline(with(base, {"--threads", "5"}));
    ASSERT_EQ(one.exit_code(), 0) << one.err;
    EXPECT_EQ(one.out, many.out);
    EXPECT_EQ(many.err, "");
    const auto r = csv_rows(one.out).at(0);
    EXPECT_EQ(r.at("z_diff_ohm_min_at"), "w+ mask-t+");
}

// A limit inside the spread gives a yield below 1 and status 1 with a warning; a limit that
// holds everywhere, status 0 and yield 1; a limit without tolerances judges the nominal.
TEST(Signoff, LimitsSetTheYieldAndTheStatus) {
    const std::vector<std::string> base{"analyze", "--er", "4.4",  "--h",      "1.6mm", "--w",
                                        "3mm",     "--t",  "35um", "--format", "csv"};
    const struct {
        std::vector<std::string> more;
        int status;
        const char* yield;
    } cases[] = {
        {{"--tolerance", "w=+-10%", "--limit", "z0_ohm=45:55"}, 0, "1"},
        {{"--tolerance", "w=+-10%,h=+-10%", "--limit", "z0_ohm=45:55"}, 1, "0"},
        {{"--limit", "z0_ohm=50+-1%"}, 0, "1"},
        {{"--limit", "z0_ohm=:49", "--limit", "eeff=3:"}, 1, "0"},
        {{"--tolerance", "w=+-10%,h=+-10%", "--monte-carlo", "200", "--limit", "z0_ohm=45:55"},
         1,
         nullptr},
    };
    for (const auto& c : cases) {
        const program_result p = run_mline(with(base, c.more));
        EXPECT_EQ(p.exit_code(), c.status) << c.more.back() << p.err;
        const auto rows = csv_rows(p.out);
        ASSERT_EQ(rows.size(), 1u) << p.err;
        const std::string& yield = rows[0].at("yield");
        if (c.yield)
            EXPECT_EQ(yield, c.yield);
        else
            EXPECT_TRUE(std::stod(yield) > 0.5 && std::stod(yield) < 1) << yield;
        EXPECT_EQ(p.err.find("is broken") != std::string::npos, c.status == 1) << p.err;
    }
}

TEST(Signoff, RefusesWhatCannotBeRun) {
    const std::vector<std::string> base{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm"};
    const struct {
        std::vector<std::string> more;
        const char* says;
    } cases[] = {
        {{"--tolerance", "s=+-10%"},
         "--tolerance s: not an input of this line; the names are er, h, w"},
        {{"--tolerance", "w=+-0.1"}, "needs a unit"},
        {{"--tolerance", "h=+-100%"},
         "the corner 0 about 0.0016: the substrate height must be greater than zero"},
        {{"--tolerance", "w=+-1%,w=+-2%"}, "named twice"},
        {{"--tolerance", "w=4mm:5mm"}, "do not hold the nominal"},
        {{"--tolerance", "mask-t=+-1um"}, "not an input of this line"},
        {{"--tolerance", "t=+-1um"}, "give --t its value"},
        {{"--monte-carlo", "10"}, "--monte-carlo: needs --tolerance"},
        {{"--seed", "3"}, "--seed: needs --monte-carlo"},
        {{"--tolerance", "w=+-1%", "--monte-carlo", "10", "--distribution", "cauchy"},
         "choose uniform or normal"},
        {{"--limit", "z0=45:55"}, "unknown key 'z0'"},
        {{"--limit", "z0_ohm=55:45"}, "LO is above HI"},
        {{"--tolerance", "w=+-1%", "--plot", "x.svg"}, "which needs --monte-carlo"},
        {{"--tolerance", "w=+-1%", "--monte-carlo", "9", "--f", "1GHz,2GHz", "--plot", "x.svg"},
         "the Monte Carlo histogram is of one point"},
        {{"--tolerance",
          "er=+-1%,h=+-1%,w=+-1%,t=+-1%,f=+-1%,len=+-1%,tand=+-1%,rho=+-1%,rough=+-1%,"
          "huray-radius=+-1%,huray-ratio=+-1%,er=+-1%,h=+-1%"},
         "too many corners; at most 12 (4096 corners)"},
    };
    for (const auto& c : cases) {
        const program_result p = run_mline(with(base, c.more));
        EXPECT_EQ(p.exit_code(), 2) << c.more.back();
        EXPECT_EQ(p.out, "");
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    }
}

} // namespace
