"""sparams as arrays and as a scikit-rf Network, against the line tool's Touchstone file."""

import os
import subprocess

import numpy as np
import pytest

import mline

MLINE = os.environ.get("MLINE", "mline")
PAIR = dict(line="coupled-microstrip", er=4.4, h="0.2mm", w="0.15mm", s="0.2mm", t="35um",
            tand=0.02, length="10cm", f="1GHz:20GHz:20")


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("kwargs,ports", [
    (dict(line="microstrip", er=4.4, h="1.6mm", w="3mm", t="35um", length="10cm",
          f="1GHz:10GHz:10"), 2),
    (PAIR, 4),
])
def test_the_network_equals_the_cli_touchstone_file_as_skrf_reads_it(tmp_path, kwargs, ports):
    skrf = pytest.importorskip("skrf")
    path = tmp_path / f"cli.s{ports}p"
    args = [MLINE, "sparams"]
    for name, value in kwargs.items():
        args += ["--len" if name == "length" else "--" + name.replace("_", "-"), str(value)]
    subprocess.run(args + ["-o", str(path)], check=True, capture_output=True)
    want = skrf.Network(str(path))
    got = mline.sparams(**kwargs)
    assert got.s.shape == (len(want.f), ports, ports)
    np.testing.assert_array_equal(got.f, want.f)
    np.testing.assert_array_equal(got.s, want.s)
    net = got.to_network()
    np.testing.assert_array_equal(net.s, want.s)
    np.testing.assert_array_equal(net.z0, want.z0)
    # Reciprocal and passive.
    np.testing.assert_allclose(got.s, got.s.transpose(0, 2, 1), atol=1e-12)
    assert np.all(np.linalg.svd(got.s, compute_uv=False) <= 1 + 1e-12)


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_mixed_mode_network_has_the_differential_and_common_references():
    pytest.importorskip("skrf")
    single = mline.sparams(**PAIR)
    mixed = mline.sparams(mixed_mode=True, **PAIR)
    np.testing.assert_array_equal(mixed.z0, [100, 100, 25, 25])
    assert mixed.touchstone.startswith(b"!") and b"[Version] 2.0" in mixed.touchstone
    # Sdd21 from the single-ended network (ports 1, 2 at the near end on strips 1, 2; 3, 4
    # at the far end): (S31 - S32 - S41 + S42) / 2.
    s = single.s
    sdd21 = (s[:, 2, 0] - s[:, 2, 1] - s[:, 3, 0] + s[:, 3, 1]) / 2
    np.testing.assert_allclose(mixed.s[:, 1, 0], sdd21, rtol=1e-12, atol=1e-14)
    assert mixed.to_network().nports == 4


def test_sparams_sweeps_only_f():
    with pytest.raises(ValueError, match="sparams sweeps only f: w"):
        mline.sparams(line="microstrip", er=4.4, h="1.6mm", w=[1e-3, 2e-3], t="35um",
                      length="10cm", f="1GHz")
