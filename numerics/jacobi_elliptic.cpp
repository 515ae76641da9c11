#include "numerics/jacobi_elliptic.hpp"

#include <algorithm>
#include <cmath>

namespace numerics {

// The duplication loops stop when the arguments agree to r^(1/6)·const of Carlson's error
// bound (1995, eqs. 2.2 and 2.12): the truncated series then holds double precision.
double carlson_rc(double x, double y) {
    double xt = x, yt = y;
    double ave = 0, s = 0;
    for (int i = 0; i < 100; ++i) {
        const double lambda = 2 * std::sqrt(xt) * std::sqrt(yt) + yt;
        xt = 0.25 * (xt + lambda);
        yt = 0.25 * (yt + lambda);
        ave = (xt + yt + yt) / 3;
        s = (yt - ave) / ave;
        if (std::fabs(s) <= 0.0012) break;
    }
    return (1 + s * s * (0.3 + s * (1.0 / 7 + s * (0.375 + s * 9.0 / 22)))) / std::sqrt(ave);
}

double carlson_rf(double x, double y, double z) {
    double xt = x, yt = y, zt = z;
    double ave = 0, dx = 0, dy = 0, dz = 0;
    for (int i = 0; i < 200; ++i) {
        const double sx = std::sqrt(xt), sy = std::sqrt(yt), sz = std::sqrt(zt);
        const double lambda = sx * (sy + sz) + sy * sz;
        xt = 0.25 * (xt + lambda);
        yt = 0.25 * (yt + lambda);
        zt = 0.25 * (zt + lambda);
        ave = (xt + yt + zt) / 3;
        dx = (ave - xt) / ave;
        dy = (ave - yt) / ave;
        dz = (ave - zt) / ave;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) <= 0.0025) break;
    }
    const double e2 = dx * dy - dz * dz;
    const double e3 = dx * dy * dz;
    return (1 + (e2 / 24 - 0.1 - 3.0 / 44 * e3) * e2 + e3 / 14) / std::sqrt(ave);
}

double carlson_rj(double x, double y, double z, double p) {
    double xt = x, yt = y, zt = z, pt = p;
    double sum = 0, fac = 1;
    double ave = 0, dx = 0, dy = 0, dz = 0, dp = 0;
    for (int i = 0; i < 200; ++i) {
        const double sx = std::sqrt(xt), sy = std::sqrt(yt), sz = std::sqrt(zt);
        const double lambda = sx * (sy + sz) + sy * sz;
        // RC(α², β) with β = p (p + λ)², written as RC((α/√β)², 1)/√β (RC is homogeneous
        // of degree −1/2), so that neither α² nor β underflows for tiny arguments.
        const double root_beta = std::sqrt(pt) * (pt + lambda);
        const double ratio = (pt * (sx + sy + sz) + sx * sy * sz) / root_beta;
        sum += fac * carlson_rc(ratio * ratio, 1) / root_beta;
        fac *= 0.25;
        xt = 0.25 * (xt + lambda);
        yt = 0.25 * (yt + lambda);
        zt = 0.25 * (zt + lambda);
        pt = 0.25 * (pt + lambda);
        ave = 0.2 * (xt + yt + zt + pt + pt);
        dx = (ave - xt) / ave;
        dy = (ave - yt) / ave;
        dz = (ave - zt) / ave;
        dp = (ave - pt) / ave;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz), std::fabs(dp)}) <= 0.0015) break;
    }
    const double c1 = 3.0 / 14, c2 = 1.0 / 3, c3 = 3.0 / 22, c4 = 3.0 / 26;
    const double c5 = 0.75 * c3, c6 = 1.5 * c4, c7 = 0.5 * c2, c8 = c3 + c3;
    const double ea = dx * (dy + dz) + dy * dz;
    const double eb = dx * dy * dz;
    const double ec = dp * dp;
    const double ed = ea - 3 * ec;
    const double ee = eb + 2 * dp * (ea - ec);
    return 3 * sum + fac *
                         (1 + ed * (-c1 + c5 * ed - c6 * ee) + eb * (c7 + dp * (-c8 + dp * c4)) +
                          dp * ea * (c2 - dp * c3) - c2 * dp * ec) /
                         (ave * std::sqrt(ave));
}

double complete_k(elliptic_modulus m) {
    if (m.kp < 1e-7) {
        const double l = std::log(4 / m.kp);
        return l + 0.25 * m.kp * m.kp * (l - 1);
    }
    return carlson_rf(0, m.kp * m.kp, 1);
}

double complete_third_kind_excess(elliptic_modulus m, double one_minus_n) {
    return carlson_rj(0, m.kp * m.kp, 1, one_minus_n) / 3;
}

namespace {

// The descending Landen (Gauss) transformation from k'², as in Abramowitz and Stegun,
// 16.12; accurate for |u| up to about K.
jacobi_values landen_functions(double u, double kp2) {
    if (kp2 == 0) {
        const double c = 1 / std::cosh(u);
        return {std::tanh(u), c, c};
    }
    double a = 1, emc = kp2, c = 1;
    double em[16], en[16];
    int l = 0;
    for (int i = 0; i < 16; ++i) {
        l = i;
        em[i] = a;
        emc = std::sqrt(emc);
        en[i] = emc;
        c = 0.5 * (a + emc);
        if (std::fabs(a - emc) <= 1e-9 * a) break;
        emc *= a;
        a = c;
    }
    u *= c;
    double sn = std::sin(u), cn = std::cos(u), dn = 1;
    if (sn != 0) {
        a = cn / sn;
        c *= a;
        for (int ii = l; ii >= 0; --ii) {
            const double b = em[ii];
            a *= c;
            c *= dn;
            dn = (en[ii] + a) / (b + a);
            a = c / b;
        }
        a = 1 / std::sqrt(c * c + 1);
        sn = sn >= 0 ? a : -a;
        cn = c * sn;
    }
    return {sn, cn, dn};
}

} // namespace

// The argument is reduced to [0, K/2] by the quarter-period relations (A&S 16.8.1, 16.8.2)
//   sn(u + 2K) = −sn u, cn(u + 2K) = −cn u, sn(K − u) = cd u, cn(K − u) = k' sd u,
//   dn(K − u) = k' nd u,
// so that cn and dn keep their relative accuracy near K, where they are small.
jacobi_values jacobi_functions(double u, elliptic_modulus m) {
    return jacobi_functions(u, m, complete_k(m));
}

jacobi_values jacobi_functions(double u, elliptic_modulus m, double kq) {
    double sign_sn = u < 0 ? -1 : 1;
    double x = std::fabs(u);
    double sign_cn = 1;
    const double period = 4 * kq;
    x = std::fmod(x, period);
    if (x > 2 * kq) { // sn(u) = −sn(u − 2K)... written as sn(4K − x) = −sn x
        x = period - x;
        sign_sn = -sign_sn;
    }
    if (x > kq) { // sn(2K − x) = sn x, cn(2K − x) = −cn x
        x = 2 * kq - x;
        sign_cn = -1;
    }
    jacobi_values v;
    if (x > 0.5 * kq) {
        const jacobi_values r = landen_functions(kq - x, m.kp * m.kp);
        v = {r.cn / r.dn, m.kp * r.sn / r.dn, m.kp / r.dn};
    } else {
        v = landen_functions(x, m.kp * m.kp);
    }
    return {sign_sn * v.sn, sign_cn * v.cn, v.dn};
}

} // namespace numerics
