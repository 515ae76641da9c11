/*
 * Checks a file writer that gathers new contents in a temporary file and puts them in the target's
 * place only on commit. Each test works in a fresh folder, writes through the descriptor with the
 * system call, then reads back the target and the folder's entries: a leftover temporary file
 * shows up as an extra entry. The cases cover a commit, an abandoned write, death by signal or
 * exit in a forked child, symbolic links, and targets that cannot be opened.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.hpp"

#include "tools/mline/files/atomic_file.hpp"

using mline::atomic_file;

namespace {

// A fresh folder for one test, removed with what it holds.
class scratch_folder : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = make_temp_directory("mline_atomic"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::vector<std::string> entries() const { return folder_entries(dir_); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file on
    // return. This member hides the system call inside the tests, which therefore spell it
    // ::write.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + "/" + name) << text;
    }
    std::string dir_;
};

using AtomicFile = scratch_folder;

} // namespace

TEST_F(AtomicFile, CommitReplacesTheTargetWhole) {
    write("out.csv", "old\n");
    ::chmod((dir_ + "/out.csv").c_str(), 0640);
    {
        atomic_file f(dir_ + "/out.csv");
        ASSERT_GE(f.fd(), 0) << f.error();
        ASSERT_EQ(::write(f.fd(), "new\n", 4), 4);
        EXPECT_EQ(read("out.csv"), "old\n"); // untouched until the commit
        // The target and the temporary file, which lives in the same folder until the commit.
        EXPECT_EQ(entries().size(), 2u);
        EXPECT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(read("out.csv"), "new\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
    struct stat st {};
    ::stat((dir_ + "/out.csv").c_str(), &st);
    // The mask drops the file type bits and keeps the permissions, 0640 from the chmod above.
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the replaced file's mode
}

TEST_F(AtomicFile, AbandonedFileLeavesTheTargetAsItWas) {
    write("out.csv", "old\n");
    {
        // The inner block ends without a commit, so the destructor has run before the checks
        // below.
        atomic_file f(dir_ + "/out.csv");
        ASSERT_EQ(::write(f.fd(), "half", 4), 4);
    }
    EXPECT_EQ(read("out.csv"), "old\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
}

TEST_F(AtomicFile, MissingFolderIsAnError) {
    atomic_file f(dir_ + "/no/such/out.csv");
    EXPECT_LT(f.fd(), 0);
    EXPECT_FALSE(f.error().empty());
    EXPECT_FALSE(f.commit());
}

// Every ending in the middle of writing removes the temporary file: a signal, which then
// ends the process as it would have, and exit, which runs no destructor; the target keeps
// its old contents.
TEST_F(AtomicFile, EveryEndingRemovesTheTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,
                    SIGVTALRM, SIGPROF, SIGXCPU}) {
        write("out.csv", "old\n");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SIGQUIT, SIGABRT and SIGXCPU dump core by default; a zero limit keeps the children
            // from leaving core files.
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            atomic_file f(dir_ + "/out.csv");
            // A failed open also ends here, since writing to a negative descriptor returns -1.
            // _exit skips the exit handlers inherited from the test process, and the parent sees a
            // normal exit instead of a signal.
            if (::write(f.fd(), "partial", 7) != 7) ::_exit(3);
            ::raise(sig);
            ::_exit(4); // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig);
        }
        EXPECT_EQ(read("out.csv"), "old\n");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"}) << "signal " << sig;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Held by a pointer that is never deleted, so only work done at exit can remove the
        // temporary file.
        static atomic_file* f = new atomic_file(dir_ + "/out.csv");
        if (::write(f->fd(), "partial", 7) != 7) ::_exit(3);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // out.csv is still there from the last round of the loop above.
    EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
}

// A chain of symbolic links, relative ones taken from their own folder, ends at the file
// replaced; a dangling one names the file made. The links stay as they are.
TEST_F(AtomicFile, SymbolicLinksNameTheFileReplaced) {
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
    write("sub/real.csv", "old\n");
    ASSERT_EQ(::symlink("real.csv", (dir_ + "/sub/inner").c_str()), 0);
    // outer leads to sub/inner, whose text real.csv counts from sub, giving sub/real.csv; taken
    // from the top folder it would name a file that does not exist.
    ASSERT_EQ(::symlink("sub/inner", (dir_ + "/outer").c_str()), 0);
    ASSERT_EQ(::symlink((dir_ + "/sub/new.csv").c_str(), (dir_ + "/dangling").c_str()), 0);
    for (const char* link : {"outer", "dangling"}) {
        atomic_file f(dir_ + "/" + link);
        ASSERT_GE(f.fd(), 0) << f.error();
        ASSERT_EQ(::write(f.fd(), "new\n", 4), 4);
        ASSERT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(read("sub/real.csv"), "new\n");
    EXPECT_EQ(read("sub/new.csv"), "new\n");
    struct stat st {};
    for (const char* link : {"outer", "dangling", "sub/inner"}) {
        // lstat looks at the link itself, where stat would follow it and report the regular file.
        ASSERT_EQ(::lstat((dir_ + "/" + link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    // A link to itself never reaches a file, so opening must give up with an error.
    ASSERT_EQ(::symlink("loop", (dir_ + "/loop").c_str()), 0);
    atomic_file loop(dir_ + "/loop");
    EXPECT_LT(loop.fd(), 0);
    EXPECT_FALSE(loop.error().empty());
}

TEST_F(AtomicFile, DirectoryIsRefused) {
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
    atomic_file f(dir_ + "/sub");
    EXPECT_LT(f.fd(), 0);
    EXPECT_EQ(f.error(), "it is a directory");
    EXPECT_EQ(entries(), std::vector<std::string>{"sub"});
}
