// mline._core.Section and the functions that make one (see section_binding.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include <functional>

#include "run_request.hpp"

namespace mline::python {

// The request of an analyze call's inputs and words, with the threads.
using request_maker =
    std::function<py_request(const pybind11::dict&, const pybind11::dict&, unsigned)>;

void add_section(pybind11::module_& m, request_maker make_request);

} // namespace mline::python
