// mline: the scriptable line tool.
#include "tools/mline/cli.hpp"

int main(int argc, char** argv) {
    return mline::run_command_line(argc, argv);
}
