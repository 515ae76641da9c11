"""mline.CrossSection: from a line type's arguments it is analyze's field solve, piece by
piece the stackup file's twin, and its picture the command line's --picture."""

import os
import subprocess

import numpy as np
import pytest

import mline

MLINE = os.environ.get("MLINE", "mline")
EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
F = ["1GHz", "10GHz"]


def cli_args(kwargs):
    args = []
    for name, value in kwargs.items():
        args += ["--len" if name == "length" else "--" + name.replace("_", "-"), str(value)]
    return args


# Lines with losses (rho, tand) so that R and G are not zero; a mask, an etch, a cover.
LINES = [
    dict(line="microstrip", er=4.4, h="1.6mm", w="3mm", t="35um", tand=0.02, metal="copper",
         mask_t="20um", mask_er=3.5),
    dict(line="coupled-microstrip", er=4.4, h="0.2mm", w="0.15mm", s="0.2mm", t="35um",
         tand=0.02, rho=1.7e-8, etch_angle="60deg"),
    dict(line="stripline", er=3.66, h="1mm", w="0.3mm", t="17um", tand=0.004, metal="copper"),
    dict(line="cpw", er=9.8, h="0.635mm", w="0.3mm", g="0.15mm", t="5um", cover_h="0.1mm"),
]

# The analyze keys of each matrix entry, single line and pair.
SINGLE = {"c_f_per_m": ("c", 0, 0), "l_h_per_m": ("l", 0, 0), "r_ohm_per_m": ("r", 0, 0),
          "g_s_per_m": ("g", 0, 0)}
PAIR = {f"{m}{i + 1}{j + 1}_{unit}": (m, i, j) for m, unit in
        [("c", "f_per_m"), ("l", "h_per_m"), ("r", "ohm_per_m"), ("g", "s_per_m")]
        for i, j in [(0, 0), (0, 1), (1, 1)]}


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
@pytest.mark.parametrize("args", LINES, ids=[a["line"] for a in LINES])
def test_a_line_types_cross_section_gives_analyzes_field_values_to_the_last_bit(args):
    sol = mline.CrossSection(**args).solve(F)
    r = mline.analyze(solver="field", f=F, **args)
    pair = "z_even_ohm" in r
    for key, (m, i, j) in (PAIR if pair else SINGLE).items():
        np.testing.assert_array_equal(getattr(sol, m)[:, i, j], r[key], err_msg=key)
    modes = [("z0_ohm", "z_even_ohm", "z_odd_ohm"), ("eeff", "eeff_even", "eeff_odd"),
             ("z0_static_ohm", "z_even_static_ohm", "z_odd_static_ohm")]
    for mine, *keys in modes:
        for k, key in enumerate(keys[:2] if pair else [mine]):
            np.testing.assert_array_equal(sol.line[mine][:, k], r[key], err_msg=key)
    assert sol.error_estimate == r["field_error_estimate"][0]
    assert sol.loss_error_estimate == r["field_loss_error_estimate"][0]
    assert sol.c.shape == ((2, 2, 2) if pair else (2, 1, 1))


def guard_pair_by_pieces():
    """examples/diff_pair_guard_traces.toml, piece by piece, numbers in SI and with units."""
    cs = mline.CrossSection()
    cs.layer("0.1mm", 4.2, 0.02, name="prepreg")
    cs.bottom_plane("35um", metal="copper")
    cs.mask(20e-6, 3.5, 0.025, thickness_over_conductor="12um")
    for name, role, x in [("guard_left", "ground", "-0.55mm"), ("p", "signal", "-0.2mm"),
                          ("n", "signal", "0.08mm"), ("guard_right", "ground", "0.4mm")]:
        width = "0.15mm" if role == "ground" else 0.12e-3
        cs.conductor(name, x, width, "0.1mm", "35um", role=role, etch_angle="70deg",
                     metal="copper")
    return cs


def cutout_stripline_by_pieces():
    return (mline.CrossSection()
            .layer("0.2mm", 3.66, 0.004, name="core")
            .layer("0.22mm", 3.66, 0.004, name="prepreg")
            .bottom_plane("18um", metal="copper", cutouts=[("-0.3mm", "0.3mm")])
            .top_plane("18um", metal="copper")
            .conductor("strip", "-0.1mm", "0.2mm", "0.2mm", "18um", metal="copper"))


def assert_same_solution(a, b):
    for name in ("c", "l", "r", "g", "z_diff", "z_common"):
        np.testing.assert_array_equal(getattr(a, name), getattr(b, name), err_msg=name)
    for name in ("eeff", "z", "voltages", "zc", "loss_conductor_db_per_m",
                 "loss_dielectric_db_per_m"):
        np.testing.assert_array_equal(getattr(a.modes, name), getattr(b.modes, name), name)
    assert (a.names, a.error_estimate, a.unknowns) == (b.names, b.error_estimate, b.unknowns)


@pytest.mark.parametrize("file,pieces", [
    ("diff_pair_guard_traces.toml", guard_pair_by_pieces),
    ("stripline_plane_cutout.toml", cutout_stripline_by_pieces),
])
def test_piece_by_piece_equals_the_stackup_file_and_the_stackup_keys(file, pieces):
    path = os.path.join(EXAMPLES, file)
    built = pieces()
    from_file = mline.CrossSection(path).solve(F)
    assert_same_solution(built.solve(F), from_file)
    # The text it writes is a stackup file of the same cross-section.
    assert_same_solution(mline.CrossSection(built.toml()).solve(F), from_file)
    # Its values are those of analyze --stackup, key by key.
    keys = mline.stackup(path, f=F)
    names = from_file.names
    for i, a in enumerate(names):
        for j in range(i, len(names)):
            pair = f"{a}_{names[j]}"
            np.testing.assert_array_equal(from_file.c[:, i, j], keys[f"c_{pair}_f_per_m"])
            np.testing.assert_array_equal(from_file.r[:, i, j], keys[f"r_{pair}_ohm_per_m"])
            np.testing.assert_array_equal(from_file.modes.zc[:, i, j], keys[f"zc_{pair}_ohm"])
    for k in range(len(names)):
        mode = f"mode{k + 1}"
        np.testing.assert_array_equal(from_file.modes.eeff[:, k], keys[f"eeff_{mode}"])
        np.testing.assert_array_equal(from_file.modes.z[:, k], keys[f"z_{mode}_ohm"])
        np.testing.assert_array_equal(from_file.modes.loss_conductor_db_per_m[:, k],
                                      keys[f"loss_conductor_{mode}_db_per_m"])
        np.testing.assert_array_equal(from_file.modes.loss_dielectric_db_per_m[:, k],
                                      keys[f"loss_dielectric_{mode}_db_per_m"])
        for c, name in enumerate(names):
            np.testing.assert_array_equal(from_file.modes.voltages[:, c, k],
                                          keys[f"v_{mode}_{name}"])
    if len(names) == 2:
        np.testing.assert_array_equal(from_file.z_diff, keys["z_diff_ohm"])
    assert from_file.error_estimate == keys["error_estimate"][0]


@pytest.mark.filterwarnings("ignore::mline.RangeWarning")
def test_the_picture_is_the_command_lines_bytes(tmp_path):
    line = LINES[1]
    out = tmp_path / "line.svg"
    subprocess.run([MLINE, "analyze", "--solver", "field", "--f", "1GHz", "--picture", str(out)]
                   + cli_args(line), check=True, capture_output=True)
    cs = mline.CrossSection(**line)
    assert cs.picture().encode() == out.read_bytes()
    assert cs._repr_svg_() == cs.picture()
    path = os.path.join(EXAMPLES, "diff_pair_guard_traces.toml")
    out = tmp_path / "stackup.svg"
    subprocess.run([MLINE, "analyze", "--stackup", path, "--picture", str(out)], check=True,
                   capture_output=True)
    assert guard_pair_by_pieces().picture().encode() == out.read_bytes()


def test_a_scalar_frequency_drops_its_axis_and_an_array_keeps_its_shape():
    cs = cutout_stripline_by_pieces()
    assert cs.solve("1GHz").c.shape == (1, 1)
    sol = cs.solve(np.full((2, 3), 1e9))
    assert sol.c.shape == (2, 3, 1, 1) and sol.modes.eeff.shape == (2, 3, 1)
    assert sol.z_diff is None and sol.line is None


@pytest.mark.parametrize("make,error,words", [
    (lambda: mline.CrossSection().layer("0.2", 4.4), ValueError,
     r'^layer 1 thickness "0.2" has no unit'),
    (lambda: mline.CrossSection().layer("0.2mm", 0.5), ValueError,
     "^layer 1 er 0.5: the relative permittivity must lie between 1 and 10000"),
    (lambda: mline.CrossSection().conductor("a b", 0, 1e-4, 0), ValueError,
     "^conductor 1: a name may hold only letters"),
    (lambda: mline.CrossSection().conductor("a", 0, 1e-4, 0).conductor("a", 1e-3, 1e-4, 0),
     ValueError, "^conductor 2: the name 'a' is taken"),
    (lambda: mline.CrossSection().bottom_plane(rho=1e-8, metal="copper"), ValueError,
     "^bottom_plane: give rho or metal, not both"),
    (lambda: mline.CrossSection().layer(True, 4.4), TypeError, "^thickness: expected a number"),
    (lambda: mline.CrossSection().layer("0.2mm", 4.4).solve(), ValueError,
     "^CrossSection: .*conductor"),
    (lambda: mline.CrossSection(er=4.4, h="1mm", w="2mm").layer("1mm", 4.4), ValueError,
     "takes no pieces"),
    (lambda: mline.CrossSection(er=4.4, h="1mm", w=[1e-3, 2e-3]), ValueError,
     "^w: a CrossSection takes one value"),
    (lambda: mline.CrossSection(er=4.4, h="1mm", w="2mm", solver="closed"), ValueError,
     "field solver"),
    (lambda: mline.CrossSection(er=4.4, h="1mm", w="-2mm").solve(), ValueError, "^w -2mm"),
    (lambda: mline.CrossSection(er=4.4, h="1mm", w="2mm", z0=50), TypeError, "z0"),
])
def test_bad_pieces_and_arguments_raise_with_the_readers_words(make, error, words):
    with pytest.raises(error, match=words):
        make()


def test_a_refused_piece_leaves_the_cross_section_as_it_was():
    cs = mline.CrossSection().layer("1mm", 4.4)
    with pytest.raises(ValueError):
        cs.mask("-1mm")
    assert cs.toml() == mline.CrossSection().layer("1mm", 4.4).toml()
    # A second mask replaces the first.
    assert "30um" in cs.mask("20um").mask("30um").toml() and "20um" not in cs.toml()


def test_a_stackups_parameters_set_give_the_cross_section_that_stackup_solves():
    path = os.path.join(EXAMPLES, "diff_pair_parameters.toml")
    sol = mline.CrossSection(path, set={"w": "0.1mm", "er_core": 4.1}).solve(F)
    keys = mline.stackup(path, f=F, set={"w": "0.1mm", "er_core": 4.1})
    np.testing.assert_array_equal(sol.z_diff, keys["z_diff_ohm"])
    np.testing.assert_array_equal(sol.c[:, 0, 1], keys["c_p_n_f_per_m"])
    assert sol.z_diff[0] != mline.CrossSection(path).solve(F).z_diff[0]
    with pytest.raises(ValueError, match="^set w: a CrossSection takes one value"):
        mline.CrossSection(path, set={"w": [1e-4, 2e-4]}).solve()
    with pytest.raises(TypeError, match="^set: "):
        mline.CrossSection(set={"w": 1e-4})
