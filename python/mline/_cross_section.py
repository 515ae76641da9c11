"""mline.CrossSection: the 2D field solver on a cross-section built from a stackup TOML, from
a line type's arguments, or piece by piece."""

from __future__ import annotations

import os
import re

import numpy as _np

from . import _core

# The name a piece-built cross-section's messages give it.
_PIECES = "CrossSection"


def _toml_string(text: str) -> str:
    out = ['"']
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append(f"\\u{ord(ch):04x}")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def _toml_value(name: str, value) -> str:
    """A piece's value as the stackup file writes it: a string with its unit ('0.2mm') as a
    string, a number (in SI units) as a number, a list of [from, to] pairs as an array."""
    if isinstance(value, str):
        return _toml_string(value)
    if isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"{name}: expected a number or a string with a unit, not bool")
    if isinstance(value, (int, float, _np.integer, _np.floating)):
        return repr(float(value))
    if isinstance(value, (list, tuple, _np.ndarray)):
        return "[" + ", ".join(_toml_value(name, v) for v in value) + "]"
    raise TypeError(f"{name}: expected a number or a string with a unit, "
                    f"not {type(value).__name__}")


def _table(header: str, fields: dict) -> str:
    lines = [header]
    for key, value in fields.items():
        if value is not None:
            lines.append(f"{key} = {_toml_value(key, value)}")
    return "\n".join(lines) + "\n"


def _words(text: str) -> str:
    """The file reader's message about a piece, said of the piece: 'layer 2 thickness ...'."""
    text = re.sub(rf"^{_PIECES}:\d+: ", "", text)
    text = re.sub(r"\[\[(\w+)\]\]", r"\1", text)
    return re.sub(r"\[(\w+)\]", r"\1", text)


def _text_and_name(path_or_toml_text):
    text = os.fspath(path_or_toml_text)
    if "\n" in text:
        return text, "stackup"
    with open(text, encoding="utf-8") as f:
        return f.read(), text


class CrossSection:
    """A cross-section for the 2D field solver, made in one of three ways:

    - ``CrossSection('board.toml')`` or ``CrossSection(toml_text)``: a stackup TOML, as
      ``mline analyze --stackup`` reads it (a text holding a newline is the TOML itself);
      ``set={'w': '0.1mm', 'er_core': 4.1}`` gives its [parameters] values, one each, as
      ``--set`` does (a number is in SI units);
    - ``CrossSection(line='coupled-microstrip', er=4.4, h='0.2mm', w='0.15mm', s='0.2mm',
      t='35um', mask_t='20um', ...)``: a line type's cross-section, with the keyword
      arguments of ``mline.analyze`` (one value each; ``solver`` is 'field'), solved as
      analyze --solver field solves it;
    - ``CrossSection()`` and then its pieces, each named and checked as the stackup TOML's
      fields: ``layer(...)``, ``below(...)``, ``above(...)``, ``bottom_plane(...)``,
      ``top_plane(...)``, ``mask(...)``, ``walls(...)``, ``conductor(...)``; each returns
      the cross-section, so that the calls chain.

    Lengths are strings with their unit ('0.2mm', '35um', '1.4mil') or numbers in metres.

        accuracy: the field solver's relative accuracy on C, L, R and G, from 1e-6 to 0.1
            (default 1e-3)
        threads: the threads that fill the solver's matrices (default: the machine's cores);
            the results are the same for any number

    The cross-section is solved once, at the first ``solve`` or ``picture``; ``solve(f)``
    then gives the matrices and modes at any frequencies cheaply. A bad piece or file
    raises ValueError with the file reader's message; a cross-section the solver cannot
    hold (or one whose accuracy is not reached) raises ValueError when it is solved."""

    def __init__(self, stackup=None, *, set=None, accuracy=None, threads: int | None = None,
                 **line_args):
        from . import _set_texts, _split, _threads
        self._threads = _threads(threads)
        self._accuracy = None if accuracy is None else (
            accuracy if isinstance(accuracy, str) else _core.shortest(float(accuracy)))
        self._solved = None
        self._line = None
        self._base, self._name = "", _PIECES
        self._singles: dict[str, str] = {}
        self._layers: list[str] = []
        self._conductors: list[str] = []
        if set is not None and stackup is None:
            raise TypeError("set: gives the parameters of a stackup file")
        self._sets = _set_texts(set)
        if stackup is not None:
            if line_args:
                raise TypeError("CrossSection: give a stackup or a line type's arguments, "
                                "not both")
            self._base, self._name = _text_and_name(stackup)
            _core.check_stackup(self._base, self._name)
        elif line_args:
            if "solver" in line_args and line_args["solver"] != "field":
                raise ValueError("solver: a CrossSection is solved by the field solver")
            for name in ("keys",):
                if name in line_args:
                    raise TypeError(f"CrossSection() got an unexpected keyword argument "
                                    f"'{name}'")
            args = dict(line_args, solver="field")
            if self._accuracy is not None:
                args["accuracy"] = self._accuracy
            args.setdefault("line", "microstrip")
            numbers, words = _split("analyze", args)
            flat = {}
            for name, (a, text) in numbers.items():
                if a.size != 1:
                    raise ValueError(f"{name}: a CrossSection takes one value of each argument")
                flat[name] = (a.ravel(), text)
            self._line = (flat, words)

    # -- pieces -----------------------------------------------------------------------------

    def _add(self, kind: str, text: str, key: str | None = None):
        if self._line is not None:
            raise ValueError(f"{kind}: the cross-section of a line type takes no pieces")
        singles = dict(self._singles)
        layers, conductors = list(self._layers), list(self._conductors)
        if key is not None:
            singles[key] = text
        elif kind == "layer":
            layers.append(text)
        else:
            conductors.append(text)
        document = self._document(singles, layers, conductors)
        try:
            _core.check_stackup(document, self._name)
        except ValueError as e:
            raise ValueError(_words(str(e)) if self._name == _PIECES else str(e)) from None
        self._singles, self._layers, self._conductors = singles, layers, conductors
        self._solved = None
        return self

    def _document(self, singles, layers, conductors) -> str:
        parts = [self._base] if self._base else []
        order = ["below", "above", "bottom_plane", "top_plane", "mask", "walls"]
        parts += [singles[k] for k in order[:2] if k in singles]
        parts += layers
        parts += [singles[k] for k in order[2:] if k in singles]
        parts += conductors
        return "\n".join(parts)

    def layer(self, thickness, er, tand=None, *, name: str | None = None) -> CrossSection:
        """Adds a dielectric layer on top of the stack (the first starts at y = 0).

            thickness: the layer's thickness [m], from 1 nm to 1 m
            er: its relative permittivity, from 1 to 10000
            tand: its loss tangent, at least 0 and below 1 (default 0)
            name: a name for the picture"""
        return self._add("layer", _table("[[layer]]", {"name": name, "thickness": thickness,
                                                       "er": er, "tand": tand}))

    def below(self, er=None, tand=None) -> CrossSection:
        """The half-space below the stack where it has no bottom plane (default air)."""
        return self._add("below", _table("[below]", {"er": er, "tand": tand}), "below")

    def above(self, er=None, tand=None) -> CrossSection:
        """The half-space above the stack where it has no top plane (default air)."""
        return self._add("above", _table("[above]", {"er": er, "tand": tand}), "above")

    def _plane(self, side, thickness, rho, metal, roughness, cutouts):
        return self._add(side, _table(f"[{side}]", {
            "thickness": thickness, "rho": rho, "metal": metal, "roughness": roughness,
            "cutouts": None if cutouts is None else [list(c) for c in cutouts]}), side)

    def bottom_plane(self, thickness=None, *, rho=None, metal: str | None = None,
                     roughness=None, cutouts=None) -> CrossSection:
        """A reference plane under the stack, at y = 0.

            thickness: its thickness [m] (default 0, a perfect conductor)
            rho: its resistivity [ohm*m] (0: a perfect conductor), or metal: a metal by name
            roughness: its surface roughness, rms [m]
            cutouts: openings in it, a list of (from, to) positions [m]"""
        return self._plane("bottom_plane", thickness, rho, metal, roughness, cutouts)

    def top_plane(self, thickness=None, *, rho=None, metal: str | None = None,
                  roughness=None, cutouts=None) -> CrossSection:
        """A reference plane on top of the stack; the arguments are bottom_plane's."""
        return self._plane("top_plane", thickness, rho, metal, roughness, cutouts)

    def mask(self, thickness, er=None, tand=None, *,
             thickness_over_conductor=None) -> CrossSection:
        """A solder mask over the top of the stack and the conductors on it.

            thickness: over the bare surface [m]
            er: its relative permittivity (default 3.5); tand: its loss tangent (default 0)
            thickness_over_conductor: over the conductors [m] (default: thickness)"""
        return self._add("mask", _table("[mask]", {
            "thickness": thickness, "thickness_over_conductor": thickness_over_conductor,
            "er": er, "tand": tand}), "mask")

    def walls(self, left, right) -> CrossSection:
        """Grounded side walls at x = left and x = right [m], from plane to plane."""
        return self._add("walls", _table("[walls]", {"left": left, "right": right}), "walls")

    def conductor(self, name: str, x, width, y, thickness=None, *, role: str | None = None,
                  top_width=None, etch_angle=None, rho=None, metal: str | None = None,
                  roughness=None) -> CrossSection:
        """Adds a conductor: its bottom face from x to x + width at height y.

            name: letters, digits, '_' and '-' (a part of the result's keys)
            x, width, y: [m]; thickness: [m] (default 0, an infinitely thin strip)
            role: 'signal' (default) or 'ground'
            top_width: the top face's width [m], or etch_angle: the side's angle [deg]
            rho: the resistivity [ohm*m], or metal: a metal by name; roughness: rms [m]"""
        return self._add("conductor", _table("[[conductor]]", {
            "name": name, "role": role, "x": x, "width": width, "y": y, "thickness": thickness,
            "top_width": top_width, "etch_angle": etch_angle, "rho": rho, "metal": metal,
            "roughness": roughness}))

    def toml(self) -> str:
        """The stackup TOML of the cross-section (a file mline analyze --stackup reads), for
        one made from a stackup or piece by piece."""
        if self._line is not None:
            raise ValueError("the cross-section of a line type has no stackup text")
        return self._document(self._singles, self._layers, self._conductors)

    # -- the solve --------------------------------------------------------------------------

    def _section(self):
        if self._solved is None:
            from . import _warn
            if self._line is not None:
                flat, words = self._line
                self._solved, notes = _core.line_section(flat, words, self._threads)
                _warn(notes)
            else:
                self._solved = _core.stackup_section(self.toml(), self._name, self._accuracy,
                                                     self._threads, self._sets)
        return self._solved

    def solve(self, f=0.0) -> Solution:
        """The per-unit-length matrices and the modes at the frequencies f [Hz] (a number, a
        string with a unit, a sweep or an array). Each array of the Solution has f's shape
        followed by the signals' axes."""
        from . import _numbers, _warn
        section = self._section()
        f_values, _ = _numbers("f", f)
        if _np.any(f_values < 0):
            raise ValueError("f: the frequency must be at least 0")
        values, notes = section.at([float(x) for x in f_values.ravel()])
        _warn(notes)
        return Solution(f_values, section, values)

    def picture(self) -> str:
        """The SVG of the solved cross-section with its field, as the command line's
        --picture draws it: the layers, the conductors by name, |E| as colour and the
        equipotentials (two signals driven differentially, else the first at 1 V)."""
        return self._section().picture()

    def _repr_svg_(self) -> str:
        return self.picture()

    def __repr__(self) -> str:
        if self._line is not None:
            return f"<mline.CrossSection of {self._line[1]['line']}>"
        return (f"<mline.CrossSection {self._name}: {len(self._layers)} layers and "
                f"{len(self._conductors)} conductors added>")


class Modes:
    """The propagating quasi-TEM modes, ascending in effective permittivity; each array has
    the frequencies' shape followed by the mode's axis (and the signal's, for voltages and
    zc).

        eeff: the effective permittivities
        z: each mode's impedance v.v / v.i [ohm]
        voltages: each mode's voltage pattern on the signals, a column per mode, its
            largest entry 1
        zc: the characteristic impedance matrix [ohm]
        loss_conductor_db_per_m, loss_dielectric_db_per_m: each mode's losses [dB/m]"""

    def __init__(self, shape, values):
        def shaped(a):
            return a.reshape(tuple(shape) + a.shape[1:])
        self.eeff = shaped(values["eeff"])
        self.z = shaped(values["z"])
        self.voltages = shaped(values["voltages"])
        self.zc = shaped(values["zc"])
        self.loss_conductor_db_per_m = shaped(values["loss_conductor_db_per_m"])
        self.loss_dielectric_db_per_m = shaped(values["loss_dielectric_db_per_m"])

    def __repr__(self) -> str:
        return f"<mline.Modes count={self.eeff.shape[-1]}>"


class Solution:
    """A solved cross-section at the frequencies f.

        f: the frequencies [Hz]
        names: the signal conductors, in the order of the matrices' rows
        c, l, r, g: the per-unit-length matrices [F/m, H/m, ohm/m, S/m], f's shape followed
            by (signal, signal), symmetric (the off-diagonal terms as the mean of both)
        modes: the Modes
        z_diff, z_common: the differential and common-mode impedances [ohm] of two signals
            (None for other counts)
        error_estimate: the estimated relative error of C and L (R and G: loss_error_estimate)
        unknowns: the unknowns of the finest mesh
        line: for a line type's cross-section, its modes as analyze gives them (a single
            line's one, a pair's even and odd): a dict of 'z0_ohm', 'eeff', 'z0_static_ohm',
            'eeff_static', 'alpha_c_np_per_m', 'alpha_d_np_per_m', each f's shape followed by
            the mode; None otherwise"""

    def __init__(self, f, section, values):
        shape = f.shape
        self.f = f

        def shaped(a):
            return a.reshape(tuple(shape) + a.shape[1:])
        self.names: list[str] = list(section.names)
        self.c = shaped(values["c"])
        self.l = shaped(values["l"])
        self.r = shaped(values["r"])
        self.g = shaped(values["g"])
        self.modes = Modes(shape, values)
        self.z_diff = shaped(values["z_diff"][..., 0]) if "z_diff" in values else None
        self.z_common = shaped(values["z_common"][..., 0]) if "z_common" in values else None
        self.error_estimate: float = section.error_estimate
        self.loss_error_estimate: float = section.loss_error_estimate
        self.unknowns: int = section.unknowns
        self.line = ({k: shaped(v) for k, v in values["line"].items()}
                     if "line" in values else None)

    def __repr__(self) -> str:
        return (f"<mline.Solution signals={self.names} points={self.f.size} "
                f"error_estimate={self.error_estimate:.3g}>")
