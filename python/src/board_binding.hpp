// mline._core.run_board (see board_binding.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace mline::python {

void add_board(pybind11::module_& m);

} // namespace mline::python
