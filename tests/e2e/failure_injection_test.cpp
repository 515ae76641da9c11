// Failures injected from outside the built program: standard streams that fail, are closed
// or are of the wrong kind, the end of the input at every question, and VEX_PRINT and
// VEX_READ naming what cannot be used. Each case checks the exact bytes on both streams
// and the exit status. Reports are stable with VEX_DISABLE_STACK_TRACE=1.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

extern char** environ;

namespace {

std::string prompt(const std::string& text) {
    return "\r\n" + text + "\r\n\r\n";
}

const std::string menu = prompt("An ANALYSIS problem (1) or a DESIGN problem (2)?");
const std::string ask_er = prompt("Input the dielectric constant of the substrate");
const std::string ask_h = prompt("Input the height of the substrate (Unit: mm)");
const std::string ask_w = prompt("Input the width of the microstrip (Unit: mm)");
const std::string ask_z0 =
    prompt("Input the desired characteristic impedance of the microstrip (Unit: ohm)");
const std::string design_results = prompt("Width of the MS Line is:     3.059  mm") +
                                   prompt("Relative error is:      0.47%") +
                                   prompt("Want to get the length of MS to obtainthe desired "
                                          "phase shift? Yes(1), No(2)");
const std::string ask_f = prompt("Input the operating frequency (Unit: GHz)");
const std::string ask_phi = prompt("Input the desired phase shift (Unit: Deg)");
const std::string analysis_run = menu + ask_er + ask_h + ask_w + prompt("Zc is:    50.821   Ohms");
const std::string pause_prompt = "Vexlan Pause - Enter command<CR> or <CR> to continue.\n";

std::string report(unsigned number, const char* text, int unit, const std::string& file) {
    return "vexrtl: severe (" + std::to_string(number) + "): " + text + ", unit " +
           std::to_string(unit) + ", file " + file + "\r\r\n";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// How the program is started: what its standard streams are, as whom, where.
struct setup {
    std::string input;                      // standard input: a regular file with these bytes
    std::optional<std::string> stdin_path;  // ... or this path, opened for reading
    bool stdin_closed = false;              // ... or closed
    std::optional<std::string> stdout_path; // standard output: this path, opened for writing
    int stdout_fd = -1;                     // ... or this descriptor
    bool stdout_closed = false;             // ... or closed; otherwise a file that is read back
    bool unprivileged = false;              // run as nobody, so that permissions bite
    std::map<std::string, std::string> env;
    std::string cwd;
    std::function<void()> after_start; // runs in the test once the program has started
};

struct outcome {
    std::string out, err;
    int status = 0;
    int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    int signal() const { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
};

constexpr uid_t nobody = 65534;

class FailureInjection : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_temp_directory("microstrip-inject");
        // Open to the unprivileged runs as well.
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    }
    void TearDown() override {
        std::string command = "chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    outcome run(const setup& s) {
        const std::string in_file = path(".stdin"), out_file = path(".stdout"),
                          err_file = path(".stderr");
        write_file(in_file, s.input, 0644);
        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            if (entry.rfind("VEX", 0) != 0 && entry.rfind("vexl_", 0) != 0 &&
                entry.rfind("zarvex_", 0) != 0)
                env_strings.push_back(entry);
        }
        env_strings.push_back("VEX_DISABLE_STACK_TRACE=1");
        for (const auto& [name, value] : s.env)
            env_strings.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env_strings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string cwd = s.cwd.empty() ? dir : s.cwd;
        const bool drop = s.unprivileged && geteuid() == 0;
        // The built program may stand where nobody can reach it (a private clone): the
        // unprivileged runs start a copy of it in the scratch folder.
        const std::string program = drop ? reachable_program() : std::string(MICROSTRIP_BIN);

        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            auto place = [](int fd, int target) {
                if (fd < 0) _exit(120 + target);
                if (fd != target) {
                    dup2(fd, target);
                    close(fd);
                }
            };
            int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (s.stdout_fd >= 0)
                place(dup(s.stdout_fd), 1);
            else if (!s.stdout_closed)
                place(open(s.stdout_path ? s.stdout_path->c_str() : out_file.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0666),
                      1);
            if (!s.stdin_closed)
                place(open(s.stdin_path ? s.stdin_path->c_str() : in_file.c_str(), O_RDONLY), 0);
            place(err, 2);
            if (s.stdout_closed) close(1);
            if (s.stdin_closed) close(0);
            if (drop && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
                _exit(125);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            exec_target_program(program, envp.data());
            _exit(127);
        }
        if (s.after_start) s.after_start();
        outcome r;
        waitpid(pid, &r.status, 0);
        r.out = read_file(out_file);
        r.err = read_file(err_file);
        return r;
    }

    void skip_unless_permissions_bite() {
        if (geteuid() != 0 && access(path(".").c_str(), W_OK) != 0)
            GTEST_SKIP() << "the scratch directory is not writable";
        if (geteuid() == 0 && !reachable_by_others(dir))
            GTEST_SKIP() << "the temporary folder " << temp_folder()
                         << " cannot be reached by an unprivileged user; set TMPDIR";
    }

    // A copy of the program under test in its own folder of the scratch folder, which an
    // unprivileged user can read and run wherever the build stands.
    std::string reachable_program() {
        const std::string copy = path("bin/microstrip");
        if (access(copy.c_str(), X_OK) == 0) return copy;
        if (mkdir(path("bin").c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make " + path("bin"));
        std::filesystem::copy_file(MICROSTRIP_BIN, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        if (chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("cannot chmod " + copy);
        return copy;
    }

    std::string dir;
};

// The end of the input from a regular file at each question of both jobs is message 24 on
// the keyboard unit, after every record up to that question; at the pause it is the
// normal end of the run.
TEST_F(FailureInjection, EndOfInputAtEveryQuestion) {
    const std::string design = "2\n4.4\n1.6\n50\n";
    const std::string eof = report(24, "end-of-file during read", -4, "CONIN$");
    struct Case {
        std::string input, out, err;
        int status;
    } cases[] = {
        {"", menu, eof, 24},
        {"1\n", menu + ask_er, eof, 24},
        {"1\n4.4\n", menu + ask_er + ask_h, eof, 24},
        {"1\n4.4\n1.6\n", menu + ask_er + ask_h + ask_w, eof, 24},
        {"1\n4.4\n1.6\n3.0\n", analysis_run + pause_prompt, "", 0},
        {"2\n", menu + ask_er, eof, 24},
        {"2\n4.4\n", menu + ask_er + ask_h, eof, 24},
        {"2\n4.4\n1.6\n", menu + ask_er + ask_h + ask_z0, eof, 24},
        {design, menu + ask_er + ask_h + ask_z0 + design_results, eof, 24},
        {design + "1\n", menu + ask_er + ask_h + ask_z0 + design_results + ask_f, eof, 24},
        {design + "1\n2.4\n", menu + ask_er + ask_h + ask_z0 + design_results + ask_f + ask_phi,
         eof, 24},
    };
    for (const Case& c : cases) {
        outcome r = run({.input = c.input});
        EXPECT_EQ(r.out, c.out) << "input [" << c.input << "]";
        EXPECT_EQ(r.err, c.err) << "input [" << c.input << "]";
        EXPECT_EQ(r.exit_code(), c.status) << "input [" << c.input << "]";
    }
}

TEST_F(FailureInjection, StandardOutputThatCannotBeWritten) {
    const std::string failed = report(38, "error during write", -1, "CONOUT$");
    outcome full = run({.input = "3\n\n", .stdout_path = "/dev/full"});
    EXPECT_EQ(full.err, failed);
    EXPECT_EQ(full.exit_code(), 38);

    outcome closed = run({.input = "3\n\n", .stdout_closed = true});
    EXPECT_EQ(closed.err, failed);
    EXPECT_EQ(closed.exit_code(), 38);

    // A unit connected by a device name carries that name, as given.
    outcome named =
        run({.input = "3\n\n", .stdout_path = "/dev/full", .env = {{"VEX_PRINT", " Con "}}});
    EXPECT_EQ(named.err, report(38, "error during write", -1, "Con"));
    EXPECT_EQ(named.exit_code(), 38);
}

// A write to a pipe whose reader has gone fails like any other write, not by SIGPIPE.
TEST_F(FailureInjection, StandardOutputPipeWithoutReader) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    outcome r = run({.input = "3\n\n", .stdout_fd = fds[1]});
    close(fds[1]);
    EXPECT_EQ(r.signal(), 0);
    EXPECT_EQ(r.err, report(38, "error during write", -1, "CONOUT$"));
    EXPECT_EQ(r.exit_code(), 38);
}

TEST_F(FailureInjection, StandardInputThatCannotBeRead) {
    const std::string failed = report(39, "error during read", -4, "CONIN$");
    outcome closed = run({.stdin_closed = true});
    EXPECT_EQ(closed.out, menu);
    EXPECT_EQ(closed.err, "vexrtl: Bad file descriptor\r\r\n" + failed);
    EXPECT_EQ(closed.exit_code(), 39);

    outcome directory = run({.stdin_path = dir});
    EXPECT_EQ(directory.out, menu);
    EXPECT_EQ(directory.err, "vexrtl: Is a directory\r\r\n" + failed);
    EXPECT_EQ(directory.exit_code(), 39);
}

// A FIFO whose writer goes away after the menu answer: the end of a pipe's data is the
// writer gone, reported with the system's words for a broken pipe.
TEST_F(FailureInjection, StandardInputFifoWhoseWriterGoesAway) {
    const std::string fifo = path("replies");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    outcome r = run({.stdin_path = fifo, .after_start = [&] {
                         int fd = open(fifo.c_str(), O_WRONLY);
                         ASSERT_GE(fd, 0);
                         ASSERT_EQ(write(fd, "1\n", 2), 2);
                         close(fd);
                     }});
    EXPECT_EQ(r.out, menu + ask_er);
    EXPECT_EQ(r.err, "vexrtl: Broken pipe\r\r\n" + report(39, "error during read", -4, "CONIN$"));
    EXPECT_EQ(r.exit_code(), 39);
}

// VEX_PRINT naming what cannot take the records: the first statement stops before it
// writes anything, and nothing reaches standard output.
TEST_F(FailureInjection, PrintFileThatCannotBeOpened) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct Case {
        std::string value, err;
        int status;
    } cases[] = {
        {"missing/out.txt", report(29, "file not found", -1, path("missing/out.txt")), 29},
        {"sub", report(30, "open failure", -1, path("sub")), 30},
        {"/", report(30, "open failure", -1, "/"), 30},
        {std::string(256, 'n'), "", 43},
    };
    for (const Case& c : cases) {
        outcome r = run({.input = "3\n\n", .env = {{"VEX_PRINT", c.value}}});
        EXPECT_EQ(r.out, "") << c.value;
        if (c.err.empty())
            EXPECT_NE(r.err.find("vexrtl: severe (43): file name specification error"), r.err.npos);
        else
            EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code(), c.status) << c.value;
    }
}

TEST_F(FailureInjection, PrintFileWithoutPermission) {
    skip_unless_permissions_bite();
    if (IsSkipped()) return;
    write_file(path("ro.txt"), "kept\n", 0444);
    write_file(path("none.txt"), "kept\n", 0000);
    ASSERT_EQ(mkdir(path("locked").c_str(), 0555), 0);
    struct Case {
        std::string value, err;
        int status;
    } cases[] = {
        {"ro.txt", report(47, "write to READONLY file", -1, path("ro.txt")), 47},
        {"none.txt", report(9, "permission to access file denied", -1, path("none.txt")), 9},
        {"locked/new.txt",
         report(9, "permission to access file denied", -1, path("locked/new.txt")), 9},
    };
    for (const Case& c : cases) {
        outcome r = run({.input = "3\n\n", .unprivileged = true, .env = {{"VEX_PRINT", c.value}}});
        EXPECT_EQ(r.out, "") << c.value;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code(), c.status) << c.value;
    }
    EXPECT_EQ(read_file(path("ro.txt")), "kept\n");
}

TEST_F(FailureInjection, ReadFileThatCannotBeOpened) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct Case {
        std::string value, err;
        int status;
    } cases[] = {
        {"missing.txt", report(29, "file not found", -4, path("missing.txt")), 29},
        {"NUL", report(29, "file not found", -4, path("NUL")), 29},
        {"sub/", "vexrtl: Is a directory\r\r\n" + report(30, "open failure", -4, path("sub/")), 30},
        {std::string(257, 'r'),
         report(43, "file name specification error", -4, std::string(257, 'r')), 43},
        // /dev/null opens; its end is the end of the input.
        {"/dev/null", report(24, "end-of-file during read", -4, "/dev/null"), 24},
    };
    for (const Case& c : cases) {
        outcome r = run({.input = "1\n\n", .env = {{"VEX_READ", c.value}}});
        EXPECT_EQ(r.out, menu) << c.value;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code(), c.status) << c.value;
    }
}

// A file that can be read but not written is opened for reading alone; one that cannot
// be read at all is message 9.
TEST_F(FailureInjection, ReadFilePermissions) {
    skip_unless_permissions_bite();
    if (IsSkipped()) return;
    write_file(path("ro.txt"), "1\n4.4\n1.6\n3.0\n", 0444);
    write_file(path("none.txt"), "1\n", 0000);
    outcome ro = run({.input = "\n", .unprivileged = true, .env = {{"VEX_READ", "ro.txt"}}});
    EXPECT_EQ(ro.out, analysis_run + pause_prompt);
    EXPECT_EQ(ro.err, "");
    EXPECT_EQ(ro.exit_code(), 0);

    outcome none = run({.input = "\n", .unprivileged = true, .env = {{"VEX_READ", "none.txt"}}});
    EXPECT_EQ(none.out, menu);
    EXPECT_EQ(none.err, report(9, "permission to access file denied", -4, path("none.txt")));
    EXPECT_EQ(none.exit_code(), 9);
}

} // namespace
