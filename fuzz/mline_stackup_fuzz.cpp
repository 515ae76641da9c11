// The stackup reader on fuzzed file text, with its [parameters] and expressions: every text
// gives a cross-section or an error naming the file and a line, never a crash, a hang or a
// value that is not finite. A file that is read is made again with each parameter doubled,
// as a sweep would set it, and must give a cross-section or an error again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/stackup_file.hpp"

namespace {

void check_finite(const fields::cross_section& cs) {
    bool finite = true;
    for (const fields::layer& l : cs.layers)
        finite = finite && std::isfinite(l.thickness_m) && std::isfinite(l.material.er);
    for (const fields::conductor& c : cs.conductors)
        finite = finite && std::isfinite(c.x_left_m) && std::isfinite(c.width_m) &&
                 std::isfinite(c.y_bottom_m) && std::isfinite(c.thickness_m) &&
                 std::isfinite(c.top_width());
    if (!finite) std::abort();
}

void check(const std::variant<fields::cross_section, mline::parse_error>& r) {
    if (auto* cs = std::get_if<fields::cross_section>(&r)) return check_finite(*cs);
    if (std::get<mline::parse_error>(r).message.rfind("f.toml:", 0) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto model = mline::parse_stackup(text, "f.toml");
    if (auto* e = std::get_if<mline::parse_error>(&model)) {
        if (e->message.rfind("f.toml:", 0) != 0) std::abort();
        return 0;
    }
    const mline::stackup_model& m = std::get<mline::stackup_model>(model);
    check(m.cross_section_at());
    for (std::size_t i = 0; i < m.parameters().size() && i < 8; ++i) {
        const mline::stackup_parameter& p = m.parameters()[i];
        const mline::parameter_setting set[] = {
            {i, 2 * p.value, p.kind == mline::dimension::length}};
        check(m.cross_section_at(set));
    }
    return 0;
}
