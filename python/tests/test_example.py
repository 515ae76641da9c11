"""examples/python/diff_pair.py runs headless: the pair it designs is 100 ohm."""

import os
import pathlib
import subprocess
import sys

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "diff_pair.py"


def test_the_diff_pair_example_runs_headless(tmp_path):
    out = tmp_path / "pair.png"
    done = subprocess.run([sys.executable, str(EXAMPLE), str(out)], capture_output=True,
                          text=True, env=dict(os.environ, MPLBACKEND="Agg"), timeout=300)
    assert done.returncode == 0, done.stderr
    assert "Zdiff 100.00 ohm" in done.stdout
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        return
    assert out.stat().st_size > 1000
