// mline._core: the engine's rows and Touchstone files for the Python package. The package
// (mline/__init__.py) broadcasts the arguments; each broadcast point becomes a combination
// of the engine's run, its values are written into numpy arrays by the row consumer, and the
// GIL is released while the engine runs.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "board_binding.hpp"
#include "broadcast_run.hpp"
#include "engine/inputs/input_checks.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/row_stream.hpp"
#include "engine/warnings.hpp"
#include "formats/touchstone_run.hpp"
#include "run_request.hpp"
#include "section_binding.hpp"
#include "tolerance_binding.hpp"
#include "tools/mline/cli/field_solver_options.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/commands/stackup_command.hpp"
#include "tools/mline/commands/thread_count.hpp"
#include "tools/mline/files/output_sink.hpp"

namespace py = pybind11;
using namespace mline;
using namespace mline::python;

namespace {

// The messages of the failed points, from any thread (few: a sound run has none).
class point_errors {
  public:
    void add(std::size_t point, const std::string& text) {
        const std::lock_guard<std::mutex> lock(mutex_);
        list_.emplace_back(point, text);
    }
    // In the order of the points, each point's copies (point, from point) added.
    std::vector<std::pair<std::size_t, std::string>>
    sorted(const std::vector<std::pair<std::size_t, std::size_t>>& copies) {
        std::sort(list_.begin(), list_.end());
        const std::size_t made = list_.size();
        for (const auto& [p, from] : copies) {
            const auto e = std::lower_bound(list_.begin(), list_.begin() + static_cast<long>(made),
                                            std::make_pair(from, std::string()));
            if (e != list_.begin() + static_cast<long>(made) && e->first == from)
                list_.emplace_back(p, e->second);
        }
        std::sort(list_.begin(), list_.end());
        return std::move(list_);
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::size_t, std::string>> list_;
};

// The values of each row go to the points that share its combination: a point's row is the
// combination of its inputs' indices among their unique values.
class array_output : public row_consumer {
  public:
    // keys: the values kept; records: every key of the run, none of which may be infinite
    // or nan in a sound row (as in the CLI's JSON).
    array_output(const std::vector<const quantity*>& keys,
                 const std::vector<const quantity*>& records,
                 const std::vector<std::int64_t>& first, double* values, std::size_t points,
                 point_errors& errors)
        : keys_(keys), records_(records), first_(first), values_(values), points_(points),
          errors_(errors) {}

    std::unique_ptr<row_block> begin_block(std::size_t first, std::size_t, bool) override {
        return std::make_unique<block>(*this, first);
    }
    bool end_block(row_block&) override { return true; }

  private:
    struct block : row_block {
        block(array_output& out, std::size_t next) : out(out), next(next) {}
        // Called for a sound row only, where a key is known unless it has no value at f = 0.
        std::optional<std::string> unwritable(const row& r) const override {
            const bool zero_f = !(r.f_hz > 0);
            for (const quantity* q : out.records_)
                if (!(zero_f && q->none_at_zero_frequency) && !std::isfinite(q->value(r)))
                    return std::string(q->key);
            return std::nullopt;
        }
        bool take(const row& r, const input_point&) override {
            const std::int64_t point =
                out.first_.empty() ? static_cast<std::int64_t>(next++) : out.first_[next++];
            if (point < 0) return true;
            const auto p = static_cast<std::size_t>(point);
            for (std::size_t k = 0; k < out.keys_.size(); ++k)
                out.values_[k * out.points_ + p] = out.keys_[k]->known_in(r)
                                                       ? out.keys_[k]->value(r)
                                                       : std::numeric_limits<double>::quiet_NaN();
            if (r.failed()) out.errors_.add(p, r.error);
            return true;
        }
        array_output& out;
        std::size_t next;
    };
    const std::vector<const quantity*>& keys_;
    const std::vector<const quantity*>& records_;
    const std::vector<std::int64_t>& first_;
    double* values_;
    std::size_t points_;
    point_errors& errors_;
};

// A run for each point, the points shared among the run's threads; the warnings replayed
// in the order of the points, so that they are those of one thread.
void run_per_point(const py_run& run, const std::vector<std::string>& names,
                   const std::vector<unique_values>& uniques,
                   const std::vector<const quantity*>& keys,
                   const std::vector<const quantity*>& records, row_command rc, double* out,
                   std::size_t points, point_errors& errors, run_warnings& warn) {
    const std::size_t threads = std::min<std::size_t>(std::max(1u, run.settings.threads), points);
    std::vector<std::vector<std::pair<std::size_t, recorded_warning>>> said(threads);
    std::vector<std::exception_ptr> failed(threads);
    auto work = [&](std::size_t t) {
        try {
            std::vector<std::int64_t> first(1);
            std::vector<recorded_warning> record;
            run_warnings mine(&record);
            for (std::size_t p = t; p < points; p += threads) {
                run_inputs one = run.in;
                for (std::size_t k = 0; k < names.size(); ++k) {
                    const auto i = static_cast<std::size_t>(*input_of_python_name(names[k]));
                    one.values[i] = {run.in.values[i][uniques[k][p]]};
                }
                first[0] = static_cast<std::int64_t>(p);
                array_output sink(keys, records, first, out, points, errors);
                row_run rr{one, run.settings, rc, 1};
                rr.warn_failed_rows = false;
                stream_rows(rr, sink, mine);
                for (recorded_warning& w : record)
                    said[t].emplace_back(p, std::move(w));
                record.clear();
            }
        } catch (...) {
            failed[t] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(work, t);
    work(0);
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    std::vector<std::pair<std::size_t, recorded_warning>> all;
    for (auto& list : said)
        for (auto& w : list)
            all.push_back(std::move(w));
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [p, w] : all)
        warn.replay(w);
}

// The rows of every point: the combinations of the inputs' unique values, each point taking
// its combination's row, when they are not many more than the points; else a run per point.
py::tuple run_rows(const std::string& command, py::dict inputs, const py::dict& words,
                   std::size_t points, unsigned threads,
                   std::optional<std::vector<std::string>> only, bool per_point) {
    broadcast_run b = broadcast_run_of(command, inputs, words, points, threads);
    py_run& run = b.run;
    const bool synthesis = command == "synthesize";
    const run_columns columns = columns_of_run(run.in, run.settings, synthesis);
    // keys=: only those, each one the run has.
    std::vector<const quantity*> keys = columns.records;
    if (only) {
        keys.clear();
        for (const std::string& name : *only) {
            const auto q = std::find_if(columns.records.begin(), columns.records.end(),
                                        [&](const quantity* x) { return x->key == name; });
            if (q == columns.records.end())
                throw std::invalid_argument("keys: " + name + " is not a key of this run");
            keys.push_back(*q);
        }
    }
    std::vector<std::string> key_names;
    for (const quantity* q : keys)
        key_names.emplace_back(q->key);

    py::array_t<double> values({keys.size(), points});
    double* out = values.mutable_data();
    point_errors errors;
    std::vector<std::pair<std::size_t, std::size_t>> copies; // (point, from point)
    std::vector<std::string> said;
    {
        py::gil_scoped_release release;
        run_warnings warn([&said](const std::string& text) { said.push_back(text); });
        const row_command rc = synthesis ? row_command::synthesize : row_command::analyze;
        std::optional<point_map> map;
        if (!per_point) map = map_points(b);
        if (map) {
            array_output sink(keys, columns.records, map->first, out, points, errors);
            row_run rr{run.in, run.settings, rc, run.settings.threads};
            rr.warn_failed_rows = false;
            stream_rows(rr, sink, warn);
            copies = std::move(map->copies);
            for (const auto& [p, from] : copies) {
                for (std::size_t k = 0; k < keys.size(); ++k)
                    out[k * points + p] = out[k * points + from];
            }
        } else {
            run_per_point(run, b.names, b.uniques, keys, columns.records, rc, out, points, errors,
                          warn);
        }
    }
    py::list error_list;
    for (const auto& [p, e] : errors.sorted(copies))
        error_list.append(py::make_tuple(p, e));
    for (const std::string& s : said)
        run.notes.push_back(s);
    return py::make_tuple(key_names, values, error_list, run.notes);
}

// The Touchstone text of the section over the frequencies, and the warnings.
py::tuple run_touchstone(py::dict inputs, const py::dict& words, bool mixed_mode,
                         unsigned threads) {
    py_run run;
    make_run(request_of("sparams", inputs, words, mixed_mode, threads), run);
    std::string text;
    std::vector<std::string> said;
    std::optional<run_failure> failure;
    {
        py::gil_scoped_release release;
        memory_text sink(text);
        run_warnings warn([&said](const std::string& t) { said.push_back(t); });
        failure = run_sparams(run.in, run.settings, sink, warn, nullptr);
    }
    if (failure) throw std::invalid_argument(in_python_words(failure->message));
    for (const std::string& s : said)
        run.notes.push_back(s);
    const bool version2 = run.settings.touchstone_file_version
                              ? *run.settings.touchstone_file_version == touchstone_version::v2_0
                              : run.settings.mixed_mode;
    return py::make_tuple(py::bytes(text), run.notes, version2);
}

// analyze --stackup: the JSON rows of the file's cross-section at the frequencies.
// sets: "NAME=VALUE" as --set takes them, a bare length in metres.
py::tuple run_stackup_rows(const std::string& file, std::vector<double> f_hz,
                           std::optional<std::string> accuracy, unsigned threads,
                           std::vector<std::string> sets) {
    stackup_request q;
    q.file = file;
    q.f_hz = std::move(f_hz);
    q.format = output_format::json;
    q.solver = solve_options_of(std::move(accuracy), threads);
    q.sets = std::move(sets);
    q.bare_length = find_length_unit("m");
    std::string text;
    std::vector<std::string> said;
    std::optional<run_failure> failure;
    {
        py::gil_scoped_release release;
        output_sink sink(text);
        run_warnings warn([&said](const std::string& t) { said.push_back(t); });
        failure = run_stackup(q, sink, warn);
        sink.flush();
    }
    if (failure) throw std::invalid_argument(in_python_words(failure->message));
    return py::make_tuple(py::bytes(text), said);
}

} // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The engine of the line tool mline (use the package mline, not this module).";
    m.attr("version") = MLINE_VERSION;
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const wrong_argument& e) {
            PyErr_SetString(PyExc_TypeError, e.what());
        }
    });
    m.def("parse", &parse_values, py::arg("name"), py::arg("text"),
          "The values of the argument's text in SI units, as the command line reads them.");
    m.def("run_rows", &run_rows, py::arg("command"), py::arg("inputs"), py::arg("words"),
          py::arg("points"), py::arg("threads"), py::arg("keys") = py::none(),
          py::arg("per_point") = false,
          "The rows of analyze or synthesize: (keys, values[key, point], [(point, error)], "
          "warnings).");
    m.def("run_touchstone", &run_touchstone, py::arg("inputs"), py::arg("words"),
          py::arg("mixed_mode"), py::arg("threads"),
          "The Touchstone file of sparams as bytes, its warnings, and whether it is 2.0.");
    m.def("run_stackup", &run_stackup_rows, py::arg("file"), py::arg("f"), py::arg("accuracy"),
          py::arg("threads"), py::arg("sets") = std::vector<std::string>{},
          "analyze --stackup FILE (--set NAME=VALUE each of sets) as JSON lines, and the "
          "warnings.");
    add_section(m, [](const py::dict& inputs, const py::dict& words, unsigned threads) {
        return request_of("analyze", inputs, words, false, threads);
    });
    add_tolerance(m);
    add_board(m);
    m.def("default_threads", [] { return default_thread_count(); });
    m.def("shortest", [](double x) { return shortest(x); });
    m.def("is_angle", [](const std::string& text) { return is_angle_text(text); });
    // Each numeric input: (Python name, what it is, its SI unit).
    m.def("inputs", [](const std::string& command) {
        const py_command c = request_of(command, {}, {}, false, 1).command;
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        for (std::size_t k = 0; k < input_count; ++k) {
            const auto i = static_cast<input_id>(k);
            if (!takes_input(c, i)) continue;
            out.emplace_back(python_name(i), traits_of(i).what, base_unit_name(traits_of(i).kind));
        }
        return out;
    });
}
