# Type stubs of the package mline (see help(mline.analyze) for every argument and its unit).
from os import PathLike
from typing import Any, Iterator, Mapping, Union

import numpy as np
import numpy.typing as npt

__version__: str

# A number in SI units, a string with a unit ('0.2mm', '2.4GHz'), or an array or list of
# either.
Value = Union[float, int, str, npt.ArrayLike]

class RangeWarning(UserWarning): ...

class Result:
    shape: tuple[int, ...]
    errors: npt.NDArray[np.object_]
    def keys(self) -> list[str]: ...
    def items(self) -> list[tuple[str, npt.NDArray[np.float64]]]: ...
    def __getitem__(self, key: str) -> npt.NDArray[np.float64]: ...
    def __getattr__(self, key: str) -> npt.NDArray[np.float64]: ...
    def __contains__(self, key: object) -> bool: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    def to_dict(self) -> dict[str, npt.NDArray[Any]]: ...
    def to_pandas(self) -> Any: ...

class SParams:
    touchstone: bytes
    mixed_mode: bool
    f: npt.NDArray[np.float64]
    s: npt.NDArray[np.complex128]
    z0: npt.NDArray[np.float64]
    @property
    def ports(self) -> int: ...
    def write_touchstone(self, path: Union[str, PathLike[str]]) -> None: ...
    def to_network(self, name: str = ...) -> Any: ...

def input_names() -> list[str]: ...
def analyze(line: str = ..., *, threads: int | None = ..., keys: list[str] | str | None = ...,
            **kwargs: Value) -> Result: ...
def synthesize(line: str = ..., *, threads: int | None = ...,
               keys: list[str] | str | None = ..., **kwargs: Value) -> Result: ...
def sparams(line: str = ..., *, mixed_mode: bool = ..., threads: int | None = ...,
            **kwargs: Value) -> SParams: ...
def tolerance(line: str = ..., *, tolerance: dict[str, Union[str, tuple[Any, Any]]] | None = ...,
              monte_carlo: int | None = ..., seed: int | None = ...,
              distribution: str | None = ...,
              limit: dict[str, Union[str, tuple[float | None, float | None]]] | None = ...,
              synthesize: bool = ..., threads: int | None = ..., **kwargs: Value) -> Result: ...
class Board(Result):
    layers: list[dict[str, Any]]
    lines: list[dict[str, Any]]

def board(path: Union[str, PathLike[str]], *, z0: Value | None = ..., zdiff: Value | None = ...,
          s: Value | None = ..., f: Value | None = ..., planes: list[str] | str | None = ...,
          solver: str = ..., accuracy: float | str | None = ...,
          threads: int | None = ...) -> Board: ...
def stackup(path_or_toml_text: Union[str, PathLike[str]], f: Value = ..., *,
            set: Mapping[str, Value] | None = ..., accuracy: float | str | None = ...,
            threads: int | None = ...) -> Result: ...

Lengthlike = Union[float, int, str]

class Modes:
    eeff: npt.NDArray[np.float64]
    z: npt.NDArray[np.float64]
    voltages: npt.NDArray[np.float64]
    zc: npt.NDArray[np.float64]
    loss_conductor_db_per_m: npt.NDArray[np.float64]
    loss_dielectric_db_per_m: npt.NDArray[np.float64]

class Solution:
    f: npt.NDArray[np.float64]
    names: list[str]
    c: npt.NDArray[np.float64]
    l: npt.NDArray[np.float64]
    r: npt.NDArray[np.float64]
    g: npt.NDArray[np.float64]
    modes: Modes
    z_diff: npt.NDArray[np.float64] | None
    z_common: npt.NDArray[np.float64] | None
    error_estimate: float
    loss_error_estimate: float
    unknowns: int
    line: dict[str, npt.NDArray[np.float64]] | None

class CrossSection:
    def __init__(self, stackup: Union[str, PathLike[str], None] = ..., *,
                 set: dict[str, Value] | None = ..., accuracy: float | str | None = ..., threads: int | None = ...,
                 **line_args: Value) -> None: ...
    def layer(self, thickness: Lengthlike, er: float, tand: float | None = ..., *,
              name: str | None = ...) -> CrossSection: ...
    def below(self, er: float | None = ..., tand: float | None = ...) -> CrossSection: ...
    def above(self, er: float | None = ..., tand: float | None = ...) -> CrossSection: ...
    def bottom_plane(self, thickness: Lengthlike | None = ..., *, rho: Lengthlike | None = ...,
                     metal: str | None = ..., roughness: Lengthlike | None = ...,
                     cutouts: list[tuple[Lengthlike, Lengthlike]] | None = ...
                     ) -> CrossSection: ...
    def top_plane(self, thickness: Lengthlike | None = ..., *, rho: Lengthlike | None = ...,
                  metal: str | None = ..., roughness: Lengthlike | None = ...,
                  cutouts: list[tuple[Lengthlike, Lengthlike]] | None = ...) -> CrossSection: ...
    def mask(self, thickness: Lengthlike, er: float | None = ..., tand: float | None = ..., *,
             thickness_over_conductor: Lengthlike | None = ...) -> CrossSection: ...
    def walls(self, left: Lengthlike, right: Lengthlike) -> CrossSection: ...
    def conductor(self, name: str, x: Lengthlike, width: Lengthlike, y: Lengthlike,
                  thickness: Lengthlike | None = ..., *, role: str | None = ...,
                  top_width: Lengthlike | None = ..., etch_angle: Lengthlike | None = ...,
                  rho: Lengthlike | None = ..., metal: str | None = ...,
                  roughness: Lengthlike | None = ...) -> CrossSection: ...
    def toml(self) -> str: ...
    def solve(self, f: Value = ...) -> Solution: ...
    def picture(self) -> str: ...
    def _repr_svg_(self) -> str: ...
