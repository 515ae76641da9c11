"""mline.tolerance: the line tool's tolerance box, Monte Carlo and limits, key by key equal
to its JSON, broadcast as analyze's arguments are."""

import json
import os
import subprocess
import warnings

import numpy as np
import pytest

import mline

MLINE = os.environ.get("MLINE", "mline")

PAIR = dict(line="coupled-microstrip", er=4.4, h="0.2mm", w="0.15mm", s="0.2mm", t="35um",
            tand=0.02, f="1GHz,5GHz")
RUNS = [
    ("analyze", dict(PAIR, tolerance={"w": "+-10%", "h": ("0.19mm", "0.21mm")},
                     monte_carlo=200, limit={"z_diff_ohm": (100, 120)})),
    ("synthesize", dict(line="microstrip", er=4.4, h="1.6mm", t="35um", f="1GHz", z0=50,
                        tolerance={"h": "+-0.1mm", "er": "+-5%", "t": "+5um/-3um"},
                        monte_carlo=100, seed=7, distribution="normal",
                        limit={"z0_ohm": (48, None)})),
    ("analyze", dict(line="microstrip", solver="field", er=4.4, h="0.2mm", w="0.35mm",
                     t="35um", f="5GHz", mask_t="20um", tolerance={"mask_t": "+-5um"})),
]


def cli_rows(command, kwargs):
    args = [MLINE, command, "--format", "json"]
    for name, value in kwargs.items():
        if name == "tolerance":
            items = [f"{k.replace('_', '-')}="
                     + (v if isinstance(v, str) else f"{v[0]}:{v[1]}") for k, v in value.items()]
            args += ["--tolerance", ",".join(items)]
        elif name == "limit":
            for k, (lo, hi) in value.items():
                args += ["--limit", f"{k}={'' if lo is None else lo}:{'' if hi is None else hi}"]
        else:
            args += ["--" + name.replace("_", "-"), str(value)]
    done = subprocess.run(args, capture_output=True, text=True)
    assert done.returncode in (0, 1), done.stderr
    return [json.loads(line) for line in done.stdout.splitlines()]


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("command,kwargs", RUNS, ids=["pair-mc-limit", "synthesis-normal",
                                                      "field-mask"])
def test_every_key_equals_the_cli_to_the_last_bit(command, kwargs):
    args = dict(kwargs)
    f = args.pop("f").split(",")
    r = mline.tolerance(synthesize=command == "synthesize", f=f, **args)
    rows = cli_rows(command, dict(kwargs))
    assert r.shape == (len(f),) and len(rows) == len(f)
    for k, row in enumerate(rows):
        assert [key for key in r.keys() if not _missing(r[key][k])] == \
            [key for key in row if key != "error"]
        for key, value in row.items():
            assert r[key][k] == value, key


def _missing(x):
    return x is None or (isinstance(x, float) and np.isnan(x))


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_broadcast_points_take_their_own_boxes_and_any_thread_count_agrees():
    kw = dict(er=4.4, h="1.6mm", t="35um", w=np.array([2e-3, 3e-3])[:, None],
              f=[1e9, 2e9, 5e9], tolerance={"w": "+-5%"}, monte_carlo=50)
    r = mline.tolerance(threads=1, **kw)
    assert r.shape == (2, 3) and r["z0_ohm_min_at"].shape == (2, 3)
    many = mline.tolerance(threads=4, **kw)
    for key in r.keys():
        np.testing.assert_array_equal(r[key], many[key])
    one = mline.tolerance(er=4.4, h="1.6mm", t="35um", w=3e-3, f=5e9, tolerance={"w": "+-5%"},
                          monte_carlo=50)
    for key in ("z0_ohm", "z0_ohm_min", "z0_ohm_max", "z0_ohm_mean", "z0_ohm_hi"):
        assert r[key][1, 2] == one[key], key
    assert r["z0_ohm_min_at"][1, 2] == one["z0_ohm_min_at"] == "w+"


def test_a_broken_limit_warns_and_its_yield_says_how_often():
    kw = dict(er=4.4, h="1.6mm", t="35um", w="3mm", f="1GHz", tolerance={"w": "+-10%"},
              limit={"z0_ohm": ":49"})
    with pytest.warns(mline.RangeWarning, match="the limit z0_ohm=:49 is broken"):
        assert mline.tolerance(**kw)["yield"] == 0  # over the box: some case breaks it
    with pytest.warns(mline.RangeWarning):
        assert 0 < mline.tolerance(monte_carlo=400, **kw)["yield"] < 1


@pytest.mark.parametrize("kwargs,error,words", [
    (dict(tolerance={"w": "10%"}), ValueError, "^tolerance w=10%: "),
    (dict(tolerance={"q": "+-10%"}), ValueError, "q"),
    (dict(tolerance={"w": 0.1}), TypeError, "^tolerance w"),
    (dict(monte_carlo=10), ValueError, "^monte_carlo: needs tolerance"),
    (dict(tolerance={"w": "+-1%"}, monte_carlo=1.5), TypeError, "^monte_carlo"),
    (dict(tolerance={"w": "+-1%"}, seed=3), ValueError, "^seed: needs monte_carlo"),
    (dict(tolerance={"w": "+-1%"}, monte_carlo=5, distribution="flat"), ValueError,
     "^distribution flat: choose uniform or normal"),
    (dict(limit={"z0": (45, 55)}), ValueError, "^limit: unknown key 'z0'.*did you mean z0_ohm"),
    (dict(limit={"z0_ohm": (55, 45)}), ValueError, "LO is above HI"),
    (dict(), ValueError, "give tolerance or limit"),
])
def test_bad_plans_raise_with_the_command_lines_words(kwargs, error, words):
    with pytest.raises(error, match=words):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            mline.tolerance(er=4.4, h="1.6mm", w="3mm", f="1GHz", **kwargs)
