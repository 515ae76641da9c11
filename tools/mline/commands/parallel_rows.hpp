// Rows of a long CSV or JSON run made and formatted in blocks on several threads, written
// in their order. Each block has its own row writer, line cache and warning record; the
// warnings are replayed in block order, so the run says the same as it would on one thread,
// whatever the number of threads. The first failed write ends the run: no further block is
// begun, and none is written.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/warnings.hpp"
#include "tools/mline/files/output_sink.hpp"
#include "tools/mline/output/row_writer.hpp"

namespace mline {

inline constexpr std::size_t rows_per_block = 8192;

// make_block(first, last, writer, warnings) writes the rows of combinations [first, last).
template <class MakeBlock>
void write_rows_in_parallel(output_format format, const run_columns& columns, std::size_t total,
                            unsigned threads_wanted, output_sink& sink, run_warnings& warn,
                            MakeBlock&& make_block) {
    const std::size_t blocks = (total + rows_per_block - 1) / rows_per_block;
    const unsigned threads = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(threads_wanted, blocks)));
    const std::size_t window = 2 * static_cast<std::size_t>(threads);

    struct block_result {
        bool ready = false;
        std::string text;
        std::vector<recorded_warning> warnings;
    };
    std::vector<block_result> ring(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next_block = 0, written = 0;
    bool stopped = false;

    auto worker = [&] {
        for (;;) {
            std::size_t b;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] {
                    return stopped || next_block >= blocks || next_block < written + window;
                });
                if (stopped || next_block >= blocks) return;
                b = next_block++;
            }
            block_result result;
            {
                output_sink memory(result.text);
                row_writer writer(format, columns, memory);
                run_warnings recorder(&result.warnings);
                const std::size_t first = b * rows_per_block;
                make_block(first, std::min(total, first + rows_per_block), writer, recorder);
                memory.flush();
            }
            result.ready = true;
            {
                std::lock_guard lock(mutex);
                ring[b % window] = std::move(result);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::size_t b = 0; b < blocks && !sink.failed(); ++b) {
        block_result result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ring[b % window].ready; });
            result = std::move(ring[b % window]);
            ring[b % window] = block_result{};
        }
        for (const recorded_warning& w : result.warnings)
            warn.replay(w);
        sink.append(result.text);
        {
            // A failed write stops the workers in the same step that frees a slot, so that
            // none of them begins another block.
            std::lock_guard lock(mutex);
            ++written;
            stopped = sink.failed();
        }
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    changed.notify_all();
    for (std::thread& t : pool)
        t.join();
}

} // namespace mline
