// The board readers on fuzzed text: the KiCad board (S-expressions), the board TOML and the
// KiCad project (JSON). Every text gives a stackup or an error naming the file, never a
// crash, a hang or a value out of its range; a stackup read is mapped to its lines, which
// either exist with finite, positive heights or are refused with a message.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board_lines.hpp"
#include "formats/board_toml.hpp"
#include "formats/kicad_board.hpp"
#include "formats/kicad_project.hpp"

namespace {

void check_lines(const mline::board_stackup& b) {
    for (const mline::board_layer& l : b.layers)
        if (mline::layer_value_fault(l)) std::abort();
    const auto lines = mline::board_lines(b, {});
    if (std::holds_alternative<std::string>(lines)) return;
    for (const mline::board_line& l : std::get<std::vector<mline::board_line>>(lines)) {
        if (!(l.h.m > 0) || !std::isfinite(l.er) || !(l.er >= 1) || !std::isfinite(l.tand))
            std::abort();
        if (!l.outer && !(l.h_above.m > 0)) std::abort();
        for (const auto& [id, text] : mline::line_inputs(l, true))
            if (text.empty() || text.find("nan") != std::string::npos ||
                text.find("inf") != std::string::npos)
                std::abort();
    }
}

void starts_with_file(const std::string& message, std::string_view file) {
    if (message.rfind(std::string(file), 0) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto kicad = mline::read_kicad_board(text, "f.kicad_pcb");
    if (auto* e = std::get_if<mline::parse_error>(&kicad))
        starts_with_file(e->message, "f.kicad_pcb");
    else
        check_lines(std::get<mline::board_stackup>(kicad));
    const auto toml = mline::read_board_toml(text, "f.toml", {});
    if (auto* e = std::get_if<mline::parse_error>(&toml))
        starts_with_file(e->message, "f.toml:");
    else
        check_lines(std::get<mline::board_stackup>(toml));
    mline::board_stackup b;
    if (auto e = mline::read_kicad_project(text, "f.kicad_pro", b))
        starts_with_file(e->message, "f.kicad_pro");
    for (const mline::net_class& c : b.classes)
        if (!(c.track_w.m >= 0 && c.pair_w.m >= 0 && c.pair_s.m >= 0)) std::abort();
    return 0;
}
