// mline._core.run_tolerance: analyze or synthesize with tolerances, Monte Carlo and limits
// over the engine's sign-off rows (engine/signoff), each broadcast point's toleranced row
// written into arrays under the command line's JSON keys (KEY, KEY_min, KEY_max,
// KEY_min_at, KEY_max_at, KEY_mean, ..., yield).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "broadcast_run.hpp"
#include "engine/inputs/number_text.hpp"
#include "engine/signoff/toleranced_rows.hpp"
#include "tolerance_binding.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/output/table_view.hpp"

namespace py = pybind11;

namespace mline::python {

namespace {

// Marks a number that has no value to show, both in points no row reaches and in statistics left
// unknown by a failed row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The statistics of a summarized key, in the order the command line writes them.
struct stat_column {
    const char* suffix;
    bool spread; // Monte Carlo only
    // The spread getters dereference k.s.spread without a test, so a caller must first know that
    // Monte Carlo ran and that the key is known.
    double (*value)(const summarized_key&);
};
// The constructor of toleranced_arrays and its take both walk this table, so a new entry gets its
// column and its value together. The two corner texts are tied to the "_max" suffix by name:
// renaming it drops them.
const stat_column stat_columns[] = {
    {"_min", false, [](const summarized_key& k) { return k.s.min.value; }},
    {"_max", false, [](const summarized_key& k) { return k.s.max.value; }},
    {"_mean", true, [](const summarized_key& k) { return k.s.spread->mean; }},
    {"_sigma", true, [](const summarized_key& k) { return k.s.spread->sigma; }},
    {"_lo", true, [](const summarized_key& k) { return k.s.spread->lo; }},
    {"_median", true, [](const summarized_key& k) { return k.s.spread->median; }},
    {"_hi", true, [](const summarized_key& k) { return k.s.spread->hi; }},
};

// One output column: a number per point, or a text (the corner of an extreme).
struct column {
    // Only one of the two vectors is filled, chosen by text; the other stays empty and must not be
    // indexed.
    std::string key;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    bool text = false;
};

// Turns the stream of toleranced rows into columns indexed by point. The constructor lays the
// columns out once and take fills them by walking the same order with a running index, so a change
// to the order in one must be made in the other.
class toleranced_arrays : public toleranced_consumer {
  public:
    toleranced_arrays(const run_columns& columns, const std::vector<const quantity*>& keys,
                      const signoff_plan& plan, const point_map& map, std::size_t points)
        : records_(columns.records), map_(map) {
        // Statistics need at least one tolerance. A plan with limits alone gets the nominal
        // columns and the yield.
        const bool box = !plan.scalars.empty();
        spread_ = plan.monte_carlo.samples > 0;
        for (const quantity* q : records_) {
            add(std::string(q->key), false, points);
            const auto k = std::find(keys.begin(), keys.end(), q);
            // Stores the key's position in keys, which take later uses to index r.keys; both must
            // therefore come from the same list. A record outside it gets -1 and a single column.
            summary_.push_back(box && k != keys.end() ? static_cast<int>(k - keys.begin()) : -1);
            if (summary_.back() < 0) continue;
            // A summarized key takes five columns without Monte Carlo (KEY, _min, _max, _min_at,
            // _max_at) and ten with it, as the five spread statistics follow.
            for (const stat_column& s : stat_columns) {
                if (s.spread && !spread_) continue;
                add(std::string(q->key) + s.suffix, false, points);
                if (std::string_view(s.suffix) == "_max") {
                    add(std::string(q->key) + "_min_at", true, points);
                    add(std::string(q->key) + "_max_at", true, points);
                }
            }
        }
        if (!plan.limits.empty()) add("yield", false, points);
    }

    // Gives the key of the first record whose value is infinite or not a number. A quantity that
    // has none at zero frequency is excused there; the negated comparison counts a frequency that
    // is not a number as zero too.
    std::optional<std::string> unwritable(const row& r) const override {
        const bool zero_f = !(r.f_hz > 0);
        for (const quantity* q : records_)
            if (!(zero_f && q->none_at_zero_frequency) && !std::isfinite(q->value(r)))
                return std::string(q->key);
        return std::nullopt;
    }

    bool take(const toleranced_row& r) override {
        // Rows carry no index of their own, so their arrival order is the index. It advances
        // before the test below, since a skipped row still uses up its number.
        const std::size_t c = next_++;
        // A combination no point asked for is dropped, and the run goes on.
        if (!map_.has(c)) return true;
        const std::size_t p = map_.point_of(c);
        std::size_t at = 0;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const quantity* q = records_[i];
            // The nominal value is written even when the row failed, as long as the quantity is
            // known in it.
            columns_[at++].numbers[p] = q->known_in(r.nominal) ? q->value(r.nominal) : nan;
            if (summary_[i] < 0) continue;
            // A row without summaries falls back to an empty one, which keeps the index in range.
            const summarized_key& s =
                r.keys.empty() ? none_ : r.keys[static_cast<std::size_t>(summary_[i])];
            // The same condition guards numbers and corners, so an extreme never shows a corner
            // without its value.
            const bool shown = !r.failed() && s.known;
            for (const stat_column& sc : stat_columns) {
                if (sc.spread && !spread_) continue;
                columns_[at++].numbers[p] = shown ? sc.value(s) : nan;
                // These two steps of the index match the text columns the constructor adds after
                // "_max"; without them the later numbers would land in the wrong columns.
                if (std::string_view(sc.suffix) == "_max") {
                    columns_[at++].texts[p] = shown ? s.min_at : "";
                    columns_[at++].texts[p] = shown ? s.max_at : "";
                }
            }
        }
        // The index is past the end unless limits added the yield column. With one summarized key
        // and no Monte Carlo it stands at 5: six columns mean yield is the last, five mean there
        // is none.
        if (at < columns_.size()) columns_[at].numbers[p] = r.yield ? *r.yield : nan;
        if (r.failed()) errors.emplace_back(p, r.error);
        return true;
    }

    std::vector<column> columns_;
    std::vector<std::pair<std::size_t, std::string>> errors;

  private:
    // Sizes the column for the points up front, filled with nan or empty texts, so take can write
    // by point in whatever order the map gives.
    void add(std::string key, bool text, std::size_t points) {
        column c{std::move(key), {}, {}, text};
        if (text)
            c.texts.resize(points);
        else
            c.numbers.assign(points, nan);
        columns_.push_back(std::move(c));
    }

    // Both references point into the caller's objects, which must outlive this one.
    const std::vector<const quantity*>& records_;
    const point_map& map_;
    std::vector<int> summary_; // each record's index among the summarized keys, or -1
    summarized_key none_;
    bool spread_ = false;
    std::size_t next_ = 0;
};

// pybind11 raises std::invalid_argument as ValueError, so a bad argument reaches Python as an
// ordinary exception.
[[noreturn]] void refuse(const std::string& message) {
    throw std::invalid_argument(in_python_words(message));
}

// Builds the plan and refuses bad arguments before anything is computed. The check of the whole
// plan comes last because it needs the tolerances, samples and limits together.
signoff_plan plan_of(const py_run& run, bool synthesis, const py::list& tolerances,
                     std::size_t samples, std::uint64_t seed, const std::string& distribution,
                     const py::list& limits) {
    signoff_plan plan;
    for (const py::handle item : tolerances) {
        const auto [name, text] = item.cast<std::pair<std::string, std::string>>();
        toleranced_scalar t;
        // A name that is no Python input is kept as given and its range read as a plain number,
        // leaving its acceptance to the later check.
        const std::optional<input_id> i = input_of_python_name(name);
        t.name = i ? traits_of(*i).name : name;
        t.text = text;
        const std::string braced = i ? "{" + t.name + "}" : "";
        // A bare number is in SI units, as every numeric argument's.
        auto range = parse_tolerance_range(text, i ? traits_of(*i).kind : quantity_kind::plain,
                                           {braced, find_length_unit("m")});
        if (auto* e = std::get_if<parse_error>(&range))
            refuse("tolerance " + name + "=" + text + ": " + e->message);
        t.range = std::get<tolerance_range>(range);
        plan.scalars.push_back(std::move(t));
    }
    // With zero samples, seed and distribution are ignored, even a distribution that would be
    // refused otherwise.
    if (samples > 0) {
        if (plan.scalars.empty()) refuse("monte_carlo: needs tolerance");
        if (samples > max_monte_carlo_samples)
            refuse("monte_carlo " + std::to_string(samples) + ": at most " +
                   std::to_string(max_monte_carlo_samples) + " samples");
        plan.monte_carlo.samples = samples;
        plan.monte_carlo.seed = seed;
        // "uniform" sets nothing and keeps the plan's default.
        if (distribution == "normal")
            plan.monte_carlo.distribution = sample_distribution::normal;
        else if (distribution != "uniform")
            refuse("distribution " + distribution + ": choose uniform or normal");
    }
    const std::vector<const quantity*> keys = run_keys(run.settings, synthesis);
    for (const py::handle item : limits) {
        const auto [key, lo, hi] = item.cast<std::tuple<std::string, double, double>>();
        if (auto f = check_run_key("limit", key, keys)) refuse(f->message);
        // Written as a negation so that a bound that is not a number is refused as well; equal
        // bounds pass.
        if (!(lo <= hi)) refuse("limit " + key + ": LO is above HI");
        // An infinite bound is left blank in the limit's text: a lower bound of 45 with no upper
        // one ends in a bare colon.
        auto end = [](double x) { return std::isfinite(x) ? shortest(x) : std::string(); };
        plan.limits.push_back({key, lo, hi, key + "=" + end(lo) + ":" + end(hi)});
    }
    if (!plan.active()) refuse("tolerance: give tolerance or limit");
    if (run.settings.solver == solver_kind::field)
        plan.beyond_margin = run.settings.field.solver.accuracy;
    if (auto e = check_signoff(run.in, run.settings, synthesis, plan)) refuse(*e);
    return plan;
}

py::tuple run_tolerance(const std::string& command, const py::dict& inputs, const py::dict& words,
                        std::size_t points, unsigned threads, const py::list& tolerances,
                        std::size_t samples, std::uint64_t seed, const std::string& distribution,
                        const py::list& limits) {
    broadcast_run b = broadcast_run_of(command, inputs, words, points, threads);
    py_run& run = b.run;
    const bool synthesis = command == "synthesize";
    run.settings.signoff = plan_of(run, synthesis, tolerances, samples, seed, distribution, limits);
    const std::optional<point_map> map = map_points(b);
    if (!map)
        throw std::invalid_argument("the arguments vary together over too many points for one "
                                    "tolerance run; give fewer");
    const run_columns columns = columns_of_run(run.in, run.settings, synthesis);
    const std::vector<const quantity*> keys = signoff_keys(columns.records, run.settings.signoff);
    toleranced_arrays out(columns, keys, run.settings.signoff, *map, points);
    std::vector<std::string> said;
    {
        // Other Python threads may run during the computation. Everything touched in this block is
        // plain C++ data, warnings included; Python objects are made only after it closes.
        py::gil_scoped_release release;
        run_warnings warn([&said](const std::string& text) { said.push_back(text); });
        const signoff_run sr{run.in,
                             run.settings,
                             synthesis ? row_command::synthesize : row_command::analyze,
                             run.settings.threads,
                             run.settings.signoff,
                             keys};
        stream_toleranced_rows(sr, out, warn);
    }
    py::list result;
    for (column& c : out.columns_) {
        // Points that repeat another's arguments were not computed; each takes the finished value
        // of the point it copies.
        for (const auto& [p, from] : map->copies) {
            if (c.text)
                c.texts[p] = c.texts[from];
            else
                c.numbers[p] = c.numbers[from];
        }
        if (c.text)
            result.append(py::make_tuple(c.key, c.texts));
        else
            result.append(
                py::make_tuple(c.key, py::array_t<double>(c.numbers.size(), c.numbers.data())));
    }
    // The copied points' errors, then every error in the points' order.
    std::vector<std::pair<std::size_t, std::string>>& errors = out.errors;
    std::sort(errors.begin(), errors.end());
    // Only this sorted front part is searched below, as the copies' errors are appended behind it
    // unsorted.
    const std::size_t made = errors.size();
    for (const auto& [p, from] : map->copies) {
        // The empty text sorts before any other, so the search lands on the first error of that
        // point. With an error at point 2 and point 5 copying it, point 5 gets the same message.
        const auto e = std::lower_bound(errors.begin(), errors.begin() + static_cast<long>(made),
                                        std::make_pair(from, std::string()));
        if (e != errors.begin() + static_cast<long>(made) && e->first == from)
            errors.emplace_back(p, e->second);
    }
    std::sort(errors.begin(), errors.end());
    for (const std::string& s : said)
        run.notes.push_back(s);
    return py::make_tuple(result, errors, run.notes);
}

} // namespace

void add_tolerance(py::module_& m) {
    m.def("run_tolerance", &run_tolerance, py::arg("command"), py::arg("inputs"), py::arg("words"),
          py::arg("points"), py::arg("threads"), py::arg("tolerances"), py::arg("samples"),
          py::arg("seed"), py::arg("distribution"), py::arg("limits"),
          "The toleranced rows: ([(key, values)], [(point, error)], warnings).");
}

} // namespace mline::python
