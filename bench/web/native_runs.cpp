// The native side of the web benchmark (bench/web): mline's command line run in-process, as
// the page's module runs it, N times over the same words; standard output goes to
// /dev/null. Prints the runs' median and fastest time in milliseconds as one JSON object.
//
//   web_native_runs N WORD...      (the words after "mline")
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/mline/cli/cli.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: web_native_runs N WORD...\n", stderr);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::string> words{"mline"};
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    std::vector<double> ms;
    int status = 0;
    for (int r = 0; r < runs; ++r) {
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        args.push_back(nullptr);
        std::fflush(stdout);
        ::dup2(null, STDOUT_FILENO);
        const auto t0 = std::chrono::steady_clock::now();
        status = mline::run_command_line(static_cast<int>(words.size()), args.data());
        const auto t1 = std::chrono::steady_clock::now();
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("{\"median_ms\":%.3f,\"min_ms\":%.3f,\"runs\":%d,\"status\":%d}\n",
                ms[ms.size() / 2], ms.front(), runs, status);
    return status;
}
