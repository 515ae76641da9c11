// VEX_PRINT and VEX_READ through the built program: where the records go, where the
// replies come from, and that the pause and the reports keep to the standard streams.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

std::string prompt(const std::string& text) {
    return "\r\n" + text + "\r\n\r\n";
}

const std::string menu = prompt("An ANALYSIS problem (1) or a DESIGN problem (2)?");
const std::string analysis_run = menu + prompt("Input the dielectric constant of the substrate") +
                                 prompt("Input the height of the substrate (Unit: mm)") +
                                 prompt("Input the width of the microstrip (Unit: mm)") +
                                 prompt("Zc is:    50.821   Ohms");
const std::string pause_prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";
const std::string analysis_replies = "1\n4.4\n1.6\n3.0\n";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Redirect : public ::testing::Test {
  protected:
    void SetUp() override { dir = make_temp_directory("microstrip-redirect"); }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    program_result run(const std::string& input, std::map<std::string, std::string> env) {
        return run_microstrip({.input = input, .env = std::move(env), .cwd = dir});
    }

    std::string dir;
};

// A file that was longer before holds exactly this run's records afterwards; the pause
// prompt still goes to standard output.
TEST_F(Redirect, PrintFileHoldsExactlyTheRecordsOfTheRun) {
    write_file(path("out.txt"), std::string(5000, 'x'));
    program_result r = run(analysis_replies + "\n", {{"VEX_PRINT", "  out.txt  "}});
    EXPECT_EQ(r.out, pause_prompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(read_file(path("out.txt")), analysis_run);
}

TEST_F(Redirect, PrintFileIsCreatedWhereverTheNamePoints) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct Case {
        const char* value;
        const char* file;
    } cases[] = {{"NUL", "NUL"}, {"PRN.txt", "PRN.txt"}, {"./sub/../sub//o", "sub/o"}};
    for (const Case& c : cases) {
        program_result r = run("3\n\n", {{"VEX_PRINT", c.value}});
        EXPECT_EQ(r.out, pause_prompt) << c.value;
        EXPECT_EQ(read_file(path(c.file)), menu) << c.value;
        EXPECT_EQ(r.exit_code(), 0);
    }
    program_result absolute = run("3\n\n", {{"VEX_PRINT", path("abs.txt")}});
    EXPECT_EQ(read_file(path("abs.txt")), menu);
}

TEST_F(Redirect, PrintDevicesAndBlankValues) {
    struct Case {
        const char* value;
        bool to_error_stream;
    } cases[] = {{"con", false},  {"CON", false}, {" CONOUT$ ", false},
                 {"user", false}, {"ERR", true},  {"err", true},
                 {"", false},     {"   ", false}, {"/dev/null", false}};
    for (const Case& c : cases) {
        program_result r = run("3\n\n", {{"VEX_PRINT", c.value}});
        const bool null_device = std::string(c.value) == "/dev/null";
        const std::string records = null_device ? "" : menu;
        EXPECT_EQ(r.out, (c.to_error_stream ? "" : records) + pause_prompt) << c.value;
        EXPECT_EQ(r.err, c.to_error_stream ? records : "") << c.value;
        EXPECT_EQ(r.exit_code(), 0) << c.value;
    }
}

// A FIFO gets the records as a writer would send them and sees their end when the run is
// over.
TEST_F(Redirect, PrintFifo) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file(path("fifo")); });
    program_result r = run("3\n\n", {{"VEX_PRINT", "fifo"}});
    reader.join();
    EXPECT_EQ(received, menu);
    EXPECT_EQ(r.out, pause_prompt);
    EXPECT_EQ(r.exit_code(), 0);
}

// The job runs from the file without typing; the pause still reads standard input.
TEST_F(Redirect, ReadFileRunsTheJob) {
    write_file(path("replies.txt"), analysis_replies);
    program_result r = run("\n", {{"VEX_READ", "  replies.txt  "}});
    EXPECT_EQ(r.out, analysis_run + pause_prompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code(), 0);
}

// The pause reads standard input and runs what it gets; a command typed there would be
// lost if the replies file had read ahead into standard input.
TEST_F(Redirect, ReadFileLeavesStandardInputToThePause) {
    write_file(path("replies.txt"), "3\n");
    program_result r = run("echo typed\n\n", {{"VEX_READ", "replies.txt"}});
    EXPECT_EQ(r.out, menu + pause_prompt + "typed\n" + pause_prompt);
    EXPECT_EQ(r.exit_code(), 0);
}

TEST_F(Redirect, ReadFifo) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = open(path("fifo").c_str(), O_WRONLY);
        // Two pieces, so that the reader meets a short read in the middle of a line.
        ASSERT_EQ(write(fd, "1\n4.", 4), 4);
        usleep(100000);
        ASSERT_EQ(write(fd, "4\n1.6\n3.0\n", 10), 10);
        close(fd);
    });
    program_result r = run("\n", {{"VEX_READ", "fifo"}});
    writer.join();
    EXPECT_EQ(r.out, analysis_run + pause_prompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code(), 0);
}

// The files of both units are closed for the commands the pause runs.
TEST_F(Redirect, CommandsOfThePauseInheritNeitherFile) {
    write_file(path("replies.txt"), "3\n");
    program_result r = run("ls -l /proc/$$/fd | grep -c microstrip-redirect\n\n",
                           {{"VEX_READ", "replies.txt"}, {"VEX_PRINT", "out.txt"}});
    EXPECT_EQ(r.out, pause_prompt + "0\n" + pause_prompt);
    EXPECT_EQ(read_file(path("out.txt")), menu);
}

} // namespace
