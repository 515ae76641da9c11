// The smallest C++ program that does what `mline --version` does: one line on standard
// output through iostreams, linked like mline (dynamically, with the C++ run-time). It is
// the yardstick of bench/mline_startup.sh.
#include <iostream>

int main() {
    std::cout << "mline 1.0.0\n";
}
