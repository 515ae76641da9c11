// The one narrowing of the dialog's arithmetic.
#pragma once

namespace classic {

// value rounded to single precision (to nearest, ties to even), where the dialog stores a
// result into a float. Each such store is a rounding point of the results: the dialog's
// variables and intermediate values are single-precision, its expressions are evaluated in
// double, and the printed digits depend on exactly where the roundings fall. So every one is
// written out with this function, and nothing narrows anywhere else.
constexpr float round_to_float(double value) {
    return static_cast<float>(value);
}

} // namespace classic
