// mline._core.run_tolerance (see tolerance_binding.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace mline::python {

void add_tolerance(pybind11::module_& m);

} // namespace mline::python
