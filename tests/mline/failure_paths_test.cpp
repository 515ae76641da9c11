// The ways a run of the built program can fail, each with its status and its one message,
// and none leaving a temporary file or the dialog's report behind: inputs the classic model
// cannot hold, destinations that are not regular files, a full device, the file-size limit.
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

program_result mline(std::vector<std::string> args, program_options o = {}) {
    o.args = std::move(args);
    return run_target_program(MLINE_BIN, o);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::vector<std::string> line = {"--er", "4.4", "--h", "1.6mm", "--w", "3mm"};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The message is mline's own: never the dialog's math report or its status.
void expect_own_failure(const program_result& r, int status, const std::string& fragment) {
    EXPECT_EQ(r.exit_code(), status) << r.err;
    EXPECT_EQ(r.err.rfind("mline: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("run-time error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("MATH"), std::string::npos) << r.err;
}

} // namespace

// Values the dialog's single precision cannot hold are refused before anything is written:
// the file named by -o keeps its contents and no temporary file is left.
TEST(MlineFailurePaths, ClassicInputsOutOfSinglePrecision) {
    scratch_dir s("mline_classic");
    const std::string out = s.path("line.csv");
    std::ofstream(out) << "old\n";
    struct refused {
        std::vector<std::string> args;
        const char* fragment;
    };
    const std::vector<refused> cases = {
        {{"analyze", "--er", "4", "--h", "1e-300m", "--w", "1e-300m"}, "--h 1e-300m: the classic"},
        {{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "1e-50m"}, "--w 1e-50m: the classic"},
        {{"analyze", "--er", "1e39", "--h", "1.6mm", "--w", "3mm"}, "--er 1e39: the classic"},
        {{"analyze", "--er", "4.4", "--h", "1.6mm", "--w", "3mm", "--f", "1e-40Hz"},
         "--f 1e-40Hz: the classic"},
        {{"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "1e-300"},
         "--z0 1e-300: the classic"},
        {{"synthesize", "--er", "4.4", "--h", "1.6mm", "--z0", "50", "--f", "1GHz", "--phase",
          "1e39"},
         "--phase 1e39: the classic"},
        {{"sparams", "--er", "4.4", "--h", "1e-300m", "--w", "3mm", "--len", "1cm", "--f", "1GHz"},
         "--h 1e-300m: the classic"},
    };
    for (const refused& c : cases) {
        const program_result r = mline(with(c.args, {"--model", "classic", "-o", out}));
        expect_own_failure(r, 2, c.fragment);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(out), "old\n");
        EXPECT_EQ(folder_entries(s.path()), std::vector<std::string>{"line.csv"});
    }
}

// -o follows a symbolic link and replaces the file it names, in that file's folder; writes
// a FIFO and a device in place; refuses a directory.
TEST(MlineFailurePaths, DestinationsThatAreNotRegularFiles) {
    scratch_dir s("mline_dest");
    const std::vector<std::string> args = with({"analyze"}, with(line, {"--format", "csv"}));
    const std::string expected = mline(args).out;
    ASSERT_FALSE(expected.empty());

    ASSERT_EQ(::mkdir(s.path("data").c_str(), 0755), 0);
    std::ofstream(s.path("data/real.csv")) << "old\n";
    ASSERT_EQ(::symlink("data/real.csv", s.path("link.csv").c_str()), 0);
    program_result r = mline(with(args, {"-o", s.path("link.csv")}));
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    char target[64] = {};
    ASSERT_GT(::readlink(s.path("link.csv").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "data/real.csv");
    EXPECT_EQ(slurp(s.path("data/real.csv")), expected);
    EXPECT_EQ(folder_entries(s.path("data")), std::vector<std::string>{"real.csv"});

    ASSERT_EQ(::mkfifo(s.path("pipe").c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = slurp(s.path("pipe")); });
    r = mline(with(args, {"-o", s.path("pipe")}));
    reader.join();
    ASSERT_EQ(r.exit_code(), 0) << r.err;
    EXPECT_EQ(piped, expected);
    struct stat st {};
    ASSERT_EQ(::lstat(s.path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A null device of the scratch folder's own where this process may make one, so that a
    // fault could only destroy that one; else the system's, which then cannot be renamed over.
    std::string null_device = s.path("null");
    if (::mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) null_device = "/dev/null";
    r = mline(with(args, {"-o", null_device}));
    EXPECT_EQ(r.exit_code(), 0) << r.err;
    ASSERT_EQ(::lstat(null_device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    r = mline(with(args, {"-o", s.path("data")}));
    expect_own_failure(r, 1, "cannot write " + s.path("data") + ": it is a directory");
    EXPECT_EQ(folder_entries(s.path("data")), std::vector<std::string>{"real.csv"});

    r = mline(with(args, {"-o", s.path("data/real.csv/inside.csv")}));
    expect_own_failure(r, 1, "Not a directory");
}

// A full device and the file-size limit end the run at the failed write with one message;
// a file keeps its old contents and no temporary file is left. SIGXFSZ does not kill the
// program: the write fails with EFBIG.
TEST(MlineFailurePaths, FullDeviceAndFileSizeLimit) {
    const std::vector<std::string> long_run =
        with({"analyze"}, with(line, {"--f", "1e8Hz:1e10Hz:100000", "--format", "csv"}));
    program_result r = mline(with(long_run, {"-o", "/dev/full"}));
    expect_own_failure(r, 1, "cannot write /dev/full: No space left on device");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    scratch_dir s("mline_fsize");
    const std::string out = s.path("big.csv");
    std::ofstream(out) << "old\n";
    r = mline(with(long_run, {"-o", out}), {.file_size_limit = 16 * 1024});
    expect_own_failure(r, 1, "cannot write " + out + ": File too large");
    EXPECT_EQ(slurp(out), "old\n");
    EXPECT_EQ(folder_entries(s.path()), std::vector<std::string>{"big.csv"});
    // Standard output redirected to a file meets the same limit the same way.
    r = mline(long_run, {.stdout_file = s.path("stdout.csv"), .file_size_limit = 16 * 1024});
    expect_own_failure(r, 1, "cannot write standard output: File too large");
}

// A long CSV or JSON run gives the same bytes, warnings and failed rows whatever the number
// of threads.
TEST(MlineFailurePaths, OutputIsTheSameForAnyThreadCount) {
    for (const char* format : {"csv", "json"}) {
        const std::vector<std::string> args = {"analyze",
                                               "--er",
                                               "4.4",
                                               "--h",
                                               "1.6mm",
                                               "--w",
                                               "3mm,1e-15m,0.01mm",
                                               "--t",
                                               "35um",
                                               "--metal",
                                               "copper",
                                               "--f",
                                               "1e6Hz:5e10Hz:15000",
                                               "--format",
                                               format};
        const program_result one = mline(with(args, {"--threads", "1"}));
        ASSERT_EQ(one.exit_code(), 1) << one.err; // the 1e-15 m strip's rows fail
        for (const char* threads : {"2", "3", "8"}) {
            const program_result many = mline(with(args, {"--threads", threads}));
            EXPECT_EQ(many.exit_code(), 1);
            EXPECT_TRUE(many.out == one.out) << format << " with " << threads << " threads";
            EXPECT_EQ(many.err, one.err) << format << " with " << threads << " threads";
        }
    }
}
