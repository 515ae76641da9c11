/*
 * Checks the change of port reference impedances on four-port S matrices, mostly on a coupled
 * section built from an even and an odd mode. renormalised() takes the matrix, the four references
 * it is stated in and the four wanted, in port order. The cases go from identities, through a
 * matched load with a known reflection, to mixed-mode results compared with plain two-port
 * sections.
 */
#include <complex>

#include <gtest/gtest.h>

#include "lines/propagation.hpp"
#include "lines/renormalise.hpp"
#include "lines/section.hpp"

namespace {

using lines::four_port;

// Plain real numbers may be passed too, as they convert to complex with a zero imaginary part.
void expect_near(const std::complex<double>& a, const std::complex<double>& b, const char* what) {
    EXPECT_NEAR(a.real(), b.real(), 1e-13) << what;
    EXPECT_NEAR(a.imag(), b.imag(), 1e-13) << what;
}

// Impedance, attenuation and phase constant all differ between the modes, so mixing them up shows.
const lines::mode_propagation even{62.5, 0.4, 31.0}, odd{41.0, 0.7, 35.0};

TEST(Renormalise, SameReferencesAndARoundTripChangeNothing) {
    const four_port s = lines::coupled_section_sparams(even, odd, 0.03, 50);
    // Unequal references make sure that the identity does not rest on all ports being alike.
    const four_port same = lines::renormalised(s, {50, 60, 70, 80}, {50, 60, 70, 80});
    const four_port back =
        lines::renormalised(lines::renormalised(s, {50, 50, 50, 50}, {100, 100, 25, 25}),
                            {100, 100, 25, 25}, {50, 50, 50, 50});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            expect_near(same[i][j], s[i][j], "same references");
            expect_near(back[i][j], s[i][j], "round trip");
        }
}

TEST(Renormalise, AMatchedLoadSeenFromAnotherReferenceReflects) {
    // Every port matched at 100 ohm (S = 0) reflects (100 - 50)/(100 + 50) seen from 50.
    const four_port s = lines::renormalised(four_port{}, {100, 100, 25, 25}, {50, 50, 50, 50});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            expect_near(s[i][j], i != j ? 0.0 : i < 2 ? 1.0 / 3 : -1.0 / 3, "matched load");
}

TEST(Renormalise, MixedModeAtFiftyOhmIsEachModeAtItsOwnReference) {
    // The differential mode is the odd mode at twice its voltage: Sdd referred to 50 ohm is
    // the odd-mode section between 25 ohm ports, and Scc the even one between 100 ohm ports.
    const double len = 0.025;
    const four_port mixed =
        lines::mixed_mode_sparams(lines::coupled_section_sparams(even, odd, len, 50));
    // Between 50 ohm ports the differential pair is referred to 2 * 50 = 100 ohm and the common
    // pair to 50/2 = 25, which is what the first list must state.
    const four_port at50 = lines::renormalised(mixed, {100, 100, 25, 25}, {50, 50, 50, 50});
    // Reflection depends only on impedance ratios: 2 * 41 = 82 ohm against 50 equals 41 against
    // 25, and 62.5/2 = 31.25 against 50 equals 62.5 against 100.
    const lines::two_port o =
        lines::line_section_sparams(odd.zc_ohm, odd.alpha_np_per_m, odd.beta_rad_per_m, len, 25);
    const lines::two_port e = lines::line_section_sparams(even.zc_ohm, even.alpha_np_per_m,
                                                          even.beta_rad_per_m, len, 100);
    expect_near(at50[0][0], o.s11, "Sdd11");
    expect_near(at50[1][0], o.s21, "Sdd21");
    expect_near(at50[2][2], e.s11, "Scc11");
    expect_near(at50[3][2], e.s21, "Scc21");
    // Renormalising each port by itself cannot couple the modes, so the zero conversion blocks
    // must stay zero.
    for (int i = 0; i < 2; ++i)
        for (int j = 2; j < 4; ++j) {
            expect_near(at50[i][j], 0.0, "Sdc of a symmetric pair");
            expect_near(at50[j][i], 0.0, "Scd of a symmetric pair");
        }
}

} // namespace
