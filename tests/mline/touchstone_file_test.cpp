// The Touchstone files of sparams: read back by an independent reader in every format and
// version, and a header that names everything that shaped the numbers (any one input or
// model changed from a base run changes the header).
#include <array>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lines/renormalise.hpp"
#include "support/run_program.hpp"
#include "support/touchstone_reader.hpp"

namespace {

program_result mline(std::vector<std::string> args) {
    return run_target_program(MLINE_BIN, {.args = std::move(args)});
}

// The comment lines of a Touchstone file.
std::string header_of(const std::string& file) {
    std::string header;
    std::size_t i = 0;
    while (i < file.size() && file[i] == '!') {
        const std::size_t end = file.find('\n', i);
        header += file.substr(i, end - i + 1);
        i = end + 1;
    }
    return header;
}

// base with each option of more set: its value replaced where base has the option, the
// option added where it has not.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    for (std::size_t k = 0; k + 1 < more.size(); k += 2) {
        bool replaced = false;
        for (std::size_t i = 0; i + 1 < base.size(); ++i)
            if (base[i] == more[k]) {
                base[i + 1] = more[k + 1];
                replaced = true;
            }
        if (!replaced) base.insert(base.end(), {more[k], more[k + 1]});
    }
    return base;
}

TEST(TouchstoneHeader, EveryInputAndModelChangesTheHeader) {
    const std::vector<std::string> closed = {
        "sparams", "--er",  "4.4",  "--h", "0.2mm", "--w",   "0.35mm", "--t",     "35um", "--tand",
        "0.02",    "--len", "10mm", "--f", "1GHz",  "--rho", "1.7e-8", "--rough", "1um"};
    const std::vector<std::string> field = with(closed, {"--solver", "field"});
    // Each case: its base, what both runs add to it, and the change of the second.
    const struct {
        const std::vector<std::string>* base;
        std::vector<std::string> both;
        std::vector<std::string> change;
    } cases[] = {
        {&closed, {}, {"--er", "4.5"}},
        {&closed, {}, {"--tand", "0.01"}},
        {&closed, {}, {"--h", "0.21mm"}},
        {&closed, {}, {"--w", "0.36mm"}},
        {&closed, {}, {"--t", "18um"}},
        {&closed, {}, {"--rho", "1.8e-8"}},
        {&closed, {}, {"--rough", "2um"}},
        {&closed, {}, {"--len", "11mm"}},
        {&closed, {}, {"--zref", "75"}},
        {&closed, {}, {"--f", "1GHz,2GHz"}},
        {&closed, {}, {"--roughness", "groiss"}},
        {&closed, {}, {"--roughness", "huray", "--huray-radius", "0.5um", "--huray-ratio", "2"}},
        {&closed, {}, {"--dispersion", "hammerstad-jensen"}},
        {&closed, {"--conductor-loss", "hammerstad"}, {"--conductor-loss", "wheeler"}},
        {&closed, {}, {"--dielectric", "ds", "--f-ref", "1GHz"}},
        {&closed, {}, {"--zc", "complex"}},
        {&closed, {}, {"--solver", "field"}},
        {&field, {}, {"--accuracy", "0.002"}},
        {&field, {}, {"--mask-t", "20um"}},
        {&field, {"--mask-t", "20um"}, {"--mask-er", "4"}},
        {&field, {"--mask-t", "20um"}, {"--mask-tand", "0.03"}},
        {&field, {"--mask-t", "20um"}, {"--mask-t-trace", "10um"}},
        {&field, {}, {"--cover-h", "0.1mm"}},
        {&field, {"--cover-h", "0.1mm"}, {"--cover-er", "3"}},
        {&field, {"--cover-h", "0.1mm"}, {"--cover-tand", "0.001"}},
        {&field, {}, {"--w-top", "0.3mm"}},
        {&field, {}, {"--etch-angle", "60deg"}},
        {&field, {}, {"--enclosure", "1mm"}},
    };
    auto header = [](const std::vector<std::string>& args) {
        const program_result r = mline(args);
        EXPECT_EQ(r.exit_code(), 0) << r.err;
        return header_of(r.out);
    };
    for (const auto& c : cases) {
        const std::vector<std::string> base = with(*c.base, c.both);
        const std::vector<std::string> changed = with(base, c.change);
        EXPECT_NE(header(base), header(changed)) << c.change[0] << " " << c.change.back();
    }
}

// Each format of the same run reads back as the same network, with every frequency.
TEST(TouchstoneFile, EveryFormatReadsBackAsTheSameNetwork) {
    const struct {
        std::vector<std::string> args;
        int ports;
        std::size_t frequencies;
    } runs[] = {
        {{"sparams", "--er", "4.4", "--h", "0.2mm", "--w", "0.35mm", "--t", "35um", "--tand",
          "0.02", "--metal", "copper", "--len", "3cm", "--f", "0.5GHz:20GHz:7"},
         2,
         7},
        {{"sparams", "--line", "coupled-microstrip",
          "--er",    "4.4",    "--h",
          "0.2mm",   "--w",    "0.15mm",
          "--s",     "0.2mm",  "--t",
          "35um",    "--tand", "0.02",
          "--metal", "copper", "--len",
          "3cm",     "--f",    "0.5GHz:20GHz:7"},
         4,
         7},
        {{"sparams", "--line", "coupled-microstrip", "--er", "4.4", "--h", "0.2mm", "--w", "0.15mm",
          "--s", "0.2mm", "--t", "35um", "--len", "3cm", "--f", "1GHz", "--mixed-mode"},
         4,
         1},
    };
    for (const auto& run : runs) {
        std::vector<touchstone_file> read;
        for (const char* format : {"ri", "ma", "db"}) {
            const program_result r = mline(with(run.args, {"--touchstone", format}));
            ASSERT_EQ(r.exit_code(), 0) << r.err;
            read.push_back(read_touchstone(r.out, run.ports));
        }
        ASSERT_EQ(read[0].f_hz.size(), read[0].s.size());
        EXPECT_EQ(read[0].f_hz.size(), run.frequencies);
        for (const touchstone_file& t : read) {
            ASSERT_EQ(t.f_hz, read[0].f_hz);
            for (std::size_t k = 0; k < t.s.size(); ++k)
                for (std::size_t i = 0; i < t.s[k].size(); ++i)
                    EXPECT_LT(std::abs(t.s[k][i] - read[0].s[k][i]), 1e-12)
                        << t.format << " f " << t.f_hz[k] << " S index " << i;
        }
    }
}

// Mixed-mode data is Touchstone 2.0 with each port's reference and the mixed-mode order;
// asked for 1.1, the same data is referred to zref on every port.
TEST(TouchstoneFile, MixedModeIsVersionTwoAndOneOneIsRenormalised) {
    const std::vector<std::string> args = {"sparams",      "--line", "coupled-microstrip",
                                           "--er",         "4.4",    "--h",
                                           "0.2mm",        "--w",    "0.15mm",
                                           "--s",          "0.2mm",  "--t",
                                           "35um",         "--tand", "0.02",
                                           "--metal",      "copper", "--len",
                                           "3cm",          "--f",    "1GHz:10GHz:4",
                                           "--mixed-mode", "--zref", "40"};
    const program_result v2 = mline(args);
    const program_result v11 = mline(with(args, {"--touchstone-version", "1.1"}));
    ASSERT_EQ(v2.exit_code(), 0) << v2.err;
    ASSERT_EQ(v11.exit_code(), 0) << v11.err;
    const touchstone_file two = read_touchstone(v2.out, 0);
    const touchstone_file one = read_touchstone(v11.out, 4);
    EXPECT_EQ(two.version, "2.0");
    EXPECT_EQ(two.ports, 4);
    EXPECT_EQ(two.references_ohm, (std::vector<double>{40, 40, 40, 40}));
    EXPECT_EQ(two.mixed_mode_order, "D1,2 D3,4 C1,2 C3,4");
    EXPECT_EQ(one.version, "1.1");
    EXPECT_EQ(one.r_ohm, 40);
    ASSERT_EQ(two.f_hz, one.f_hz);
    // The mixed-mode references that 2.0 derives from the single-ended ones: Zx + Zy for a
    // differential port, Zx Zy / (Zx + Zy) for a common one.
    const std::array<double, 4> derived = {80, 80, 20, 20}, single = {40, 40, 40, 40};
    for (std::size_t k = 0; k < two.f_hz.size(); ++k) {
        lines::four_port s{};
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                s[i][j] = two.s[k][i * 4 + j];
        const lines::four_port at_zref = lines::renormalised(s, derived, single);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                EXPECT_LT(std::abs(at_zref[i][j] - one.s[k][i * 4 + j]), 1e-12)
                    << "f " << two.f_hz[k] << " S" << i + 1 << j + 1;
    }
}

} // namespace
