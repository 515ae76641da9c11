#include "tools/mline/output/shown_quantity.hpp"

namespace mline {

shown_quantity shown(const quantity& q, const length_unit* lengths) {
    const std::string h(q.heading);
    shown_quantity s{h, "", q.table_scale};
    const std::size_t open = h.rfind(" [");
    if (open != std::string::npos && h.back() == ']') {
        s.name = h.substr(0, open);
        s.unit = h.substr(open + 2, h.size() - open - 3);
    }
    if (lengths && q.unit == "m") {
        s.unit = lengths->name;
        s.scale = 1 / lengths->metres;
    }
    return s;
}

} // namespace mline
