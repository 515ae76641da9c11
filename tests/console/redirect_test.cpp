// Console redirection inside the process: the name rules, the device table, the message of
// each open failure, and the connection of both units with the exit door replaced, so that
// a failed connection is observed (bytes on standard error, condition code) without
// ending the test program.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.hpp"

#include "console/connect.hpp"
#include "console/redirect_path.hpp"
#include "console/redirect_rules.hpp"
#include "console/test_control.hpp"
#include "runtime/condition.hpp"
#include "runtime/exit_door.hpp"

extern char** environ;

namespace {

TEST(RedirectName, TrimsBlanksOnBothSides) {
    struct Case {
        const char* value;
        const char* trimmed;
    } cases[] = {
        {"  out.txt  ", "out.txt"}, {"\tcon\t", "con"}, {"a b", "a b"}, {"   ", ""}, {"", ""},
        {" \t x\t \t", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex_trim_blanks(c.value), c.trimmed) << "[" << c.value << "]";
}

TEST(RedirectName, MadeAbsoluteByTextAlone) {
    struct Case {
        const char* directory;
        const char* path;
        const char* absolute;
    } cases[] = {
        {"/home/u", "out.txt", "/home/u/out.txt"},
        {"/home/u", "./out.txt", "/home/u/out.txt"},
        {"/home/u", "a//b/./c", "/home/u/a/b/c"},
        // ".." is kept: through a symbolic link it need not be the parent of the text.
        {"/home/u", "../x", "/home/u/../x"},
        {"/home/u", "sub/", "/home/u/sub/"},
        {"/home/u", ".", "/home/u"},
        {"/home/u", "/etc//passwd", "/etc/passwd"},
        {"/", "out.txt", "/out.txt"},
        {"/home/u", "/", "/"},
        // Without a current directory a relative name stays as it is.
        {"", "out.txt", "out.txt"},
        {"/home/u", "NUL", "/home/u/NUL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex_absolute_against(c.directory, c.path), c.absolute)
            << c.directory << " + " << c.path;
}

// A working directory deeper than PATH_MAX still has a name.
TEST(RedirectName, CurrentDirectoryOfAnyLength) {
    const std::string base = make_temp_directory("microstrip-deep");
    const std::string saved = vex_current_directory();
    ASSERT_EQ(chdir(base.c_str()), 0);
    const std::string component(200, 'd');
    std::string expected = base;
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdir(component.c_str(), 0700), 0);
        ASSERT_EQ(chdir(component.c_str()), 0);
        expected += "/" + component;
    }
    ASSERT_GT(expected.size(), 4096u);
    EXPECT_EQ(vex_current_directory(), expected);
    EXPECT_EQ(vex_absolute_path("f"), expected + "/f");
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(chdir(".."), 0);
        rmdir(component.c_str());
    }
    ASSERT_EQ(chdir(saved.c_str()), 0);
    rmdir(base.c_str());
}

TEST(RedirectRules, DeviceNamesInAnyCase) {
    struct Case {
        const char* value;
        int fd;
    } cases[] = {
        {"CON", 1},     {"con", 1},   {"CONOUT$", 1}, {"conout$", 1},
        {"USER", 1},    {"uSeR", 1},  {"ERR", 2},     {"err", 2},
        {"NUL", -1},    {"PRN", -1},  {"COM1", -1},   {"CON.txt", -1},
        {"CONIN$", -1}, {"CONX", -1}, {"CO", -1},     {"/dev/stdout", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex_print_device(c.value), c.fd) << c.value;
}

TEST(RedirectRules, OpenFailureMessages) {
    struct Case {
        int error;
        bool read_only_opened;
        unsigned print_message;
        unsigned read_message;
    } cases[] = {
        {ENOENT, false, 29, 29}, {ENOTDIR, false, 29, 29},      {EACCES, false, 9, 9},
        {EACCES, true, 47, 9},   {EPERM, true, 47, 9},          {EROFS, true, 47, 30},
        {EROFS, false, 9, 30},   {ENAMETOOLONG, false, 43, 43}, {EINVAL, false, 43, 43},
        {ENXIO, false, 30, 42},  {ENODEV, false, 30, 42},       {EISDIR, false, 30, 30},
        {ELOOP, false, 30, 30},  {EMFILE, false, 30, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vex_print_open_message(c.error, c.read_only_opened), c.print_message)
            << std::strerror(c.error) << (c.read_only_opened ? ", readable" : "");
        EXPECT_EQ(vex_read_open_message(c.error), c.read_message) << std::strerror(c.error);
    }
    EXPECT_TRUE(vex_open_retry_read_only(EACCES));
    EXPECT_TRUE(vex_open_retry_read_only(EPERM));
    EXPECT_TRUE(vex_open_retry_read_only(EROFS));
    EXPECT_FALSE(vex_open_retry_read_only(ENOENT));
    EXPECT_FALSE(vex_open_retry_read_only(EISDIR));
    // Only the input unit, which never writes, takes a program being run as readable.
    EXPECT_FALSE(vex_open_retry_read_only(ETXTBSY));
    EXPECT_TRUE(vex_read_open_retry_read_only(ETXTBSY));
    for (int error : {EACCES, EPERM, EROFS, ENOENT, EISDIR})
        EXPECT_EQ(vex_read_open_retry_read_only(error), vex_open_retry_read_only(error));
}

struct exit_called {
    int status;
};

[[noreturn]] void throwing_door(int status) {
    throw exit_called{status};
}

// A file a unit opened for itself: above the standard streams, not inherited by the
// commands the pause runs, open for access.
void expect_own_file(int fd, int access) {
    EXPECT_GT(fd, 2);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, access);
}

// One connection in a scratch directory with the variables set as given; the units are
// fresh each time and kept alive, since a connected unit stays registered for the exit
// handler.
class Connect : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_temp_directory("microstrip-connect");
        saved_cwd = vex_current_directory();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
        unsetenv("VEX_PRINT");
        unsetenv("VEX_READ");
        vex_set_exit_door(throwing_door);
    }
    void TearDown() override {
        vex_set_exit_door(nullptr);
        unsetenv("VEX_PRINT");
        unsetenv("VEX_READ");
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Connects a fresh unit; returns the report on standard error and the exit status
    // when the connection ended the run.
    struct outcome {
        std::optional<int> status;
        std::string err;
    };
    template <typename Unit>
    outcome connect(Unit*& unit) {
        // Units live for the rest of the test program, as the console units do in a run:
        // a connected unit stays in the run-time's registry, which the exit handler walks.
        static std::vector<std::unique_ptr<vex_unit>> units;
        units.push_back(std::make_unique<Unit>());
        unit = static_cast<Unit*>(units.back().get());
        outcome result;
        ::testing::internal::CaptureStderr();
        try {
            if constexpr (std::is_same_v<Unit, vex_output_unit>)
                vex_connect_output(*unit);
            else
                vex_connect_input(*unit);
        } catch (const exit_called& e) {
            result.status = e.status;
        }
        result.err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    static void release(vex_output_unit* unit) {
        if (unit->owns_fd) ::close(unit->fd);
        unit->owns_fd = false;
        unit->fd = -1;
    }
    static void release(vex_input_unit* unit) {
        if (unit->owns_fd) ::close(unit->fd);
        unit->owns_fd = false;
        unit->fd = -1;
    }

    static std::string report(unsigned number, const char* text, int unit,
                              const std::string& file) {
        return "vexrtl: severe (" + std::to_string(number) + "): " + text + ", unit " +
               std::to_string(unit) + ", file " + file + "\r\r\n";
    }

    std::string dir, saved_cwd;
};

TEST_F(Connect, OutputWithoutVariableOrWithBlanksIsStandardOutput) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "   ", "\t"}) {
        if (value != nullptr) setenv("VEX_PRINT", value, 1);
        vex_output_unit* unit = nullptr;
        outcome r = connect(unit);
        EXPECT_FALSE(r.status);
        EXPECT_EQ(unit->fd, 1);
        EXPECT_EQ(unit->file_name, "CONOUT$");
        EXPECT_FALSE(unit->owns_fd);
        EXPECT_FALSE(unit->cut_after_first);
        EXPECT_TRUE(unit->connected);
    }
}

TEST_F(Connect, OutputDeviceKeepsTheNameAsGiven) {
    struct Case {
        const char* value;
        int fd;
        const char* name;
    } cases[] = {
        {"  con ", 1, "con"}, {"CONOUT$", 1, "CONOUT$"}, {"User", 1, "User"}, {" err", 2, "err"}};
    for (const Case& c : cases) {
        setenv("VEX_PRINT", c.value, 1);
        vex_output_unit* unit = nullptr;
        EXPECT_FALSE(connect(unit).status);
        EXPECT_EQ(unit->fd, c.fd) << c.value;
        EXPECT_EQ(unit->file_name, c.name);
        EXPECT_FALSE(unit->owns_fd);
    }
}

TEST_F(Connect, OutputFileIsCreatedOpenAtItsStartAndCut) {
    setenv("VEX_PRINT", " NUL ", 1);
    vex_output_unit* unit = nullptr;
    ASSERT_FALSE(connect(unit).status);
    EXPECT_EQ(unit->file_name, dir + "/NUL");
    EXPECT_TRUE(unit->owns_fd);
    EXPECT_TRUE(unit->cut_after_first);
    expect_own_file(unit->fd, O_RDWR);
    EXPECT_EQ(lseek(unit->fd, 0, SEEK_CUR), 0);
    struct stat st {};
    ASSERT_EQ(stat("NUL", &st), 0);
    EXPECT_EQ(
        st.st_mode & 0777, 0666u & ~[] {
            mode_t mask = umask(0);
            umask(mask);
            return mask;
        }());
    release(unit);
}

// /dev/null and other devices cannot be cut; writing to them works as to any file.
TEST_F(Connect, OutputDeviceFileIsNotCut) {
    setenv("VEX_PRINT", "/dev/null", 1);
    vex_output_unit* unit = nullptr;
    ASSERT_FALSE(connect(unit).status);
    EXPECT_EQ(unit->file_name, "/dev/null");
    EXPECT_TRUE(unit->owns_fd);
    EXPECT_FALSE(unit->cut_after_first);
    release(unit);
}

// A program started with standard input closed must not read the records file as input.
TEST_F(Connect, FileNeverTakesTheNumberOfAClosedStandardStream) {
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    setenv("VEX_PRINT", "out.txt", 1);
    vex_output_unit* unit = nullptr;
    outcome r = connect(unit);
    dup2(saved, 0);
    close(saved);
    ASSERT_FALSE(r.status);
    EXPECT_GT(unit->fd, 2);
    release(unit);
}

TEST_F(Connect, OutputFailuresNameTheAbsolutePath) {
    ASSERT_EQ(mkdir("sub", 0700), 0);
    struct Case {
        std::string value;
        unsigned number;
        const char* text;
        std::string file;
    } cases[] = {
        {"missing/out.txt", 29, "file not found", dir + "/missing/out.txt"},
        {" sub ", 30, "open failure", dir + "/sub"},
        {std::string(300, 'n'), 43, "file name specification error", ""},
        {},
    };
    cases[2].file = dir + "/" + cases[2].value;
    // Longer than PATH_MAX as a whole.
    std::string deep;
    for (int i = 0; i < 2100; ++i)
        deep += "d/";
    deep += "f";
    cases[3] = {deep, 43, "file name specification error", dir + "/" + deep};
    for (const Case& c : cases) {
        setenv("VEX_PRINT", c.value.c_str(), 1);
        vex_output_unit* unit = nullptr;
        outcome r = connect(unit);
        ASSERT_TRUE(r.status) << c.value;
        EXPECT_EQ(static_cast<unsigned>(*r.status), vex_severe(c.number));
        EXPECT_EQ(unit->file_name, c.file);
        EXPECT_FALSE(unit->connected);
        // The message area of the reporter cuts a long name; the start is always there.
        std::string expected = report(c.number, c.text, -1, c.file);
        EXPECT_EQ(r.err.substr(0, 80), expected.substr(0, 80));
        if (expected.size() < 300) {
            EXPECT_EQ(r.err, expected);
        }
    }
}

TEST_F(Connect, InputWithoutVariableIsStandardInput) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "  "}) {
        if (value != nullptr) setenv("VEX_READ", value, 1);
        vex_input_unit* unit = nullptr;
        EXPECT_FALSE(connect(unit).status);
        EXPECT_EQ(unit->fd, 0);
        EXPECT_EQ(unit->file_name, "CONIN$");
        EXPECT_FALSE(unit->owns_fd);
        EXPECT_TRUE(unit->connected);
    }
}

TEST_F(Connect, InputFileIsReadInBlocks) {
    ASSERT_EQ(std::system("printf '1\\n' > replies.txt"), 0);
    setenv("VEX_READ", "  replies.txt\t", 1);
    vex_input_unit* unit = nullptr;
    ASSERT_FALSE(connect(unit).status);
    EXPECT_EQ(unit->file_name, dir + "/replies.txt");
    EXPECT_TRUE(unit->owns_fd);
    EXPECT_TRUE(unit->block_reads);
    expect_own_file(unit->fd, O_RDWR);
    release(unit);
}

// A program that is being run cannot be opened for writing ("Text file busy"), but its
// bytes can be read like those of any other file.
TEST_F(Connect, InputFileThatIsBeingRunIsOpenedForReading) {
    if (access("/bin/sleep", X_OK) != 0) GTEST_SKIP() << "no /bin/sleep to run";
    ASSERT_EQ(std::system("cp /bin/sleep running"), 0);
    char program[] = "running", seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "./running", nullptr, nullptr, argv, environ), 0);
    // The spawn may return before the child has replaced itself with the program (it does
    // under an emulator): wait until the file is busy.
    bool busy = false;
    for (int i = 0; i < 400 && !busy; ++i) {
        const int fd = open("running", O_RDWR);
        busy = fd < 0 && errno == ETXTBSY;
        if (fd >= 0) close(fd);
        if (!busy) usleep(5000);
    }
    ASSERT_TRUE(busy);

    setenv("VEX_READ", "running", 1);
    vex_input_unit* unit = nullptr;
    outcome r = connect(unit);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(r.status) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(unit->file_name, dir + "/running");
    expect_own_file(unit->fd, O_RDONLY);
    release(unit);
}

// A device or a FIFO is read one byte per request: a short read there is no line end.
TEST_F(Connect, InputDeviceOrFifoIsReadByteByByte) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // Opening a FIFO for reading waits for a writer; this one never writes.
    int writer = open("fifo", O_RDWR);
    ASSERT_GE(writer, 0);
    for (const char* value : {"/dev/null", "fifo"}) {
        setenv("VEX_READ", value, 1);
        vex_input_unit* unit = nullptr;
        ASSERT_FALSE(connect(unit).status) << value;
        EXPECT_TRUE(unit->owns_fd);
        EXPECT_FALSE(unit->block_reads) << value;
        release(unit);
    }
    // Read-only: a reader end that also writes would never see the writer go away.
    close(writer);
}

TEST_F(Connect, InputFailures) {
    ASSERT_EQ(mkdir("sub", 0700), 0);
    const std::string long_name(257, 'r');
    struct Case {
        std::string value;
        std::string err;
        unsigned number;
    } cases[] = {
        {"missing.txt", report(29, "file not found", -4, dir + "/missing.txt"), 29},
        {"nodir/replies.txt", report(29, "file not found", -4, dir + "/nodir/replies.txt"), 29},
        // The system's own words come first only for an open failure.
        {"sub", "vexrtl: Is a directory\r\r\n" + report(30, "open failure", -4, dir + "/sub"), 30},
        {long_name, report(43, "file name specification error", -4, long_name), 43},
    };
    for (const Case& c : cases) {
        setenv("VEX_READ", c.value.c_str(), 1);
        vex_input_unit* unit = nullptr;
        outcome r = connect(unit);
        ASSERT_TRUE(r.status) << c.value;
        EXPECT_EQ(static_cast<unsigned>(*r.status), vex_severe(c.number)) << c.value;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(unit->os_error, 0) << "the stored error is cleared by its report";
        EXPECT_FALSE(unit->connected);
    }
}

// An absolute name of 256 characters or more gives way to the name as given, which may
// itself have up to 256.
TEST_F(Connect, InputNameLimit) {
    ASSERT_EQ(mkdir(std::string(150, 'd').c_str(), 0700), 0);
    // A relative name of length characters: a directory of 150 and a file in it.
    auto name_of = [](std::size_t length) {
        return std::string(150, 'd') + "/" + std::string(length - 151, 'f');
    };
    const std::size_t room = 256 - (dir.size() + 1);
    struct Case {
        std::size_t length;
        bool relative_name;
    } cases[] = {{room - 1, false}, {room, true}, {256, true}};
    for (const Case& c : cases) {
        const std::string value = name_of(c.length);
        ASSERT_EQ(value.size(), c.length);
        ASSERT_EQ(std::system(("printf '1\\n' > " + value).c_str()), 0);
        setenv("VEX_READ", value.c_str(), 1);
        vex_input_unit* unit = nullptr;
        ASSERT_FALSE(connect(unit).status) << c.length;
        EXPECT_EQ(unit->file_name, c.relative_name ? value : dir + "/" + value) << c.length;
        release(unit);
        unlink(value.c_str());
    }
}

} // namespace
