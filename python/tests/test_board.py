"""mline.board: the line tool's board command from Python, record by record equal to its
JSON, with the stackup and each signal layer's line."""

import json
import os
import subprocess
import warnings

import numpy as np
import pytest

import mline

MLINE = os.environ.get("MLINE", "mline")
BOARDS = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "board")


def cli_records(path, args):
    done = subprocess.run([MLINE, "board", path, "--format", "json"] + args,
                          capture_output=True, text=True)
    assert done.returncode in (0, 1), done.stderr
    return [json.loads(line) for line in done.stdout.splitlines()]


@pytest.mark.parametrize("file,kwargs,args", [
    ("four_layer.toml", dict(solver="closed"), ["--solver", "closed"]),
    ("four_layer.toml", dict(z0=[45, 50], zdiff=90, f="1GHz", accuracy=1e-3),
     ["--z0", "45,50", "--zdiff", "90", "--f", "1GHz", "--accuracy", "1e-3"]),
    ("six_layer.kicad_pcb", dict(solver="closed", planes=["In1.Cu", "In4.Cu"], s="0.15mm"),
     ["--solver", "closed", "--planes", "In1.Cu,In4.Cu", "--s", "0.15mm"]),
])
def test_every_record_equals_the_cli_to_the_last_bit(file, kwargs, args):
    path = os.path.join(BOARDS, file)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        b = mline.board(path, **kwargs)
    records = cli_records(path, args)
    assert b.shape == (len(records),)
    for k, record in enumerate(records):
        assert (b.errors[k] is None) == ("error" not in record)
        for key, value in record.items():
            if key != "error":
                assert b[key][k] == value, (k, key)
        absent = [key for key in b.keys() if key not in record]
        assert all(b[key][k] is None or np.isnan(b[key][k]) for key in absent)
    names = [layer["name"] for layer in b.layers]
    assert [line["layer"] for line in b.lines] == list(dict.fromkeys(b["layer"]))
    assert all(line["layer"] in names for line in b.lines)


def test_the_stackup_and_the_lines_hold_the_files_layers():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        b = mline.board(os.path.join(BOARDS, "four_layer.toml"), solver="closed")
    copper = [layer["name"] for layer in b.layers if layer["kind"] == "copper"]
    assert copper == ["F.Cu", "In1.Cu", "In2.Cu", "B.Cu"]
    outer = {line["layer"]: line for line in b.lines if line["outer"]}
    assert set(outer) == {"F.Cu", "B.Cu"} and outer["F.Cu"]["mask"] is not None
    assert outer["F.Cu"]["plane_below"] == "In1.Cu" and outer["F.Cu"]["plane_above"] is None


@pytest.mark.parametrize("kwargs,error,words", [
    (dict(path="missing.toml"), ValueError, "missing.toml"),
    (dict(planes=["X.Cu"]), ValueError, "X.Cu"),
    (dict(f=[1e9, 2e9]), ValueError, "^f: board takes one frequency"),
    (dict(z0=-50), ValueError, "^z0 -50: "),
    (dict(solver="closed", accuracy=1e-3), ValueError, "^accuracy: needs solver field"),
    (dict(solver="fast"), ValueError, "^solver fast"),
])
def test_bad_requests_raise_with_the_command_lines_words(kwargs, error, words):
    path = os.path.join(BOARDS, kwargs.pop("path", "four_layer.toml"))
    with pytest.raises(error, match=words):
        mline.board(path, **kwargs)
