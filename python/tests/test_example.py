"""examples/python/diff_pair.py runs headless: the pair it designs is 100 ohm, and its
tolerance run brackets it."""

import os
import pathlib
import re
import subprocess
import sys

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "diff_pair.py"


def test_the_diff_pair_example_runs_headless(tmp_path):
    out = tmp_path / "pair.png"
    done = subprocess.run([sys.executable, str(EXAMPLE), str(out)], capture_output=True,
                          text=True, env=dict(os.environ, MPLBACKEND="Agg"), timeout=300)
    assert done.returncode == 0, done.stderr
    assert "Zdiff 100.00 ohm" in done.stdout
    tolerances = re.search(r"Zdiff over the tolerances: ([\d.]+) ohm \(w\+ h- er\+\) to "
                           r"([\d.]+) ohm \(w- h\+ er-\).* yield ([\d.]+)", done.stdout)
    assert tolerances, done.stdout
    low, high, yielded = map(float, tolerances.groups())
    assert low < 100 < high and 0 <= yielded <= 1
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        return
    assert out.stat().st_size > 1000
