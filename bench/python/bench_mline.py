"""Speed of the Python package, as ratios (run with PYTHONPATH=BUILD/python and MLINE=the
built line tool; prints one line per measurement):

1. 1e6 closed-form microstrip points from one mline.analyze call against scikit-rf's
   vectorised MLine on the same points (computation only: Z0, eeff and the loss), on one
   thread, on three and on the default threads (the machine's cores);
2. one field solve through Python against the CLI's in-process solve: each solves K
   cross-sections (K widths of the masked pair) and one, in one call and in one process, and
   a solve's time is the difference over K - 1 (the start-up and the first touch of the
   heap left out of both); and the same cross-sections as mline.CrossSection objects;
3. the GIL: two threads each running a field solve at once, against one thread doing both
   in turn (below 2x one solve's time when the GIL is released).
Each time is the best of a few runs."""

import os
import subprocess
import threading
import time
import warnings

import numpy as np

import mline

warnings.simplefilter("ignore")
MLINE = os.environ.get("MLINE", "mline")
N = int(os.environ.get("MLINE_BENCH_POINTS", "1000000"))
REPEAT = 3


def best(fn, repeat=REPEAT):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


def closed_form_against_skrf():
    f = np.linspace(1e9, 10e9, N)
    line = dict(er=4.4, h=1.6e-3, w=3e-3, t=35e-6, tand=0.02, rho=1.7e-8, f=f)
    keys = ["z0_ohm", "eeff", "loss_db_per_m"]
    for threads in (1, 3, None):
        t = best(lambda: mline.analyze(threads=threads, keys=keys, **line))
        name = threads or f"{mline._core.default_threads()} (default)"
        print(f"mline.analyze {N} microstrip points, {name} thread(s): {t:.3f} s")
        yield name, t
    t_all = best(lambda: mline.analyze(threads=1, **line))
    print(f"mline.analyze {N} points, every key (26), 1 thread: {t_all:.3f} s")


def skrf_time():
    import skrf
    from skrf.media import MLine
    f = np.linspace(1e9, 10e9, N)

    def run():
        m = MLine(frequency=skrf.Frequency.from_f(f, unit="hz"), w=3e-3, h=1.6e-3, t=35e-6,
                  ep_r=4.4, tand=0.02, rho=1.7e-8, rough=0, model="hammerstadjensen",
                  disp="kirschningjansen")
        return m.Z0, m.gamma

    t = best(run)
    print(f"scikit-rf MLine, the same {N} points: {t:.3f} s")
    return t


FIELD = dict(line="coupled-microstrip", solver="field", er=4.4, h="0.2mm", w="0.15mm",
             s="0.2mm", t="35um", f="5GHz", mask_t="20um", mask_er=3.5)


def cli_args(kwargs):
    args = []
    for k, v in kwargs.items():
        args += ["--" + k.replace("_", "-"), str(v)]
    return args


def field_solve_against_cli():
    k = 6
    widths = [f"{0.15 + 0.001 * i:.3f}mm" for i in range(k)]
    t_py = {n: best(lambda: mline.analyze(threads=1, **dict(FIELD, w=widths[:n])), 5)
            for n in (1, k)}
    run = lambda a: subprocess.run([MLINE, "analyze", "--threads", "1", "--format", "json"] + a,
                                   capture_output=True, check=True)
    t_cli = {n: best(lambda: run(cli_args(dict(FIELD, w=",".join(widths[:n])))), 5)
             for n in (1, k)}
    py = (t_py[k] - t_py[1]) / (k - 1)
    cli = (t_cli[k] - t_cli[1]) / (k - 1)
    print(f"one field solve (masked pair, {k} widths less one): Python {py * 1e3:.2f} ms, "
          f"CLI {cli * 1e3:.2f} ms; ratio {py / cli:.3f}")
    # The same solves as mline.CrossSection objects, solved and read at f.
    line = {key: v for key, v in FIELD.items() if key not in ("solver", "f")}
    t_cs = best(lambda: [mline.CrossSection(threads=1, **dict(line, w=w)).solve(FIELD["f"])
                         for w in widths], 5) / k
    print(f"one CrossSection solve (the same cross-sections): {t_cs * 1e3:.2f} ms; ratio to "
          f"the CLI {t_cs / cli:.3f}")


def gil_release():
    solve = lambda: mline.analyze(threads=1, **dict(FIELD, w=["0.15mm", "0.151mm"]))
    t_one = best(solve)
    t_serial = best(lambda: (solve(), solve()))

    def both():
        ts = [threading.Thread(target=solve) for _ in range(2)]
        for x in ts:
            x.start()
        for x in ts:
            x.join()

    t_parallel = best(both)
    print(f"GIL: one call {t_one * 1e3:.1f} ms, two in turn {t_serial * 1e3:.1f} ms, two threads "
          f"at once {t_parallel * 1e3:.1f} ms ({t_parallel / t_one:.2f} x one call)")


if __name__ == "__main__":
    mine = dict(closed_form_against_skrf())
    try:
        theirs = skrf_time()
        for threads, t in mine.items():
            print(f"ratio scikit-rf / mline, {threads} thread(s): {theirs / t:.1f}")
    except ImportError:
        print("scikit-rf is not installed: no ratio")
    field_solve_against_cli()
    gil_release()
