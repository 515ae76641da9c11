"""mline: transmission lines from Python, on the engine of the line tool ``mline``.

Functions mirror the line tool's commands:

- ``analyze(...)``: a line's impedances, permittivities, losses and matrices;
- ``synthesize(...)``: the dimensions that give a target impedance;
- ``sparams(...)``: a line section's S-parameters, its Touchstone file and a
  scikit-rf Network;
- ``stackup(...)``: the field solver on a stackup TOML's cross-section.

``CrossSection`` is the field solver as an object: built from a stackup TOML, from a
line type's arguments or piece by piece, ``.solve(f)`` gives its matrices and modes and
``.picture()`` its SVG (drawn inline in a notebook).

Every numeric argument takes a number in SI units, a string with a unit as the
command line reads it ('0.2mm', '1oz', '2.4GHz', '90deg', a sweep '1GHz:10GHz:10'),
or an array or list of either; arrays broadcast as numpy's do, and each result is an
array of the broadcast shape. Bad input raises ValueError (TypeError for a value of
the wrong type) with the command line's message, naming the Python argument; the
models' range notes are warnings of the category RangeWarning.
"""

from __future__ import annotations

import os
import tempfile
import warnings as _warnings

import numpy as _np

from . import _core

__version__: str = _core.version
__all__ = ["analyze", "synthesize", "sparams", "stackup", "tolerance", "board", "Board",
           "CrossSection", "Solution", "Modes",
           "Result", "SParams", "RangeWarning", "input_names", "__version__"]


class RangeWarning(UserWarning):
    """A point lies outside the range in which a model was validated, or an input is
    implausible: the text names the model, the argument and the range."""


# The numeric inputs of each command: Python name -> (what it is, SI unit).
_INPUTS = {c: {name: (what, unit) for name, what, unit in _core.inputs(c)}
           for c in ("analyze", "synthesize", "sparams")}
_ALL_INPUTS = {k: v for c in _INPUTS.values() for k, v in c.items()}
# The word arguments and what they choose.
_WORDS = {
    "line": "the line type (microstrip, coupled-microstrip, stripline, cpw, ...)",
    "solver": "'closed' (closed forms) or 'field' (the 2D field solver)",
    "dispersion": "the dispersion model (e.g. 'kirschning-jansen', 'none')",
    "model": "'hj' or 'classic' (microstrip only)",
    "roughness": "the roughness model ('hammerstad', 'huray', ...)",
    "dielectric": "'constant' or 'ds' (Djordjevic-Sarkar, needs f_ref)",
    "conductor_loss": "the conductor-loss model (microstrip only)",
    "substrate": "a substrate preset by name (gives er, tand, f_ref)",
    "metal": "a metal by name (gives rho)",
    "accuracy": "the field solver's relative accuracy, a number from 1e-6 to 0.1",
    "solve": "synthesize: the inputs to solve, one per target ('h', 'w,s')",
}
_SPARAMS_WORDS = {
    "touchstone": "the Touchstone number format: 'ri', 'ma' or 'db'",
    "touchstone_version": "'1.1' or '2.0' (default: 2.0 for mixed-mode data, else 1.1)",
    "zc": "'real' or 'complex': the network's characteristic impedance",
}


def input_names() -> list[str]:
    """The names of every numeric argument of analyze, synthesize and sparams."""
    return list(_ALL_INPUTS)


def _text_of(values: _np.ndarray) -> str:
    flat = values.ravel()
    if flat.size <= 4:
        return ",".join(_core.shortest(float(x)) for x in flat)
    return f"{_core.shortest(float(flat.min()))}...{_core.shortest(float(flat.max()))}"


def _numbers(name: str, value) -> tuple[_np.ndarray, str]:
    """The argument's values in SI units, and its text for messages."""
    if isinstance(value, str):
        parsed = _core.parse(name, value)
        a = _np.asarray(parsed, dtype=float)
        return (a.reshape(()) if a.size == 1 else a), value
    if isinstance(value, (bool, _np.bool_)) or value is None:
        raise TypeError(f"{name}: expected a number, a string with a unit or an array, "
                        f"not {type(value).__name__}")
    if isinstance(value, (int, float, _np.integer, _np.floating)):
        a = _np.asarray(float(value))
    else:
        try:
            a = _np.asarray(value)
        except Exception as e:  # a ragged list, say
            raise TypeError(f"{name}: expected a number, a string with a unit or an array "
                            f"({e})") from None
        if a.dtype == object and a.ndim == 0:
            raise TypeError(f"{name}: expected a number, a string with a unit or an array, "
                            f"not {type(value).__name__}")
        if a.dtype.kind in "US" or a.dtype == object:
            items = []
            for x in a.ravel():
                v, _ = _numbers(name, x.item() if hasattr(x, "item") else x)
                if v.ndim != 0:
                    raise ValueError(f"{name} {x}: an array's element takes one value")
                items.append(float(v))
            a = _np.asarray(items, dtype=float).reshape(a.shape)
            if a.ndim == 0:
                return a, str(value)
        elif a.dtype.kind in "iuf":
            a = a.astype(float, copy=False)
        else:
            raise TypeError(f"{name}: expected numbers, not an array of {a.dtype}")
    if not _np.all(_np.isfinite(a)):
        raise ValueError(f"{name}: not a finite number")
    return a, _text_of(a)


def _split(command: str, kwargs: dict):
    """The numeric arguments (name -> (array, text)) and the words (name -> str)."""
    numbers, words = {}, {}
    allowed_words = dict(_WORDS, **(_SPARAMS_WORDS if command == "sparams" else {}))
    for name, value in kwargs.items():
        if value is None:
            continue
        if name in allowed_words:
            if not isinstance(value, str):
                raise TypeError(f"{name}: expected a string, not {type(value).__name__}")
            words[name] = value
            continue
        if name == "len":
            name = "length"
        if name not in _INPUTS[command]:
            raise TypeError(f"{command}() got an unexpected keyword argument '{name}'")
        # An electrical length: length='90deg' is the phase.
        if name == "length" and isinstance(value, str) and _core.is_angle(value):
            name = "phase"
        numbers[name] = _numbers(name, value)
    return numbers, words


def _threads(threads) -> int:
    if threads is None:
        return int(_core.default_threads())
    if isinstance(threads, bool) or not isinstance(threads, (int, _np.integer)):
        raise TypeError(f"threads: expected an int, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError(f"threads {threads}: must be at least 1")
    return int(threads)


def _warn(notes) -> None:
    for text in notes:
        _warnings.warn(text, RangeWarning, stacklevel=3)


class Result:
    """The results of analyze or synthesize: each of the line tool's JSON keys
    ('z0_ohm', 'eeff', 'loss_db_per_m', ...) maps to a numpy array of the broadcast shape.
    A point that failed holds nan, and its message is in ``errors``."""

    def __init__(self, shape, keys, values, errors):
        self.shape: tuple = tuple(shape)
        self._keys = list(keys)
        self._values = {k: values[i].reshape(self.shape) for i, k in enumerate(self._keys)}
        flat = _np.full(int(_np.prod(self.shape, dtype=_np.int64)), None, dtype=object)
        for point, text in errors:
            flat[point] = text
        self.errors: _np.ndarray = flat.reshape(self.shape)

    def keys(self) -> list[str]:
        """The keys, in the line tool's JSON order."""
        return list(self._keys)

    def __getitem__(self, key: str) -> _np.ndarray:
        return self._values[key]

    def __contains__(self, key) -> bool:
        return key in self._values

    def __iter__(self):
        return iter(self._keys)

    def __len__(self) -> int:
        return len(self._keys)

    def __getattr__(self, key):
        values = self.__dict__.get("_values", {})
        if key in values:
            return values[key]
        raise AttributeError(key)

    def items(self):
        return [(k, self._values[k]) for k in self._keys]

    def to_dict(self) -> dict:
        """The keys and their arrays as a dict, with 'errors'."""
        d = {k: self._values[k] for k in self._keys}
        d["errors"] = self.errors
        return d

    def to_pandas(self):
        """A pandas DataFrame, one row per point (flattened in C order), one column per key
        and 'error'. Needs pandas."""
        import pandas as pd
        d = {k: self._values[k].ravel() for k in self._keys}
        d["error"] = self.errors.ravel()
        return pd.DataFrame(d)

    def __repr__(self) -> str:
        failed = sum(e is not None for e in self.errors.ravel())
        return f"<mline.Result shape={self.shape} keys={len(self._keys)} failed={failed}>"


def _broadcast(command: str, kwargs):
    """The numeric arguments flat over the broadcast points, the words, the shape."""
    numbers, words = _split(command, kwargs)
    arrays = [a for a, _ in numbers.values()]
    try:
        shape = _np.broadcast_shapes(*[a.shape for a in arrays]) if arrays else ()
    except ValueError as e:
        raise ValueError(f"the arguments do not broadcast together: {e}") from None
    points = int(_np.prod(shape, dtype=_np.int64)) if shape else 1
    if points == 0:
        raise ValueError("an argument is an empty array")
    # A single value stands for every point's; the others are each point's.
    flat = {name: (a.ravel() if a.size == 1 else
                   _np.ascontiguousarray(_np.broadcast_to(a, shape)).ravel(), text)
            for name, (a, text) in numbers.items()}
    return flat, words, shape, points


def _rows(command: str, threads, keys, kwargs) -> Result:
    flat, words, shape, points = _broadcast(command, kwargs)
    if isinstance(keys, str):
        keys = [keys]
    keys, values, errors, notes = _core.run_rows(command, flat, words, points, _threads(threads),
                                                 None if keys is None else list(keys))
    _warn(notes)
    return Result(shape, keys, values, errors)


def _range_text(name: str, value) -> str:
    """A tolerance as the command line writes it: a text as it is, (lo, hi) as LO:HI."""
    if isinstance(value, str):
        return value
    if isinstance(value, (tuple, list)) and len(value) == 2:
        ends = []
        for end in value:
            if isinstance(end, str):
                ends.append(end)
            elif isinstance(end, (int, float, _np.integer, _np.floating)) and \
                    not isinstance(end, (bool, _np.bool_)):
                ends.append(_core.shortest(float(end)))
            else:
                raise TypeError(f"tolerance {name}: expected a number or a string with a unit")
        return ":".join(ends)
    raise TypeError(f"tolerance {name}: expected a range ('+-10%', '+-0.02mm', '+5um/-3um', "
                    f"'LO:HI') or a pair (lo, hi)")


def _limit_ends(key: str, value):
    """A limit (lo, hi), either end None for none, or a text 'LO:HI', 'LO:', ':HI'."""
    if isinstance(value, str):
        if value.count(":") != 1:
            raise ValueError(f"limit {key}={value}: write LO:HI (LO: or :HI for one end)")
        value = tuple(None if not v.strip() else v for v in value.split(":"))
    if not (isinstance(value, (tuple, list)) and len(value) == 2):
        raise TypeError(f"limit {key}: expected a pair (lo, hi) or a text 'LO:HI'")
    if value[0] is None and value[1] is None:
        raise ValueError(f"limit {key}: give lo, hi or both")
    ends = []
    for end, infinite in zip(value, (-_np.inf, _np.inf)):
        try:
            ends.append(infinite if end is None else float(end))
        except (TypeError, ValueError):
            raise ValueError(f"limit {key}: {end!r} is not a number (in the key's SI unit)") \
                from None
        if end is not None and not _np.isfinite(ends[-1]):
            raise ValueError(f"limit {key}: not a finite number")
    return key, ends[0], ends[1]


def tolerance(line: str = "microstrip", *, tolerance=None, monte_carlo: int | None = None,
              seed: int | None = None, distribution: str | None = None, limit=None,
              synthesize: bool = False, threads: int | None = None, **kwargs) -> Result:
    numbers = {"monte_carlo": monte_carlo, "seed": seed}
    for name, value in numbers.items():
        if value is not None and (isinstance(value, bool) or
                                  not isinstance(value, (int, _np.integer))):
            raise TypeError(f"{name}: expected an int, not {type(value).__name__}")
        if value is not None and value < (1 if name == "monte_carlo" else 0):
            raise ValueError(f"{name} {value}: must be at least "
                             f"{1 if name == 'monte_carlo' else 0}")
    if seed is not None and monte_carlo is None:
        raise ValueError("seed: needs monte_carlo")
    if distribution is not None and monte_carlo is None:
        raise ValueError("distribution: needs monte_carlo")
    if distribution is not None and not isinstance(distribution, str):
        raise TypeError(f"distribution: expected a string, not {type(distribution).__name__}")
    tolerances = []
    for name, value in (tolerance or {}).items():
        name = "length" if name == "len" else name
        tolerances.append((name, _range_text(name, value)))
    limits = [_limit_ends(k, v) for k, v in (limit or {}).items()]
    command = "synthesize" if synthesize else "analyze"
    flat, words, shape, points = _broadcast(command, dict(line=line, **kwargs))
    columns, errors, notes = _core.run_tolerance(
        command, flat, words, points, _threads(threads), tolerances, int(monte_carlo or 0),
        int(1 if seed is None else seed), distribution or "uniform", limits)
    _warn(notes)
    keys = [k for k, _ in columns]
    values = [v if isinstance(v, _np.ndarray) else
              _np.array([t if t else None for t in v], dtype=object) for _, v in columns]
    return Result(shape, keys, values, errors)


def analyze(line: str = "microstrip", *, threads: int | None = None, keys=None,
            **kwargs) -> Result:
    return _rows("analyze", threads, keys, dict(line=line, **kwargs))


def synthesize(line: str = "microstrip", *, threads: int | None = None, keys=None,
               **kwargs) -> Result:
    return _rows("synthesize", threads, keys, dict(line=line, **kwargs))


class SParams:
    """The S-parameters of a line section over its frequencies, as the line tool's
    sparams writes them.

    ``f``: the frequencies in Hz; ``s``: complex array (frequency, port, port);
    ``z0``: each port's reference impedance in ohm; ``touchstone``: the file's bytes."""

    def __init__(self, touchstone: bytes, version2: bool, mixed_mode: bool):
        self.touchstone: bytes = touchstone
        self.mixed_mode = mixed_mode
        self.f, self.s, self.z0 = _read_touchstone(touchstone.decode("utf-8"), version2,
                                                  mixed_mode)

    @property
    def ports(self) -> int:
        return self.s.shape[1]

    def write_touchstone(self, path) -> None:
        """Writes the Touchstone file, the same bytes as the line tool's sparams, whole
        or not at all; a failure raises OSError."""
        path = os.fspath(path)
        folder = os.path.dirname(os.path.abspath(path))
        fd, temp = tempfile.mkstemp(prefix=".mline-", dir=folder)
        try:
            with os.fdopen(fd, "wb") as out:
                out.write(self.touchstone)
            os.replace(temp, path)
        except BaseException:
            try:
                os.unlink(temp)
            except OSError:
                pass
            raise

    def to_network(self, name: str = "mline"):
        """A scikit-rf Network of the S-parameters with each port's reference (a mixed-mode
        one's ports are D1, D2, C1, C2). Needs scikit-rf."""
        import skrf
        freq = skrf.Frequency.from_f(self.f, unit="hz")
        return skrf.Network(frequency=freq, s=self.s, z0=self.z0, name=name)

    def __repr__(self) -> str:
        return f"<mline.SParams ports={self.ports} points={len(self.f)}>"


_F_UNITS = {"hz": 1.0, "khz": 1e3, "mhz": 1e6, "ghz": 1e9}


def _read_touchstone(text: str, version2: bool, mixed_mode: bool):
    numbers, fmt, unit, zref, ports = [], "ma", 1e9, 50.0, None
    for line in text.splitlines():
        line = line.split("!", 1)[0].strip()
        if not line:
            continue
        if line.startswith("#"):
            words = line[1:].lower().split()
            for i, w in enumerate(words):
                if w in _F_UNITS:
                    unit = _F_UNITS[w]
                elif w in ("ri", "ma", "db"):
                    fmt = w
                elif w == "r":
                    zref = float(words[i + 1])
            continue
        if line.startswith("["):
            if line.lower().startswith("[number of ports]"):
                ports = int(line.split("]", 1)[1])
            continue
        numbers.extend(float(x) for x in line.split())
    if ports is None:
        ports = 4 if len(numbers) % 33 == 0 and len(numbers) % 9 != 0 else 2
    per = 1 + 2 * ports * ports
    data = _np.asarray(numbers, dtype=float).reshape(-1, per)
    f = data[:, 0] * unit
    a, b = data[:, 1::2], data[:, 2::2]
    if fmt == "ri":
        s = a + 1j * b
    elif fmt == "ma":
        s = a * _np.exp(1j * _np.deg2rad(b))
    else:
        s = 10 ** (a / 20) * _np.exp(1j * _np.deg2rad(b))
    s = s.reshape(-1, ports, ports)
    if ports == 2:  # written S11 S21 S12 S22
        s = s.transpose(0, 2, 1)
    z0 = _np.full(ports, zref)
    if mixed_mode and version2:
        z0 = _np.array([2 * zref, 2 * zref, zref / 2, zref / 2])
    return f, s, z0


def sparams(line: str = "microstrip", *, mixed_mode: bool = False,
            threads: int | None = None, **kwargs) -> SParams:
    numbers, words = _split("sparams", dict(line=line, **kwargs))
    if not isinstance(mixed_mode, (bool, _np.bool_)):
        raise TypeError(f"mixed_mode: expected a bool, not {type(mixed_mode).__name__}")
    flat = {}
    for name, (a, text) in numbers.items():
        if name == "f" and a.ndim > 1:
            raise ValueError("f: the frequencies of sparams are one list")
        flat[name] = (a.ravel(), text)
    touchstone, notes, version2 = _core.run_touchstone(flat, words, bool(mixed_mode),
                                                       _threads(threads))
    _warn(notes)
    return SParams(touchstone, version2, bool(mixed_mode))


def _set_texts(values) -> list[str]:
    """A stackup's parameters given values, as --set NAME=VALUE writes them."""
    sets = []
    for name, value in (values or {}).items():
        if isinstance(value, str):
            sets.append(f"{name}={value}")
        elif _np.ndim(value) == 0:
            sets.append(f"{name}={_core.shortest(float(value))}")
        else:
            sets.append(f"{name}=" + ",".join(x if isinstance(x, str)
                                              else _core.shortest(float(x)) for x in value))
    return sets


def stackup(path_or_toml_text, f=0.0, *, set=None, accuracy=None,
            threads: int | None = None) -> Result:
    """The field solver on the cross-section of a stackup file, as ``mline analyze
    --stackup`` solves it: the N x N per-unit-length matrices and the modes, keyed by the
    conductors' names (e.g. 'c_strip_strip_f_per_m', 'z_mode1_ohm'), one point per
    frequency.

        path_or_toml_text: the file's path, or its TOML text (a text holding a newline)
        f: the frequencies [Hz], a number, a string with a unit, a sweep or an array
        set: the file's [parameters] given values, as ``--set`` gives them: a dict of name
            to a number (a length in metres), a string with its unit ("0.1mm"), a sweep
            ("0.1mm:0.2mm:5") or a list; with it the result is one flat list of points, the
            first parameter outermost and the frequency fastest, each with its parameters
            (w_m, er_core) among the keys
        accuracy: the field solver's relative accuracy, from 1e-6 to 0.1
        threads: the threads that fill the solver's matrices
    """
    import json
    text = os.fspath(path_or_toml_text)
    f_values, _ = _numbers("f", f)
    if f_values.ndim > 1:
        raise ValueError("f: the frequencies of a stackup are one list")
    acc = None if accuracy is None else (accuracy if isinstance(accuracy, str)
                                         else _core.shortest(float(accuracy)))
    temp = None
    try:
        if "\n" in text:
            fd, temp = tempfile.mkstemp(suffix=".toml", prefix="mline-stackup-")
            with os.fdopen(fd, "w", encoding="utf-8") as out:
                out.write(text)
            text = temp
        rows, notes = _core.run_stackup(text, [float(x) for x in f_values.ravel()], acc,
                                        _threads(threads), _set_texts(set))
    finally:
        if temp:
            os.unlink(temp)
    _warn(notes)
    records = [json.loads(line) for line in rows.decode("utf-8").splitlines() if line]
    keys = []
    for r in records:
        keys += [k for k in r if k != "error" and k not in keys]
    values = _np.array([[r.get(k, _np.nan) for r in records] for k in keys], dtype=float)
    errors = [(i, r["error"]) for i, r in enumerate(records) if "error" in r]
    shape = (len(records),) if set else f_values.shape
    return Result(shape, keys, values.reshape(len(keys), -1), errors)


class Board(Result):
    """The lines of a board, as ``mline board`` gives them: one point per record, a layer's
    width for a target or a net class's sizes on a layer, with the CLI's JSON keys: 'layer',
    'class' (when the board has net classes) and 'line' (object arrays of text), then the
    keys of that line's synthesize or analyze row (nan where a record has no such key).

        layers: the stackup from the top down, a dict per layer (name, kind: 'mask',
            'copper' or 'dielectric', type, thickness_m, material, er, tand)
        lines: each signal layer's line (layer, line, outer, plane_above, plane_below, h_m,
            h_above_m, t_m, er, tand, mask)"""

    def __init__(self, records, layers, lines):
        keys = []
        for r in records:
            keys += [k for k in r if k != "error" and k not in keys]
        values = []
        for k in keys:
            cells = [r.get(k) for r in records]
            if any(isinstance(c, str) for c in cells):
                values.append(_np.array(cells, dtype=object))
            else:
                values.append(_np.array([_np.nan if c is None else c for c in cells],
                                        dtype=float))
        errors = [(i, r["error"]) for i, r in enumerate(records) if "error" in r]
        super().__init__((len(records),), keys, values, errors)
        self.layers: list[dict] = layers
        self.lines: list[dict] = lines

    def __repr__(self) -> str:
        return (f"<mline.Board layers={len(self.layers)} lines={len(self.lines)} "
                f"records={self.shape[0]}>")


def _value_list(name: str, value):
    if value is None:
        return None
    a, _ = _numbers(name, value)
    return [float(x) for x in a.ravel()]


def board(path, *, z0=None, zdiff=None, s=None, f=None, planes=None, solver: str = "field",
          accuracy=None, threads: int | None = None) -> Board:
    """Every signal layer's line of a board, as ``mline board FILE`` makes them: a board
    TOML file or a KiCad board (.kicad_pcb, with the net classes of the .kicad_pro beside
    it); an outer layer's line is a microstrip (under its solder mask with the field
    solver), an inner one's an offset stripline between the nearest planes.

        path: the board file
        z0: the single lines' targets [ohm] (default 50), a number or a list
        zdiff: the pairs' targets [ohm] (default 100)
        s: the pairs' gaps [m] (default: the net class's, else the layer's height)
        f: the frequency [Hz], one value (default 0)
        planes: the copper layers that are reference planes, by name (a list); default:
            every copper layer is a signal layer, referred to its neighbours
        solver: 'field' (default) or 'closed'
        accuracy: the field solver's relative accuracy, from 1e-6 to 0.1
        threads: the threads that run the lines (default: the machine's cores)

    Returns a Board: the records by the CLI's JSON keys, with .layers and .lines. A bad file
    raises ValueError with the reader's message (the file and line)."""
    import json
    path = os.fspath(path)
    if solver not in ("field", "closed"):
        raise ValueError(f"solver {solver}: choose field or closed")
    if isinstance(planes, str):
        planes = [p for p in planes.split(",") if p]
    f_values = _value_list("f", f)
    if f_values is not None and len(f_values) != 1:
        raise ValueError("f: board takes one frequency")
    acc = None if accuracy is None else (accuracy if isinstance(accuracy, str)
                                         else _core.shortest(float(accuracy)))
    text, layers, lines, notes = _core.run_board(
        path, list(planes or []), _value_list("z0", z0), _value_list("zdiff", zdiff),
        _value_list("s", s), None if f_values is None else f_values[0], solver == "field", acc,
        _threads(threads))
    _warn(notes)
    records = [json.loads(line) for line in text.decode("utf-8").splitlines() if line]
    return Board(records, layers, lines)


def _arguments_doc(command: str) -> str:
    rows = [f"    {name}: {what}" + (f" [{unit}]" if unit else " [no unit]")
            for name, (what, unit) in _INPUTS[command].items()]
    words = [f"    {name}: {what}" for name, what in _WORDS.items()]
    return ("Numeric arguments (a number in SI units, a string with a unit, or an array):\n"
            + "\n".join(rows) + "\n\nWord arguments (strings):\n" + "\n".join(words) +
            "\n    threads: the engine's threads (default: the machine's cores); the results "
            "are the same for any number"
            "\n    keys: a list of the result keys to keep (default: every key of the run)")


analyze.__doc__ = f"""The line's results at every broadcast point of the arguments, as the line
tool's ``mline analyze`` computes them; returns a Result whose keys are its JSON keys.

Only the arguments the line type takes may be given (e.g. s for a coupled line); a
failed point holds nan with its message in ``Result.errors``.

{_arguments_doc("analyze")}
"""
synthesize.__doc__ = f"""The dimensions that meet the targets (z0, zdiff, z_even and z_odd,
coupling with z0, zcommon, eeff or delay) at every broadcast point, as ``mline synthesize``
solves them; the solved dimension (w, s or g, or what solve names: 'h', 'w,s', 'er',
'mask_t', ...: one input per target) is left out and comes back in the Result (e.g. 'w_m'),
with each target and its residual ('delay_target_s_per_m', 'delay_error_s_per_m').

{_arguments_doc("synthesize")}
"""
tolerance.__doc__ = f"""analyze (or with synthesize=True, synthesize) with tolerances on its
inputs, a Monte Carlo draw within them and limits on its keys, as the line tool's
``--tolerance``, ``--monte-carlo``, ``--seed``, ``--distribution`` and ``--limit`` do: at every
broadcast point, each key's nominal value under its own name and, with tolerances, KEY_min
and KEY_max over the tolerance box's corners with the corner of each (KEY_min_at,
KEY_max_at: 'w+ h-', object arrays), with Monte Carlo KEY_mean, KEY_sigma and the 0.135, 50
and 99.865 percentiles KEY_lo, KEY_median, KEY_hi, and with limits 'yield' (the fraction of
samples, or of the box's cases, within every limit). A synthesis is toleranced about the
found design.

    tolerance: {{name: range}}, a range '+-10%' (or '±10%'), '+-0.02mm', '+5um/-3um' or
        'LO:HI', or a pair (lo, hi); a bare number is in SI units; at most 12 names
    monte_carlo: the number of random samples (1 to 1000000; needs tolerance)
    seed: the seed of the draw (default 1); the samples are the same for any threads
    distribution: 'uniform' over each range (default) or 'normal' with its ends at 3 sigma
    limit: {{key: (lo, hi)}} in the key's SI unit, either end None for none (or a text
        'LO:HI', 'LO:', ':HI')
    synthesize: the arguments are synthesize's (targets, solve=...)

{_arguments_doc("analyze")}
"""
sparams.__doc__ = f"""The S-parameters of a section of the line of the given length over the
frequencies f (only f may be an array, increasing), as ``mline sparams`` writes them.

    mixed_mode: a coupled line's mixed-mode S-parameters (D1, D2, C1, C2)
""" + "\n".join(f"    {n}: {w}" for n, w in _SPARAMS_WORDS.items()) + f"""

{_arguments_doc("sparams")}
"""


from ._cross_section import CrossSection, Modes, Solution  # noqa: E402
