"""Broadcasting, failed points, warnings and the errors of bad input."""

import warnings

import numpy as np
import pytest

import mline

MICROSTRIP = dict(er=4.4, h="1.6mm", t="35um")


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("w,f,shape", [
    (np.linspace(1e-3, 3e-3, 50)[:, None], np.linspace(1e9, 20e9, 200)[None, :], (50, 200)),
    ([1e-3, 2e-3], "1GHz", (2,)),
    (["1mm", "2mm", "3mm"], [1e9, 2e9, 3e9], (3,)),  # along one axis together
    ("3mm", "1GHz:2GHz:5", (5,)),  # a sweep text is a 1-D array
    (2e-3, 1e9, ()),
    (np.full((2, 3, 4), 2e-3), np.array([1e9, 2e9, 3e9, 4e9]), (2, 3, 4)),
])
def test_results_take_the_broadcast_shape_and_each_point_its_own_values(w, f, shape):
    r = mline.analyze(w=w, f=f, **MICROSTRIP)
    assert r.shape == shape and r.errors.shape == shape
    wb, fb = np.broadcast_arrays(r["w_m"], r["f_hz"])
    assert r["z0_ohm"].shape == shape
    # Each point's values are those of a run of that point alone.
    for index in [(0,) * len(shape), tuple(n - 1 for n in shape)]:
        one = mline.analyze(w=float(wb[index]), f=float(fb[index]), **MICROSTRIP)
        assert r["z0_ohm"][index] == one["z0_ohm"]
        assert r["eeff"][index] == one["eeff"]


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_points_with_repeated_and_unordered_values_and_any_thread_count_agree():
    rng = np.random.default_rng(5)
    w = rng.choice([0.5e-3, 1e-3, 3e-3], size=300)
    s = rng.uniform(0.1e-3, 0.5e-3, size=300)  # w and s vary together: a run per point
    kw = dict(line="coupled-microstrip", er=4.4, h="0.2mm", t="35um", f="5GHz", w=w, s=s)
    one, many = mline.analyze(threads=1, **kw), mline.analyze(threads=4, **kw)
    for key in one.keys():
        np.testing.assert_array_equal(one[key], many[key])
    # A run per point, on one thread and on several, gives the same rows and warnings.
    runs = [mline._core.run_rows("analyze", {k: (mline._numbers(k, v)[0] * np.ones(300), "x")
                                             for k, v in kw.items() if k != "line"},
                                 {"line": kw["line"]}, 300, threads, None, True)
            for threads in (1, 4)]
    assert runs[0][0] == one.keys()
    np.testing.assert_array_equal(runs[0][1], runs[1][1])
    np.testing.assert_array_equal(runs[0][1][one.keys().index("z_odd_ohm")], one["z_odd_ohm"])
    assert runs[0][2] == runs[1][2] and runs[0][3] == runs[1][3]
    k = 17
    single = mline.analyze(**dict(kw, w=w[k], s=s[k]))
    assert one["z_odd_ohm"][k] == single["z_odd_ohm"]


def test_a_failed_point_holds_nan_and_its_message():
    r = mline.analyze(line="broadside-stripline", er=4.4, h="1mm", w="0.3mm",
                      layer_gap="0.2mm", t=[0, 17e-6, 17e-6], f="1GHz")
    assert r.errors[1] is not None and r.errors[0] is None
    assert r.errors[2] == r.errors[1] and np.isnan(r["z_odd_ohm"][2])  # the same point
    assert "(t 0)" in r.errors[1] and "--" not in r.errors[1]
    assert np.isnan(r["z_odd_ohm"][1]) and np.isfinite(r["z_odd_ohm"][0])
    assert r["w_m"][1] == 0.3e-3  # the inputs stay


@pytest.mark.parametrize("kwargs,error,words", [
    (dict(w="-3mm"), ValueError, "w -3mm: the strip width must be greater than zero"),
    (dict(w=[1e-3, -1e-3]), ValueError, "w "),
    (dict(w="3 parsecs"), ValueError, "w 3 parsecs"),
    (dict(w="3mm", mask_t="20um"), ValueError, "mask_t: needs solver field"),
    (dict(w="3mm", line="microstip"), ValueError, "line microstip: unknown line type"),
    (dict(w="3mm", dispersion="nonsense"), ValueError, "dispersion"),
    (dict(w=float("nan")), ValueError, "w: not a finite number"),
    (dict(w=np.ones((2,)) * 1e-3, f=np.ones((3,)) * 1e9), ValueError, "broadcast"),
    (dict(w="3mm", z0=50), TypeError, "analyze() got an unexpected keyword argument 'z0'"),
    (dict(w=True), TypeError, "w: expected"),
    (dict(w={"a": 1}), TypeError, "w"),
    (dict(w="3mm", solver=1), TypeError, "solver: expected a string"),
    (dict(w="3mm", width=1), TypeError, "width"),
])
def test_bad_input_raises_with_the_cli_message_in_python_words(kwargs, error, words):
    with pytest.raises(error) as e:
        mline.analyze(**dict(dict(MICROSTRIP, f="1GHz"), **kwargs))
    assert words in str(e.value)
    assert "--" not in str(e.value)


def test_range_notes_are_range_warnings():
    with pytest.warns(mline.RangeWarning, match="Kirschning-Jansen"):
        mline.analyze(w="1mm", f="40GHz", **MICROSTRIP)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        mline.analyze(w="3mm", f="1GHz", **MICROSTRIP)


def test_write_failure_raises_oserror(tmp_path):
    s = mline.sparams(w="3mm", length="10cm", f="1GHz:2GHz:3", **MICROSTRIP)
    with pytest.raises(OSError):
        s.write_touchstone(tmp_path / "missing" / "x.s2p")


def test_the_result_maps_keys_and_converts():
    r = mline.analyze(w=[1e-3, 3e-3], f="1GHz", **MICROSTRIP)
    assert "z0_ohm" in r.keys() and r.z0_ohm is r["z0_ohm"]
    d = r.to_dict()
    assert set(d) == set(r.keys()) | {"errors"}
    pd = pytest.importorskip("pandas")
    frame = r.to_pandas()
    assert isinstance(frame, pd.DataFrame) and len(frame) == 2
    assert list(frame["z0_ohm"]) == list(r["z0_ohm"])


def test_version_and_documentation():
    import subprocess, os
    out = subprocess.run([os.environ.get("MLINE", "mline"), "--version"], capture_output=True,
                         text=True).stdout
    assert mline.__version__ in out
    for f in (mline.analyze, mline.synthesize, mline.sparams):
        assert "mask_t:" in f.__doc__ and "[m]" in f.__doc__ and "[Hz]" in f.__doc__


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_keys_keeps_only_the_keys_asked_for_with_the_same_values():
    kw = dict(w=np.linspace(1e-3, 3e-3, 7)[:, None], f="1GHz:40GHz:5", **MICROSTRIP)
    every = mline.analyze(**kw)
    some = mline.analyze(keys=["eeff", "z0_ohm"], **kw)
    assert some.keys() == ["eeff", "z0_ohm"]
    np.testing.assert_array_equal(some["z0_ohm"], every["z0_ohm"])
    with pytest.raises(ValueError, match="keys: z_odd_ohm is not a key"):
        mline.analyze(keys=["z_odd_ohm"], **kw)
