// Every closed-form solver of the family, over cross-sections drawn from the whole accepted
// range (each dimension from 0.1 µm to 1 m in any ratio, εr 1 to 100, f 0 to 1 THz, any loss
// and roughness, every model option), either refuses with a model_error that names an option
// or gives a physical result: every number finite, Z0 > 0, 1 <= εeff <= εr, no negative loss,
// and Ze >= Zo for a coupled pair. The draws come from a fixed seed through the engine's raw
// output (whose sequence the standard fixes), so that every compiler sees the same cases.
#include "support/line_kinds.hpp"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lines/coplanar/cpw.hpp"
#include "lines/microstrip/coupled_microstrip.hpp"
#include "lines/microstrip/microstrip_solver.hpp"
#include "lines/stripline/broadside_stripline.hpp"
#include "lines/stripline/coupled_stripline.hpp"
#include "lines/stripline/stripline.hpp"

using namespace lines;

namespace {

class draws {
  public:
    explicit draws(std::uint64_t seed) : engine_(seed) {}
    // Uniform in [0, 1) from 53 raw bits.
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
    double log_uniform(double lo, double hi) { return lo * std::exp(unit() * std::log(hi / lo)); }
    bool one_in(int n) { return engine_() % static_cast<std::uint64_t>(n) == 0; }
    int pick(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

  private:
    std::mt19937_64 engine_;
};

struct family_case {
    line_section section;
    model_options options;
    double f_hz;
};

std::string describe(const family_case& c) {
    const line_section& s = c.section;
    std::ostringstream o;
    o.precision(4);
    o << "type " << static_cast<int>(s.type) << " er " << s.er << " tand " << s.tand << " h "
      << s.h_m << " h_above " << s.h_above_m << " w " << s.w_m << " t " << s.t_m << " s " << s.s_m
      << " g " << s.g_m << " ground_w " << s.ground_w_m << " layer_gap " << s.layer_gap_m
      << " offset " << s.offset_m << " rho " << s.rho_ohm_m << " rough "
      << static_cast<int>(s.roughness) << " " << s.roughness_rms_m << " " << s.nodule_radius_m
      << " " << s.nodule_surface_ratio << " dispersion " << static_cast<int>(c.options.dispersion)
      << " loss " << static_cast<int>(c.options.conductor_loss) << " f " << c.f_hz;
    return o.str();
}

// A dimension anywhere from 0.1 µm to 1 m.
double length(draws& d) {
    return d.log_uniform(1e-7, 1);
}

// The strip thickness: zero, anything, or (half the time) below the dimension that must
// exceed it, so that most draws reach the models.
double thickness(draws& d, double limit) {
    if (d.one_in(4)) return 0;
    const double t = length(d);
    return d.one_in(2) && t >= limit ? limit * d.log_uniform(1e-4, 0.999) : t;
}

family_case draw(draws& d, line_type type) {
    family_case c;
    line_section& s = c.section;
    s.type = type;
    s.er = d.one_in(8) ? 1 : d.log_uniform(1, 100);
    s.tand = d.one_in(4) ? 0 : d.log_uniform(1e-6, 0.5);
    s.h_m = length(d);
    s.w_m = length(d);
    if (test_lines::is_coupled(type)) s.s_m = length(d);
    if (test_lines::is_coplanar(type)) {
        s.g_m = length(d);
        s.ground_w_m = d.one_in(2) ? 0 : length(d);
    }
    if (test_lines::is_stripline(type))
        s.h_above_m = type == line_type::coupled_stripline || d.one_in(3) ? s.h_m : length(d);
    double limit = test_lines::is_coupled(type)    ? s.s_m
                   : test_lines::is_coplanar(type) ? s.g_m
                                                   : s.h_m;
    if (test_lines::is_stripline(type)) limit = std::min({limit, s.h_m, s.h_above_m});
    s.t_m = thickness(d, limit);
    if (type == line_type::broadside_stripline) {
        // Cohn's closed form holds thin strips one above the other, centred: most draws are
        // such, the others reach its refusals.
        s.s_m = 0;
        s.layer_gap_m = s.w_m * d.log_uniform(0.1, 2.5);
        if (!d.one_in(8)) s.h_above_m = s.h_m;
        if (!d.one_in(8)) s.t_m = 0;
        s.offset_m = d.one_in(8) ? length(d) : 0;
    }
    s.rho_ohm_m = d.one_in(4) ? 0 : d.log_uniform(1e-8, 1e-5);
    s.roughness = static_cast<roughness_model>(d.pick(3));
    if (!d.one_in(3)) {
        s.roughness_rms_m = d.log_uniform(1e-8, 1e-4);
        s.nodule_radius_m = d.log_uniform(1e-8, 1e-4);
        s.nodule_surface_ratio = d.log_uniform(1e-3, 10);
    }
    c.options.dispersion = static_cast<dispersion_model>(d.pick(3));
    c.options.conductor_loss = static_cast<conductor_loss_model>(d.pick(2));
    c.f_hz = d.one_in(8) ? 0 : d.log_uniform(1, 1e12);
    return c;
}

using factory =
    std::function<std::unique_ptr<line_solver>(const line_section&, const model_options&)>;

factory factory_of(line_type type) {
    switch (type) {
    case line_type::microstrip:
        return make_microstrip_solver;
    case line_type::coupled_microstrip:
        return make_coupled_microstrip_solver;
    case line_type::stripline:
        return make_stripline_solver;
    case line_type::coupled_stripline:
        return make_coupled_stripline_solver;
    case line_type::cpw:
    case line_type::gcpw:
        return make_cpw_solver;
    case line_type::broadside_stripline:
        return make_broadside_stripline_solver;
    }
    return nullptr;
}

bool finite_matrix(const sym_matrix2& m) {
    return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m22);
}

// What is wrong with one result (empty: nothing). Beyond s/h = 10 the coupled-microstrip
// fit's coupling lies below its accuracy and may take the wrong sign, by at most 3e-7 of Zo
// (the solver says so in a range note): there Ze >= Zo is asked within 1e-6.
std::string fault_of(const line_result& r, const line_section& s) {
    const double er = s.er;
    const double rounding = 1e-12;
    const double order_rounding =
        s.type == line_type::coupled_microstrip && s.s_m > 10 * s.h_m ? 1e-6 : rounding;
    if (!(r.mode_count == 1 || r.mode_count == 2)) return "mode count";
    for (int i = 0; i < r.mode_count; ++i) {
        const mode_values& m = r.modes[static_cast<std::size_t>(i)];
        const std::string mode = "mode " + std::to_string(i) + ": ";
        for (double v : {m.z0_static_ohm, m.eeff_static, m.z0_ohm, m.eeff, m.alpha_c_np_per_m,
                         m.alpha_d_np_per_m})
            if (!std::isfinite(v)) return mode + "a number is not finite";
        if (!(m.z0_static_ohm > 0 && m.z0_ohm > 0)) return mode + "z0 not above zero";
        for (double e : {m.eeff_static, m.eeff})
            if (!(e >= 1 - rounding && e <= er * (1 + rounding)))
                return mode + "eeff " + std::to_string(e) + " outside 1..er";
        if (!(m.alpha_c_np_per_m >= 0 && m.alpha_d_np_per_m >= 0)) return mode + "negative loss";
    }
    const rlgc_matrices& x = r.rlgc;
    if (!(finite_matrix(x.r_ohm_per_m) && finite_matrix(x.l_h_per_m) &&
          finite_matrix(x.g_s_per_m) && finite_matrix(x.c_f_per_m)))
        return "a matrix element is not finite";
    if (!(x.l_h_per_m.m11 > 0 && x.c_f_per_m.m11 > 0)) return "L or C not above zero";
    if (!(x.r_ohm_per_m.m11 >= 0 && x.g_s_per_m.m11 >= 0)) return "R or G negative";
    if (r.mode_count == 2) {
        const mode_values& e = r.modes[0];
        const mode_values& o = r.modes[1];
        if (!(e.z0_static_ohm >= o.z0_static_ohm * (1 - order_rounding)))
            return "static Ze " + std::to_string(e.z0_static_ohm) + " below Zo " +
                   std::to_string(o.z0_static_ohm);
        if (!(e.z0_ohm >= o.z0_ohm * (1 - order_rounding)))
            return "Ze " + std::to_string(e.z0_ohm) + " below Zo " + std::to_string(o.z0_ohm);
    }
    return "";
}

// What is wrong with one case (empty: nothing); computed tells whether it gave a result.
std::string fault_of(const family_case& c, bool& computed) {
    computed = false;
    try {
        const std::unique_ptr<line_solver> solver =
            factory_of(c.section.type)(c.section, c.options);
        for (const range_note& n : solver->out_of_range(c.f_hz))
            for (const std::string& text : {n.model, n.range, n.at, n.effect})
                if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
                    return "a range note reads \"" + text + "\"";
        const line_result r = solver->at(c.f_hz);
        computed = true;
        return fault_of(r, c.section);
    } catch (const model_error& e) {
        const std::string what = e.what();
        if (what.find("{") == std::string::npos)
            return "a model error that names no input: " + what;
        return "";
    } catch (const std::exception& e) {
        return std::string("an exception other than model_error: ") + e.what();
    }
}

} // namespace

TEST(FamilyProperty, EverySolverRefusesOrGivesAPhysicalResult) {
    const line_type types[] = {line_type::microstrip,
                               line_type::coupled_microstrip,
                               line_type::stripline,
                               line_type::coupled_stripline,
                               line_type::cpw,
                               line_type::gcpw,
                               line_type::broadside_stripline};
    draws d(20240617);
    for (line_type type : types) {
        int faults = 0;
        int results = 0;
        for (int i = 0; i < 4000; ++i) {
            const family_case c = draw(d, type);
            bool computed = false;
            const std::string fault = fault_of(c, computed);
            results += computed ? 1 : 0;
            if (fault.empty()) continue;
            if (++faults <= 5) ADD_FAILURE() << fault << "\n  at " << describe(c);
        }
        EXPECT_EQ(faults, 0) << "faults of line type " << static_cast<int>(type);
        // The draws reach the models, not only their refusals.
        EXPECT_GT(results, 1000) << "results of line type " << static_cast<int>(type);
    }
}

// The cross-sections where the solvers once gave no number, or an unphysical one: each now
// gives a physical result or a model error that names an option.
TEST(FamilyProperty, FormerFaultsRefuseOrHold) {
    auto with = [](line_type type, double er, double h, double w, double t, double gap) {
        family_case c{};
        c.section.type = type;
        c.section.er = er;
        c.section.h_m = h;
        c.section.h_above_m = test_lines::is_stripline(type) ? h : 0;
        c.section.w_m = w;
        c.section.t_m = t;
        (test_lines::is_coplanar(type) ? c.section.g_m : c.section.s_m) = gap;
        c.section.rho_ohm_m = 1.7e-8;
        c.options.dispersion = dispersion_model::none;
        c.f_hz = 1e9;
        return c;
    };
    const family_case cases[] = {
        // a strip far thicker than wide: the thickness correction narrowed it below zero
        with(line_type::cpw, 4.4, 1.6e-3, 0.16e-6, 35e-6, 0.2e-3),
        with(line_type::gcpw, 4.4, 1.6e-3, 0.16e-6, 35e-6, 0.2e-3),
        // the coupled-microstrip fit's even mode below its odd mode, far outside its range
        with(line_type::coupled_microstrip, 4.4, 1e-3, 0.3, 0, 1e-5),
        with(line_type::coupled_microstrip, 4.4, 1e-3, 1e-8, 0, 1e-5),
        // strips a thousand h apart: two single lines, the fit's coupling of the wrong sign
        with(line_type::coupled_microstrip, 18, 1e-3, 1e-3, 0, 1),
        // its odd impedance near zero and a negative loss, for a gap of 1e-3 h
        with(line_type::coupled_microstrip, 1, 0.1818, 0.4854e-6, 9.316e-6, 0.127e-3),
        // a coupled stripline's modes apart only by rounding, computed out of order
        with(line_type::coupled_stripline, 4.22, 0.36e-6, 8.4e-6, 4.8e-9, 0.16),
        // and strips far narrower than thick: a negative even-mode loss
        with(line_type::coupled_stripline, 17.16, 0.19, 8.8e-6, 33e-6, 0.3e-3),
    };
    for (const family_case& c : cases) {
        bool computed = false;
        EXPECT_EQ(fault_of(c, computed), "") << describe(c);
    }
    // The last one says that its coupling has the wrong sign.
    const family_case& apart = cases[4];
    const auto notes =
        make_coupled_microstrip_solver(apart.section, apart.options)->out_of_range(0);
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const range_note& n) {
        return n.effect.find("wrong sign (Ze < Zo)") != std::string::npos;
    }));
    // Jansen and Kirschning's impedance at f, far past its er and f*h
    family_case single = with(line_type::microstrip, 56.55, 0.1576, 1.682e-07, 0.1031, 0);
    single.options.dispersion = dispersion_model::kirschning_jansen;
    single.f_hz = 9.639e9;
    bool computed = false;
    EXPECT_EQ(fault_of(single, computed), "") << describe(single);
}
