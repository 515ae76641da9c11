/*
 * Computes the line widths and impedances of a board's layers by running ordinary mline commands.
 * run_board loads the stackup, derives the lines, and turns each impedance target and net class
 * into a job, which is a word list for analyze or synthesize. Every job is parsed and checked
 * before the first one is run; then run_jobs spreads them over threads, each job filling its own
 * rows and warnings. The warnings and failed rows are told afterwards in job order. Jobs and
 * prepared runs are parallel vectors, matched by index.
 */
#include "tools/mline/commands/board_command.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/inputs/number_text.hpp"
#include "engine/row_stream.hpp"
#include "formats/board_toml.hpp"
#include "formats/kicad_board.hpp"
#include "formats/kicad_project.hpp"
#include "tools/mline/cli/option_table.hpp"
#include "tools/mline/cli/worded_run.hpp"
#include "tools/mline/commands/commands.hpp"
#include "tools/mline/files/regular_file.hpp"
#include "tools/mline/files/user_materials.hpp"
#include "tools/mline/output/progress_bar.hpp"

namespace mline {

namespace {

// The size test comes first because the subtraction would wrap around for a string shorter than
// the suffix.
bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size()) == 0;
}

// Reads the board text, then adds what the project file of the same name beside it holds, in
// place. The file name must end in ".kicad_pcb", as load_board has made certain.
std::variant<board_stackup, run_failure> load_kicad(const std::string& file,
                                                    const std::string& text) {
    auto board = read_kicad_board(text, file);
    if (auto* e = std::get_if<parse_error>(&board)) return bad_input(e->message);
    board_stackup& b = std::get<board_stackup>(board);
    // The suffix is 10 characters long, so "amp.kicad_pcb" becomes "amp" and then "amp.kicad_pro".
    const std::string project = file.substr(0, file.size() - 10) + ".kicad_pro";
    const auto json = read_regular_file(project);
    if (auto* e = std::get_if<file_read_error>(&json)) {
        // A board without a project file is still usable and is returned as read; a project that
        // exists but can't be read ends the run.
        if (e->missing) return std::move(b);
        return bad_input(e->message);
    }
    if (auto e = read_kicad_project(std::get<std::string>(json), project, b))
        return bad_input(e->message);
    return std::move(b);
}

// The rows of one job, kept; a row that cannot be shown fails as in any other run.
class kept_rows : public row_consumer {
  public:
    // The writer is here only to judge whether a row can be shown in the run's format; the rows
    // themselves go into the caller's vector, which must outlive this object.
    kept_rows(const run_columns& columns, std::vector<row>& rows, output_format format)
        : sink_(scratch_), writer_(format, columns, sink_), rows_(rows) {}
    // Every block appends to the one vector, so the rows stay in order only because a job's rows
    // are made on a single thread.
    std::unique_ptr<row_block> begin_block(std::size_t, std::size_t, bool) override {
        return std::make_unique<block>(writer_, rows_);
    }
    bool end_block(row_block&) override { return true; }

  private:
    struct block : row_block {
        block(const row_writer& w, std::vector<row>& rows) : writer(w), rows(rows) {}
        std::optional<std::string> unwritable(const row& r) const override {
            return writer.unwritable(r);
        }
        bool take(const row& r, const input_point&) override {
            rows.push_back(r);
            return true;
        }
        const row_writer& writer;
        std::vector<row>& rows;
    };
    // The declaration order matters: sink_ is built on scratch_ and writer_ on sink_, and members
    // are initialized in this order.
    std::string scratch_;
    output_sink sink_;
    row_writer writer_;
    std::vector<row>& rows_;
};

// The words every run of a layer's line shares: its type, its inputs, the solver.
std::vector<std::string> line_words(const board_request& q, const board_line& l, bool pair) {
    std::vector<std::string> w{"--line", line_type_name(l, pair)};
    for (const auto& [id, text] : line_inputs(l, q.field)) {
        w.push_back(option_name(id));
        w.push_back(text);
    }
    w.insert(w.end(), {"--solver", q.field ? "field" : "closed"});
    // An empty accuracy or frequency adds no words, which leaves the matter to the command's own
    // handling of an absent option.
    if (q.field && !q.accuracy.empty()) w.insert(w.end(), {"--accuracy", q.accuracy});
    if (!q.f.empty()) w.insert(w.end(), {"--f", q.f});
    return w;
}

board_job job_of(const board_request& q, const board_line& l, std::size_t line, bool pair,
                 bool synthesis, std::vector<std::string> targets) {
    board_job j;
    j.line = line;
    j.pair = pair;
    j.synthesis = synthesis;
    // The command must be the first word, as the parser takes it for the subcommand; the shared
    // line words follow, and the job's own targets or widths come last.
    j.words = {synthesis ? "synthesize" : "analyze"};
    for (std::string& w : line_words(q, l, pair))
        j.words.push_back(std::move(w));
    for (std::string& w : targets)
        j.words.push_back(std::move(w));
    return j;
}

// The pair's gaps: --s, else the net class's (Default's, or the first that has one), else
// the layer's height over its nearer plane.
std::vector<std::string> gaps_of(const board_request& q, const board_stackup& b,
                                 const board_line& l) {
    std::vector<std::string> gaps;
    // The unit is written out, so the gap is read as metres whatever a bare number would mean.
    for (double s : q.s)
        gaps.push_back(shortest(s) + "m");
    if (!gaps.empty()) return gaps;
    const net_class* chosen = nullptr;
    // The first class with a gap is taken, and only Default can replace it. With gaps A 0.2,
    // Default 0.15 and B 0.1, A is chosen first, Default replaces it and B is passed over.
    for (const net_class& c : b.classes)
        if (c.pair_s.m > 0 && (!chosen || c.name == "Default")) chosen = &c;
    if (chosen) return {length_text(chosen->pair_s)};
    // An outer line uses h without looking at h_above. An inner one takes the smaller: h 0.2 mm
    // and h_above 0.1 mm give a gap of 0.1 mm.
    return {length_text(l.outer || l.h.m <= l.h_above.m ? l.h : l.h_above)};
}

std::vector<board_job> jobs_of(const board_request& q, const board_stackup& b,
                               const std::vector<board_line>& lines) {
    // The order made here is the order of the results and of the warnings: targets layer by layer,
    // then net classes, each over all layers. Two layers with one --z0, one --zdiff and two gaps
    // give 2 * (1 + 2) = 6 synthesis jobs.
    std::vector<board_job> jobs;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        for (double z : q.z0) {
            jobs.push_back(job_of(q, lines[k], k, false, true, {"--z0", shortest(z)}));
            // The label names the job in the message of a failed row; class jobs set class_name
            // instead, and run_board tells the two apart by whether that is empty.
            jobs.back().target = "Z0 " + shortest(z);
        }
        for (double z : q.zdiff)
            for (const std::string& gap : gaps_of(q, b, lines[k])) {
                jobs.push_back(
                    job_of(q, lines[k], k, true, true, {"--zdiff", shortest(z), "--s", gap}));
                jobs.back().target = "Zdiff " + shortest(z);
            }
    }
    for (const net_class& c : b.classes)
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // A width of zero means the class gives none, so it makes no job; single track and
            // pair are tested apart, and a class may yield either, both or neither.
            if (c.track_w.m > 0) {
                jobs.push_back(
                    job_of(q, lines[k], k, false, false, {"--w", length_text(c.track_w)}));
                jobs.back().class_name = c.name;
            }
            if (c.pair_w.m > 0) {
                jobs.push_back(
                    job_of(q, lines[k], k, true, false,
                           {"--w", length_text(c.pair_w), "--s", length_text(c.pair_s)}));
                jobs.back().class_name = c.name;
            }
        }
    return jobs;
}

// Each job owns its warnings, so the threads share no warning list and the messages can be
// replayed in a fixed order.
struct prepared {
    worded_run run;
    std::vector<recorded_warning> warnings;
};

// Runs the jobs on the threads, each job's rows made on one thread; the field solver's
// matrices of a job are filled on the threads left over. Any thread count gives the same
// rows.
void run_jobs(std::vector<board_job>& jobs, std::vector<prepared>& runs, unsigned threads,
              bool field) {
    // Never more workers than jobs, and never fewer than one. With 8 threads and 3 jobs there are
    // 3 workers and 8 / 3 = 2 filling threads for each; with 8 threads and 20 jobs, 8 workers and
    // 1.
    const unsigned workers =
        std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
    const unsigned fill = std::max(1u, threads / workers);
    progress_bar bar(field ? jobs.size() : 0, "lines");
    std::atomic<std::size_t> next{0};
    std::exception_ptr thrown;
    std::mutex thrown_lock;
    auto work = [&] {
        // The atomic increment gives each index to exactly one worker, so jobs[k] and runs[k] need
        // no lock.
        for (std::size_t k; (k = next++) < jobs.size();) {
            // An exception leaving a thread's function would terminate the program, so the first
            // one is kept for the caller and the workers go on with the other jobs.
            try {
                line_run& r = *runs[k].run.run;
                r.settings.field.solver.threads = fill;
                run_warnings record(&runs[k].warnings);
                kept_rows keep(jobs[k].columns, jobs[k].rows, r.settings.format);
                row_run run{r.in, r.settings,
                            jobs[k].synthesis ? row_command::synthesize : row_command::analyze, 1};
                // run_board reports the failed rows itself, with the layer and the target or class
                // that this loop doesn't add.
                run.warn_failed_rows = false;
                stream_rows(run, keep, record);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(thrown_lock);
                if (!thrown) thrown = std::current_exception();
            }
            bar.advance();
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread is a worker too.
    for (unsigned t = 1; t < workers; ++t)
        pool.emplace_back(work);
    work();
    // All threads must be joined before rethrowing, since they use this function's locals by
    // reference, and only then can thrown be read without the lock.
    for (std::thread& t : pool)
        t.join();
    if (thrown) std::rethrow_exception(thrown);
}

} // namespace

// The file's suffix decides the reader, and any name without a KiCad suffix is read as board TOML
// with the known substrates. A project file is refused with the name of the board to give:
// "amp.kicad_pro" leads to "amp.kicad_pcb".
std::variant<board_stackup, run_failure> load_board(const std::string& file) {
    const auto text = read_regular_file(file);
    if (auto* e = std::get_if<file_read_error>(&text)) return bad_input(e->message);
    if (ends_with(file, ".kicad_pcb")) return load_kicad(file, std::get<std::string>(text));
    if (ends_with(file, ".kicad_pro"))
        return bad_input(file + ": give the board, " + file.substr(0, file.size() - 10) +
                         ".kicad_pcb (its project beside it gives the net classes)");
    auto presets = load_substrates();
    if (auto* e = std::get_if<parse_error>(&presets)) return bad_input(e->message);
    auto board = read_board_toml(std::get<std::string>(text), file,
                                 std::get<std::vector<substrate>>(presets));
    if (auto* e = std::get_if<parse_error>(&board)) return bad_input(e->message);
    return std::get<board_stackup>(std::move(board));
}

// Refuses the whole board if loading, the lines or any job's words fail, but a row that fails in
// computation is only warned about and stays in the result.
std::variant<board_result, run_failure> run_board(const board_request& q, run_warnings& warn) {
    auto loaded = load_board(q.file);
    if (auto* f = std::get_if<run_failure>(&loaded)) return *f;
    board_result out;
    out.board = std::get<board_stackup>(std::move(loaded));
    auto lines = board_lines(out.board, q.planes);
    if (auto* e = std::get_if<std::string>(&lines)) return bad_input(in_option_words(*e));
    out.lines = std::get<std::vector<board_line>>(std::move(lines));
    for (const std::string& n : out.board.notes)
        warn.once(n, n);
    for (const board_line& l : out.lines) {
        for (const std::string& n : l.notes)
            warn.once(n, n);
        // The fixed key stands for the message as a whole, not for a layer, as it holds for all
        // the outer layers alike.
        if (!q.field && l.mask)
            warn.once("closed mask", "the closed forms hold no solder mask: the outer layers' "
                                     "lines are bare microstrip (--solver field holds the mask)");
    }
    out.jobs = jobs_of(q, out.board, out.lines);
    std::vector<prepared> runs;
    for (board_job& j : out.jobs) {
        auto r = worded_line_run(j.words);
        // A job's line indexes out.lines, and that line's layer indexes the board's layers;
        // neither vector may be reordered once the jobs are made.
        const std::string& layer = out.board.layers[out.lines[j.line].layer].name;
        if (auto* f = std::get_if<run_failure>(&r))
            return run_failure{layer + ": " + f->message, f->status};
        runs.push_back({std::get<worded_run>(std::move(r)), {}});
        const line_run& lr = *runs.back().run.run;
        // The key leaves out the layer, so the same note from several layers counts as one and
        // carries the name of the layer that raised it first.
        for (const std::string& n : lr.notes)
            warn.once(n, layer + ": " + n);
        // Must be set before run_jobs, which builds each job's row writer from these columns.
        j.columns = columns_of_run(lr.in, lr.settings, j.synthesis);
    }
    run_jobs(out.jobs, runs, q.threads, q.field);
    // Runs after all the workers have ended, so the messages come in job order and don't depend on
    // which thread finished first.
    for (std::size_t k = 0; k < out.jobs.size(); ++k) {
        for (const recorded_warning& w : runs[k].warnings)
            warn.replay(w);
        const board_job& j = out.jobs[k];
        for (const row& r : j.rows)
            if (r.failed())
                warn.row_failed(out.board.layers[out.lines[j.line].layer].name + " " +
                                (j.class_name.empty() ? j.target : "class " + j.class_name) + ": " +
                                r.error);
    }
    return out;
}

} // namespace mline
