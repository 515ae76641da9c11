"""A 100-ohm differential pair under solder mask, designed with the field solver, its
Sdd21 over 1-20 GHz for 10 cm, plotted with matplotlib, and its Zdiff over the board's
tolerances (the etched width, the dielectric's height and permittivity): the corners of the
tolerance box, a Monte Carlo draw and the yield within 100 ohm +-10 %.

    python3 examples/python/diff_pair.py [OUT.png]

Without an argument it writes diff_pair.png in the current folder; without matplotlib it
prints the numbers only."""

import sys
import warnings

import numpy as np

import mline

warnings.simplefilter("ignore", mline.RangeWarning)

# FR-4 under a 20 um mask: the gap is fixed, the width solved for Zdiff = 100 ohm.
pair = dict(line="coupled-microstrip", solver="field", er=4.2, tand=0.02, h="0.2mm",
            s="0.2mm", t="35um", metal="copper", mask_t="20um", mask_er=3.5, mask_tand=0.025)
w = float(mline.synthesize(zdiff=100, f="5GHz", **pair)["w_m"])
check = mline.analyze(w=w, f="5GHz", **pair)
print(f"w = {w * 1e3:.4f} mm: Zdiff {float(check['z_diff_ohm']):.2f} ohm, "
      f"Zodd {float(check['z_odd_ohm']):.2f} ohm, Zeven {float(check['z_even_ohm']):.2f} ohm")

sp = mline.sparams(w=w, length="10cm", f="1GHz:20GHz:39", mixed_mode=True, **pair)
sdd21_db = 20 * np.log10(np.abs(sp.s[:, 1, 0]))  # ports D1, D2, C1, C2
for f, db in zip(sp.f[::9], sdd21_db[::9]):
    print(f"  {f / 1e9:5.1f} GHz  Sdd21 {db:7.3f} dB")

# The tolerance run: the box's corners, 100 normal samples (the ranges at 3 sigma) and the
# yield against the limit.
tol = mline.tolerance(w=w, f="5GHz", tolerance={"w": "+-0.02mm", "h": "+-10%", "er": "+-5%"},
                      monte_carlo=100, distribution="normal", limit={"z_diff_ohm": (90, 110)},
                      **pair)
print(f"Zdiff over the tolerances: {float(tol['z_diff_ohm_min']):.2f} ohm "
      f"({tol['z_diff_ohm_min_at']}) to {float(tol['z_diff_ohm_max']):.2f} ohm "
      f"({tol['z_diff_ohm_max_at']}); Monte Carlo mean {float(tol['z_diff_ohm_mean']):.2f}, "
      f"sigma {float(tol['z_diff_ohm_sigma']):.2f} ohm; yield {float(tol['yield']):.2f}")

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit(0)
out = sys.argv[1] if len(sys.argv) > 1 else "diff_pair.png"
fig, ax = plt.subplots(figsize=(6, 3.5))
ax.plot(sp.f / 1e9, sdd21_db)
ax.set_xlabel("frequency (GHz)")
ax.set_ylabel("Sdd21 (dB)")
ax.set_title(f"100-ohm pair under mask, 10 cm (w = {w * 1e3:.3f} mm)")
ax.grid(True)
fig.tight_layout()
fig.savefig(out, dpi=100)
print(f"wrote {out}")
