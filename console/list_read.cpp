// Placeholder reader, replaced by the list-directed one.
#include "console/list_read.hpp"

#include <unistd.h>

#include <string>

#include "console/numconv.hpp"

namespace {
std::string read_line() {
    std::string line;
    char c;
    while (read(0, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}
} // namespace

void vex_list_read_integer(std::int32_t& item) {
    std::string line = read_line();
    item = vex_text_to_int32(line.data(), line.size()).value;
}
void vex_list_read_real(float& item) {
    std::string line = read_line();
    item = vex_text_to_single(line.data(), line.size()).value;
}
