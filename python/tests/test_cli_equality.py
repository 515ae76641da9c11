"""Every number of mline.analyze, synthesize and sparams equals the line tool's own, to the
last bit, on a table of runs over every line type and both solvers."""

import json
import os
import subprocess

import numpy as np
import pytest

import mline

MLINE = os.environ.get("MLINE", "mline")

# Each run: the command, its arguments as Python takes them (the CLI's options are the same
# names with --, '_' as '-', 'length' as --len).
RUNS = [
    ("analyze", dict(line="microstrip", er=4.4, h="1.6mm", w="3mm", t="35um", f="1GHz")),
    ("analyze", dict(line="microstrip", er=3.66, h="0.254mm", w="0.55mm", t="1oz", f="10GHz",
                     tand=0.004, rough="1um", metal="copper", length="5cm")),
    ("analyze", dict(line="coupled-microstrip", er=4.4, h="0.2mm", w="0.15mm", s="0.2mm",
                     t="35um", f="5GHz", tand=0.02)),
    ("analyze", dict(line="microstrip", er=4.4, h="1.6mm", w="3mm", t="35um", f="2.4GHz",
                     length="90deg", sigma="58MS/m", rough="0.5um", roughness="huray",
                     huray_radius="0.5um", huray_ratio=2.9)),
    ("analyze", dict(line="microstrip", substrate="fr4", w="3mm", h="1.6mm", t="1oz",
                     f="5GHz", dielectric="ds")),
    ("analyze", dict(line="stripline", er=4.4, h="1mm", w="0.3mm", t="17um", f="2GHz")),
    ("analyze", dict(line="coupled-stripline", er=4.4, h="1mm", w="0.2mm", s="0.25mm",
                     t="17um", f="2GHz")),
    ("analyze", dict(line="cpw", er=9.8, h="0.635mm", w="0.3mm", g="0.15mm", t="5um",
                     f="20GHz")),
    ("analyze", dict(line="gcpw", er=3.5, h="0.5mm", w="1mm", g="0.2mm", t="35um",
                     f="5GHz")),
    ("analyze", dict(line="broadside-stripline", er=4.4, h="1mm", w="0.3mm",
                     layer_gap="0.2mm", t=0, f="1GHz")),
    ("analyze", dict(line="broadside-stripline", solver="field", er=4.4, h="1mm", w="0.3mm",
                     layer_gap="0.2mm", t="17um", f="1GHz")),
    ("analyze", dict(line="microstrip", model="classic", er=4.4, h="1.6mm", w="3mm",
                     f="1GHz")),
    ("analyze", dict(line="microstrip", solver="field", er=4.4, h="1.6mm", w="3mm",
                     t="35um", f="1GHz", mask_t="20um", mask_er=3.5)),
    ("analyze", dict(line="coupled-microstrip", solver="field", er=4.4, h="0.2mm",
                     w="0.15mm", s="0.2mm", t="35um", f="5GHz")),
    ("analyze", dict(line="stripline", solver="field", er=4.4, h="1mm", w="0.3mm",
                     t="17um", f="2GHz")),
    ("analyze", dict(line="cpw", solver="field", er=9.8, h="0.635mm", w="0.3mm",
                     g="0.15mm", t="5um", f="20GHz")),
    ("synthesize", dict(line="microstrip", er=4.4, h="1.6mm", t="35um", f="1GHz", z0=50)),
    ("synthesize", dict(line="microstrip", er=4.4, w="0.3mm", t="35um", f="1GHz", z0=50,
                        solve="h")),
    ("synthesize", dict(line="coupled-microstrip", er=4.4, h="0.2mm", t="35um", f="5GHz",
                        s="0.2mm", zdiff=100)),
    # The goal-seek's targets: a pair's common-mode impedance with its differential one, a
    # permittivity for a delay, an effective permittivity by the height.
    ("synthesize", dict(line="coupled-microstrip", er=4.4, h="0.2mm", t="35um", f="5GHz",
                        zdiff=100, zcommon=30, solve="w,s")),
    ("synthesize", dict(line="microstrip", w="3mm", h="1.6mm", t="35um", f="1GHz",
                        delay="6ns/m", solve="er")),
    ("synthesize", dict(line="microstrip", er=4.4, w="3mm", t="35um", f="1GHz", eeff=3.4,
                        solve="h")),
    ("synthesize", dict(line="coupled-microstrip", solver="field", er=4.4, h="0.2mm",
                        t="35um", f="5GHz", s="0.2mm", zdiff=100, mask_t="20um",
                        mask_er=3.5)),
]


def cli_args(command, kwargs):
    args = [MLINE, command]
    for name, value in kwargs.items():
        option = "--len" if name == "length" else "--" + name.replace("_", "-")
        args += [option, str(value)]
    return args


def cli_json(command, kwargs):
    done = subprocess.run(cli_args(command, kwargs) + ["--format", "json"],
                          capture_output=True, text=True, check=True)
    return [json.loads(line) for line in done.stdout.splitlines()]


def run_id(run):
    command, kwargs = run
    return f"{command}-{kwargs['line']}-{kwargs.get('solver', kwargs.get('model', 'closed'))}"


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("run", RUNS, ids=[run_id(r) for r in RUNS])
def test_every_key_equals_the_cli_to_the_last_bit(run):
    command, kwargs = run
    [want] = cli_json(command, kwargs)
    got = getattr(mline, command)(**kwargs)
    assert set(want) - {"error"} <= set(got.keys())
    for key, value in want.items():
        assert got[key].item() == value, key  # json reads the shortest text back exactly
    for key in set(got.keys()) - set(want):  # a key the CLI leaves out has no value
        assert np.isnan(got[key].item()), key


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_a_broadcast_sweep_equals_the_cli_sweep_row_by_row():
    w = np.array([1e-3, 2e-3, 3e-3])[:, None]
    f = np.array([1e9, 5e9, 10e9, 20e9])[None, :]
    got = mline.analyze(er=4.4, h="1.6mm", w=w, t="35um", f=f, threads=3)
    rows = cli_json("analyze", dict(er=4.4, h="1.6mm", w="1mm,2mm,3mm", t="35um",
                                    f="1GHz,5GHz,10GHz,20GHz"))
    assert got.shape == (3, 4)
    for k, row in enumerate(rows):
        for key, value in row.items():
            assert got[key][k // 4, k % 4] == value, key


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("touchstone", ["ri", "ma", "db"])
@pytest.mark.parametrize("line,extra", [
    ("microstrip", dict(w="3mm")),
    ("coupled-microstrip", dict(w="0.15mm", s="0.2mm")),
])
def test_touchstone_bytes_equal_the_cli(tmp_path, line, extra, touchstone):
    kwargs = dict(line=line, er=4.4, h="1.6mm", t="35um", tand=0.02, length="10cm",
                  f="1GHz:10GHz:10", touchstone=touchstone, **extra)
    out = tmp_path / "cli.s2p"
    subprocess.run(cli_args("sparams", kwargs) + ["-o", str(out)], check=True,
                   capture_output=True)
    mine = tmp_path / "py.s2p"
    mline.sparams(**kwargs).write_touchstone(mine)
    assert mine.read_bytes() == out.read_bytes()


@pytest.mark.parametrize("name", ["stripline_plane_cutout.toml", "diff_pair_guard_traces.toml"])
def test_stackup_equals_the_cli_from_a_path_and_from_its_text(name):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", name)
    done = subprocess.run([MLINE, "analyze", "--stackup", path, "--f", "1GHz,10GHz", "--format",
                           "json"], capture_output=True, text=True, check=True)
    rows = [json.loads(line) for line in done.stdout.splitlines()]
    for got in (mline.stackup(path, f=["1GHz", "10GHz"]),
                mline.stackup(open(path).read(), f=[1e9, 10e9])):
        assert got.shape == (2,)
        for k, row in enumerate(rows):
            for key, value in row.items():
                assert got[key][k] == value, key


def test_stackup_parameters_set_equal_the_clis_set():
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                        "diff_pair_parameters.toml")
    try:
        mline.stackup(path)
    except ValueError as e:
        if "muparser" in str(e):
            pytest.skip("this build has no muparser")
        raise
    done = subprocess.run([MLINE, "analyze", "--stackup", path, "--set", "w=0.1mm,0.12mm",
                           "--set", "er_core=4", "--f", "1GHz", "--format", "json"],
                          capture_output=True, text=True, check=True)
    rows = [json.loads(line) for line in done.stdout.splitlines()]
    got = mline.stackup(path, f=1e9, set={"w": [1e-4, "0.12mm"], "er_core": 4})
    assert got.shape == (2,)
    for k, row in enumerate(rows):
        for key, value in row.items():
            assert got[key][k] == value, key


def test_a_bad_stackup_raises_valueerror_with_the_files_words():
    bad = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "mline", "stackups",
                       "overlap.toml")
    with pytest.raises(ValueError, match="overlaps"):
        mline.stackup(bad)
