#include "fields/solve.hpp"

#include "fields/green.hpp"
#include "lines/constants.hpp"

#include <algorithm>
#include <functional>
#include <memory>

#include <pthread.h>

namespace fields {

namespace {

using row_matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

constexpr double eps0_f_per_m =
    1 / (lines::mu0_h_per_m * lines::speed_of_light_m_per_s * lines::speed_of_light_m_per_s);

#ifdef MLINE_ONE_THREAD
// A build that can start no thread (the web page's): the fill runs on the caller's thread.
constexpr bool can_start_threads = false;
#else
constexpr bool can_start_threads = true;
#endif

// A thread of the fill with a small stack of its own. A job needs little stack, and the
// eight megabytes a thread takes by default would spend much of the address space of a run
// held to a limit (ulimit -v): a fill on 15 threads would reserve 120 MB for stacks alone.
class fill_thread {
  public:
    static constexpr std::size_t stack_bytes = std::size_t{1} << 20;

    explicit fill_thread(std::function<void()> work) : work_(std::move(work)) {}
    fill_thread(const fill_thread&) = delete;
    fill_thread& operator=(const fill_thread&) = delete;
    ~fill_thread() { join(); }

    // False when the system gives no thread: the caller does the work itself.
    bool start() {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return false;
        pthread_attr_setstacksize(&attr, stack_bytes);
        started_ = pthread_create(&thread_, &attr, &fill_thread::run, this) == 0;
        pthread_attr_destroy(&attr);
        return started_;
    }
    void join() {
        if (started_) pthread_join(thread_, nullptr);
        started_ = false;
    }

  private:
    static void* run(void* self) {
        static_cast<fill_thread*>(self)->work_();
        return nullptr;
    }
    std::function<void()> work_;
    pthread_t thread_{};
    bool started_ = false;
};

// Calls job(k) for k in [0, count), on up to threads threads each taking a contiguous
// run of k (the caller's thread the first); serially where threads cannot be started.
template <class Job>
void for_each_in_parallel(std::size_t count, unsigned threads, const Job& job,
                          std::size_t min_per_part) {
    const std::size_t parts =
        can_start_threads
            ? std::max<std::size_t>(
                  1, std::min<std::size_t>(threads, (count + min_per_part - 1) / min_per_part))
            : 1;
    auto run = [&](std::size_t part) {
        for (std::size_t k = count * part / parts; k < count * (part + 1) / parts; ++k)
            job(k);
    };
    std::vector<std::unique_ptr<fill_thread>> helpers;
    std::size_t started = 1;
    for (; started < parts; ++started) {
        helpers.push_back(std::make_unique<fill_thread>([&run, started] { run(started); }));
        if (!helpers.back()->start()) {
            helpers.pop_back();
            break;
        }
    }
    run(0);
    for (std::unique_ptr<fill_thread>& t : helpers)
        t->join();
    for (std::size_t part = started; part < parts; ++part)
        run(part);
}

// The linear system of a mesh, factorised once. A mirrored mesh splits into an even and an
// odd half (charges symmetric and antisymmetric about the axis), each a quarter of the
// work of the whole: a(i, j) + a(i, m(j)) and a(i, j) - a(i, m(j)) over the right half.
// Unknown np (when there is one) is the potential of the free space, fixed by a row of
// panel lengths: it belongs to the even half.
class system_solver {
  public:
    system_solver(const row_matrix& a, int np, const std::vector<int>& mirror)
        : np_(np), extra_(static_cast<int>(a.rows()) - np), mirror_(mirror) {
        if (mirror_.empty()) {
            full_.compute(a);
            return;
        }
        for (int i = 0; i < np; ++i) {
            if (mirror_[i] > i) half_.push_back(i);
        }
        const int nh = static_cast<int>(half_.size());
        Eigen::MatrixXd e(nh + extra_, nh + extra_), o(nh, nh);
        for (int r = 0; r < nh; ++r) {
            for (int c = 0; c < nh; ++c) {
                const double direct = a(half_[r], half_[c]), image = a(half_[r], mirror_[half_[c]]);
                e(r, c) = direct + image;
                o(r, c) = direct - image;
            }
        }
        if (extra_) {
            for (int r = 0; r < nh; ++r) {
                e(r, nh) = a(half_[r], np);
                e(nh, r) = a(np, half_[r]) + a(np, mirror_[half_[r]]);
            }
            e(nh, nh) = a(np, np);
        }
        even_.compute(e);
        odd_.compute(o);
    }

    Eigen::MatrixXd solve(const Eigen::MatrixXd& rhs) const {
        if (mirror_.empty()) return full_.solve(rhs);
        const int nh = static_cast<int>(half_.size()), k = static_cast<int>(rhs.cols());
        Eigen::MatrixXd re(nh + extra_, k), ro(nh, k);
        for (int r = 0; r < nh; ++r) {
            re.row(r) = 0.5 * (rhs.row(half_[r]) + rhs.row(mirror_[half_[r]]));
            ro.row(r) = 0.5 * (rhs.row(half_[r]) - rhs.row(mirror_[half_[r]]));
        }
        if (extra_) re.row(nh) = rhs.row(np_);
        const Eigen::MatrixXd xe = even_.solve(re), xo = odd_.solve(ro);
        Eigen::MatrixXd x(rhs.rows(), k);
        for (int r = 0; r < nh; ++r) {
            x.row(half_[r]) = xe.row(r) + xo.row(r);
            x.row(mirror_[half_[r]]) = xe.row(r) - xo.row(r);
        }
        if (extra_) x.row(np_) = xe.row(nh);
        return x;
    }

  private:
    int np_, extra_;
    std::vector<int> mirror_, half_;
    Eigen::PartialPivLU<Eigen::MatrixXd> full_, even_, odd_;
};

// The mirror image of every panel of a mirrored mesh; empty otherwise.
std::vector<int> panel_mirrors(const discretisation& m) {
    if (!m.mirrored) return {};
    const int nc = m.conductor_panel_count, np = static_cast<int>(m.panels.size());
    std::vector<int> mi(np);
    for (int i = 0; i < nc; ++i)
        mi[i] = i < m.half_conductor ? i + m.half_conductor : i - m.half_conductor;
    for (int i = nc; i < np; ++i)
        mi[i] = i - nc < m.half_interface ? i + m.half_interface : i - m.half_interface;
    return mi;
}

} // namespace

namespace {

// The system of a mesh: the potential rows of the conductor panels, the continuity rows of
// the interfaces, and the normal field of every charge at the interface panels and the thin
// strips (fn, one row per field row).
struct assembled_system {
    row_matrix a, fn;
    std::vector<int> field_rows;   // the panels with a field row
    std::vector<int> field_row_of; // each panel's field row, or -1
    std::vector<int> mirror;       // each panel's mirror image; empty: no mirror
};

assembled_system assemble(const discretisation& m, bool floating, unsigned threads) {
    const std::vector<panel>& p = m.panels;
    const int np = static_cast<int>(p.size());
    const int nc = m.conductor_panel_count;
    const int n = np + (floating ? 1 : 0);
    assembled_system out;
    for (int i = 0; i < np; ++i) {
        if (i >= nc || p[i].sheet) out.field_rows.push_back(i);
    }
    const std::vector<int>& field_rows = out.field_rows;
    out.field_row_of.assign(static_cast<std::size_t>(np), -1);
    for (std::size_t r = 0; r < field_rows.size(); ++r)
        out.field_row_of[field_rows[r]] = static_cast<int>(r);
    // On a mirrored mesh only the right half's rows are computed: the mirror's row is the
    // same with the columns mirrored.
    out.mirror = panel_mirrors(m);
    const std::vector<int>& mirror = out.mirror;
    auto computed = [&](int i) { return mirror.empty() || mirror[i] > i; };
    // Filled and assembled row by row, so stored by rows.
    out.fn = row_matrix(static_cast<int>(field_rows.size()), np);
    out.a = row_matrix::Zero(n, n);
    row_matrix& a = out.a;
    row_matrix& fn = out.fn;
    // The rows to compute: potential rows (the conductor panels) as i, field rows as
    // np + r. Each entry is computed on its own, so the split over threads changes nothing.
    std::vector<int> work;
    for (int i = 0; i < nc; ++i) {
        if (computed(i)) work.push_back(i);
    }
    for (std::size_t r = 0; r < field_rows.size(); ++r) {
        if (computed(field_rows[r])) work.push_back(np + static_cast<int>(r));
    }
    const panel_table table(p, m.planes);
    // A thread is worth starting for some 64 000 entries (a few milliseconds of work): a
    // small mesh is filled on the calling thread, where starting threads would cost more
    // than the fill.
    const std::size_t rows_per_thread = std::max<std::size_t>(16, 65536 / std::max(np, 1));
    for_each_in_parallel(
        work.size(), threads,
        [&](std::size_t k) {
            const int w = work[k];
            if (w < np) {
                for (int j = 0; j < np; ++j)
                    a(w, j) = panel_potential(p[j], p[w].mid, m.planes, w == j);
                return;
            }
            const int r = w - np;
            const panel& obs = p[field_rows[r]];
            table.normal_field_row(obs.mid, obs.normal, field_rows[r], &fn(r, 0));
        },
        rows_per_thread);
    if (!mirror.empty()) {
        for (std::size_t r = 0; r < field_rows.size(); ++r) {
            const int i = field_rows[r];
            if (computed(i)) continue;
            const int src = out.field_row_of[mirror[i]];
            for (int j = 0; j < np; ++j)
                fn(static_cast<int>(r), j) = fn(src, mirror[j]);
        }
        for (int i = 0; i < nc; ++i) {
            if (computed(i)) continue;
            for (int j = 0; j < np; ++j)
                a(i, j) = a(mirror[i], mirror[j]);
        }
    }
    if (floating) {
        for (int i = 0; i < nc; ++i)
            a(i, np) = 1;
    }
    auto er = [&](int medium) { return m.media[medium].er; };
    for (int i = nc; i < np; ++i) {
        const double e1 = er(p[i].medium_minus), e2 = er(p[i].medium_plus);
        a.row(i).head(np) = -(e1 - e2) * fn.row(out.field_row_of[i]);
        a(i, i) += 0.5 * (e1 + e2);
    }
    if (floating) {
        for (int j = 0; j < np; ++j)
            a(np, j) = p[j].length;
    }
    return out;
}

// Free charge on each signal: er times the total charge next to a thick face; on a thin
// strip the flux on both sides, (e+ + e-)/2 s + (e+ - e-) En. weight(medium) is the media's
// er, or for a medium's share of the derivative dC/der, its er alone with the others 0.
template <class Weight>
Eigen::MatrixXd free_charge_weights(const discretisation& m, const assembled_system& sys,
                                    const std::vector<int>& signals, const Weight& weight) {
    const std::vector<panel>& p = m.panels;
    const int np = static_cast<int>(p.size());
    const int ns = static_cast<int>(signals.size());
    Eigen::MatrixXd w = Eigen::MatrixXd::Zero(ns, np);
    for (int i = 0; i < m.conductor_panel_count; ++i) {
        int s = 0;
        while (s < ns && signals[s] != p[i].conductor)
            ++s;
        if (s == ns) continue;
        if (!p[i].sheet) {
            w(s, i) += p[i].length * weight(p[i].medium_plus);
            continue;
        }
        const double ep = weight(p[i].medium_plus), em = weight(p[i].medium_minus);
        w(s, i) += p[i].length * 0.5 * (ep + em);
        if (ep != em) w.row(s) += p[i].length * (ep - em) * sys.fn.row(sys.field_row_of[i]);
    }
    return w;
}

// One medium's loss direction: d(A)/d(er) of that medium weighted by its er, acting on the
// solution sigma (fs: the normal field of sigma at the interface panels); the change of the
// charges follows from one more back-substitution.
template <class Weight>
void loss_direction(const discretisation& m, const assembled_system& sys,
                    const Eigen::MatrixXd& sigma, const Eigen::MatrixXd& fs, const Weight& weight,
                    Eigen::Ref<Eigen::MatrixXd> da) {
    const std::vector<panel>& p = m.panels;
    const int np = static_cast<int>(p.size());
    const int nc = m.conductor_panel_count;
    const int ns = static_cast<int>(sigma.cols());
    const int first = static_cast<int>(sys.field_rows.size()) - (np - nc);
    for (int i = nc; i < np; ++i) {
        const double t1 = weight(p[i].medium_minus), t2 = weight(p[i].medium_plus);
        if (t1 == 0 && t2 == 0) continue;
        for (int s = 0; s < ns; ++s) {
            const double en = fs(sys.field_row_of[i] - first, s);
            da(i, s) = t1 * (0.5 * sigma(i, s) - en) + t2 * (0.5 * sigma(i, s) + en);
        }
    }
}

// er dC/der of every medium with a loss tangent, from one back-substitution for them all.
std::vector<Eigen::MatrixXd> loss_derivatives(const discretisation& m, const assembled_system& sys,
                                              const system_solver& lu,
                                              const std::vector<int>& signals,
                                              const Eigen::MatrixXd& sigma,
                                              const Eigen::MatrixXd& w, int n) {
    const int np = static_cast<int>(m.panels.size());
    const int nc = m.conductor_panel_count;
    const int ns = static_cast<int>(signals.size());
    std::vector<int> lossy;
    for (int k = 0; k < static_cast<int>(m.media.size()); ++k) {
        if (m.media[k].tand > 0) lossy.push_back(k);
    }
    std::vector<Eigen::MatrixXd> out(m.media.size());
    if (lossy.empty()) return out;
    auto only = [&](int k) {
        return [&m, k](int medium) { return medium == k ? m.media[k].er : 0.0; };
    };
    const int nl = static_cast<int>(lossy.size());
    Eigen::MatrixXd da = Eigen::MatrixXd::Zero(n, ns * nl);
    if (nc < np) {
        const Eigen::MatrixXd fs = sys.fn.bottomRows(np - nc) * sigma;
        for (int l = 0; l < nl; ++l)
            loss_direction(m, sys, sigma, fs, only(lossy[l]), da.middleCols(l * ns, ns));
    }
    const Eigen::MatrixXd dx = -lu.solve(da);
    for (int l = 0; l < nl; ++l) {
        const Eigen::MatrixXd dw = free_charge_weights(m, sys, signals, only(lossy[l]));
        out[lossy[l]] = eps0_f_per_m * (dw * sigma + w * dx.middleCols(l * ns, ns).topRows(np));
    }
    return out;
}

// Vacuum: the conductor panels alone, with the same potential rows.
void solve_vacuum(const discretisation& m, const assembled_system& sys, bool floating,
                  const Eigen::MatrixXd& rhs, level_solution& out) {
    const std::vector<panel>& p = m.panels;
    const int nc = m.conductor_panel_count;
    const int ns = static_cast<int>(out.signals.size());
    const int n0 = nc + (floating ? 1 : 0);
    row_matrix a0(n0, n0);
    a0.topLeftCorner(nc, nc) = sys.a.topLeftCorner(nc, nc);
    if (floating) {
        a0.block(0, nc, nc, 1).setOnes();
        for (int j = 0; j < nc; ++j)
            a0(nc, j) = p[j].length;
        a0(nc, nc) = 0;
    }
    Eigen::MatrixXd rhs0 = Eigen::MatrixXd::Zero(n0, ns);
    rhs0.topRows(nc) = rhs.topRows(nc);
    const std::vector<int> mirror0 =
        sys.mirror.empty() ? std::vector<int>{}
                           : std::vector<int>(sys.mirror.begin(), sys.mirror.begin() + nc);
    const Eigen::MatrixXd x0 = system_solver(a0, nc, mirror0).solve(rhs0);
    out.sigma0 = x0.topRows(nc);
    Eigen::MatrixXd q0 = Eigen::MatrixXd::Zero(ns, ns);
    for (int i = 0; i < nc; ++i) {
        for (int s = 0; s < ns; ++s) {
            if (p[i].conductor == out.signals[s]) q0.row(s) += p[i].length * out.sigma0.row(i);
        }
    }
    out.c0_f_per_m = eps0_f_per_m * q0;
}

} // namespace

level_solution solve_level(const cross_section& cs, discretisation mesh, unsigned threads) {
    level_solution out;
    out.mesh = std::move(mesh);
    const discretisation& m = out.mesh;
    const std::vector<panel>& p = m.panels;
    const int np = static_cast<int>(p.size());
    const int nc = m.conductor_panel_count;
    const bool floating = !m.planes.below && !m.planes.above;
    const int n = np + (floating ? 1 : 0);
    out.unknowns = n;
    for (int i = 0; i < static_cast<int>(cs.conductors.size()); ++i) {
        if (cs.conductors[i].signal) out.signals.push_back(i);
    }
    const int ns = static_cast<int>(out.signals.size());
    const assembled_system sys = assemble(m, floating, threads);

    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(n, ns);
    for (int i = 0; i < nc; ++i) {
        for (int s = 0; s < ns; ++s) {
            if (p[i].conductor == out.signals[s]) rhs(i, s) = 1;
        }
    }
    const system_solver lu(sys.a, np, sys.mirror);
    const Eigen::MatrixXd x = lu.solve(rhs);
    out.sigma = x.topRows(np);
    out.potential_offset = floating ? Eigen::RowVectorXd(x.row(np)) : Eigen::RowVectorXd::Zero(ns);

    const Eigen::MatrixXd w =
        free_charge_weights(m, sys, out.signals, [&](int medium) { return m.media[medium].er; });
    out.c_f_per_m = eps0_f_per_m * (w * out.sigma);
    out.c_loss_by_medium = loss_derivatives(m, sys, lu, out.signals, out.sigma, w, n);
    solve_vacuum(m, sys, floating, rhs, out);
    return out;
}

} // namespace fields
