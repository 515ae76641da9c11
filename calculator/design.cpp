// Line design: the closed forms of classic/closed_forms.hpp with the run-time's elementary
// functions, and the design job's questions and results.
#include "calculator/design.hpp"

#include <cstdint>

#include "calculator/analysis.hpp"
#include "calculator/run_time_math.hpp"
#include "classic/conversions.hpp"
#include "classic/round_to_float.hpp"
#include "console/list_read.hpp"
#include "console/output.hpp"

double synthesize_width(float er, float h, float z0) {
    run_time_math math;
    return classic::synthesize_width(math, er, h, z0);
}

phase_line phase_length(float eeff, float f, float phi) {
    run_time_math math;
    return classic::phase_length(math, eeff, f, phi);
}

void design_microstrip(const float& er, const float& h, const float& z0) {
    using namespace vex_notation;
    // Kept for the whole run like the main dialog's variables: zero at the start, unchanged
    // by a reply that supplies no value.
    static std::int32_t answer;
    static float eeff_d, zc_d, f, phi;

    const float z = z0;
    const double w = synthesize_width(er, h, z);
    // The check analyses the width as stored; the printed width comes from the unrounded one.
    const float wr = classic::round_to_float(w);
    vex_wseq_fmt({nl, "Width of the MS Line is:", F(10, 3), "  mm", nl},
                 classic::round_to_float(w * 1000));

    analyze_microstrip(er, h, wr, eeff_d, zc_d);
    vex_wseq_fmt({nl, "Relative error is:", F(10, 2), "%", nl}, relative_error_percent(zc_d, z));

    vex_wseq_fmt({nl, "Want to get the length of MS to obtain",
                  "the desired phase shift? Yes(1), No(2)", nl});
    vex_list_read_integer(answer);
    if (answer != 1) return;

    vex_wseq_fmt({nl, "Input the operating frequency (Unit: GHz)", nl});
    vex_list_read_real(f);
    vex_wseq_fmt({nl, "Input the desired phase shift (Unit: Deg)", nl});
    vex_list_read_real(phi);
    phi = classic::degrees_to_radians(phi);
    f = classic::ghz_to_hz(f);

    const phase_line line = phase_length(eeff_d, f, phi);
    vex_wseq_fmt({nl, "Length of the MS Line is:", F(10, 5), "   mm", nl},
                 classic::round_to_float(line.length * 1000));
    vex_wseq_fmt({nl, "Wavelength of the MS Line is:", F(10, 5), "   mm", nl},
                 classic::round_to_float(static_cast<double>(line.wavelength) * 1000));
}
