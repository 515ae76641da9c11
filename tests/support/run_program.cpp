/*
 * Runs a child process with redirected standard streams, feeds its input while draining both
 * outputs in one poll loop, and returns the collected bytes with the wait status. run_program does
 * this for any executable: it prepares environment and arguments, forks, sets the child up, then
 * serves the pipes until both outputs end or the time limit passes. The target functions build on
 * it or on execve, putting the emulator in front of the program where one is configured;
 * run_target_program also strips its closing notice from standard error.
 */
#include "support/run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

// The status is waitpid's raw encoding, to be read through these three accessors: a run killed at
// the time limit gives exited() false, exit_code() -1 and signal() SIGKILL.
bool program_result::exited() const {
    return WIFEXITED(status);
}
int program_result::exit_code() const {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
int program_result::signal() const {
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Entries of env are appended last and their inherited versions dropped, so env wins over unset,
// and a VEX name given in env still gets through.
std::vector<std::string> program_environment(const std::map<std::string, std::string>& env,
                                             const std::vector<std::string>& unset) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("VEX", 0) == 0 || name == "vexl_dump_flag" || name == "zarvex_dump_flag")
            continue;
        if (env.count(name) != 0) continue;
        bool removed = false;
        for (const auto& u : unset)
            removed = removed || u == name;
        if (!removed) result.push_back(entry);
    }
    for (const auto& [name, value] : env)
        result.push_back(name + "=" + value);
    return result;
}

program_result run_program(const std::string& path, const program_options& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> env_strings = program_environment(options.env, options.unset);
    // The pointers borrow the strings' buffers, so env_strings and arg_strings must stay unchanged
    // until execve, which also needs the closing null pointers.
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings{path};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A relative stdin_file is opened before the chdir and resolves against the caller's
        // directory; stdout_file, opened after it, resolves against cwd. Setup failures leave
        // through _exit, so stdio buffers copied from the parent are not flushed twice: 125 for a
        // file or pipe, 126 for the directory, 127 for execve.
        if (options.stdin_file) {
            int fd = open(options.stdin_file->c_str(), O_RDONLY);
            if (fd < 0) _exit(125);
            dup2(fd, 0);
            close(fd);
        } else {
            dup2(in_pipe[0], 0);
        }
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // Otherwise the child would hold a write end of its own input pipe and never see the end
        // of its input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.stdout_file) {
            int fd = open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (fd < 0) _exit(125);
            dup2(fd, 1);
            close(fd);
        }
        // A pipe whose only reader is closed here: the program's first write to it fails.
        for (int fd : {1, 2}) {
            if (!(fd == 1 ? options.stdout_reader_gone : options.stderr_reader_gone)) continue;
            int gone[2];
            if (pipe(gone) != 0) _exit(125);
            dup2(gone[1], fd);
            close(gone[0]);
            close(gone[1]);
        }
        if (options.file_size_limit) {
            rlimit limit{*options.file_size_limit, *options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.address_space_limit) {
            rlimit limit{*options.address_space_limit, *options.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        // Ignored signals and the blocked mask survive execve, so both are reset here. The calls
        // for SIGKILL and SIGSTOP merely fail.
        for (int signo = 1; signo < NSIG; ++signo)
            signal(signo, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // With a write end of an output pipe still open in the parent, read would never report the end
    // and the loop would run to the time limit.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (options.stdin_file) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    } else {
        // A blocking write of a large input could stall on a full pipe while the child stalls on
        // its own unread output. Non-blocking, it takes what fits and the loop goes on to drain.
        fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    }

    program_result result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (in_fd >= 0 && options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out_pipe[0], err_fd = err_pipe[0];
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_pipe {};
    // When the child closes its input early, the write below then fails with EPIPE instead of
    // ending this process. The caller's action is restored before the return.
    sigaction(SIGPIPE, &ignore, &old_pipe);
    time_t deadline = time(nullptr) + options.timeout_seconds;
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        // The one-second wait lets the deadline be checked even while the child is silent.
        int rc = poll(fds, static_cast<nfds_t>(n), 1000);
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        if (rc <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t w =
                    write(in_fd, options.input.data() + written, options.input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // EAGAIN only means a full pipe, to be tried again; after any other error the rest
                // of the input counts as written, so the pipe is closed below.
                if (w < 0 && errno != EAGAIN) written = options.input.size();
                if (written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buf[65536];
            ssize_t r = read(fds[i].fd, buf, sizeof buf);
            std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
            if (r > 0) {
                sink.append(buf, static_cast<std::size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                close(fds[i].fd);
                (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    waitpid(pid, &result.status, 0);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    return result;
}

namespace {

std::vector<std::string> target_command(const std::string& path,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> command;
    if (under_emulator()) command.push_back(MICROSTRIP_EMULATOR);
    command.push_back(path);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

} // namespace

program_result run_microstrip(const program_options& options) {
    return run_target_program(MICROSTRIP_BIN, options);
}

program_result run_target_program(const std::string& path, const program_options& options) {
    std::vector<std::string> command = target_command(path, options.args);
    program_options through = options;
    // The first entry is left out because run_program puts the path it is given in front of args
    // itself.
    through.args.assign(command.begin() + 1, command.end());
    program_result result = run_program(command.front(), through);
    result.err = without_emulator_notice(result.err);
    return result;
}

std::string without_emulator_notice(const std::string& err) {
    if (!under_emulator()) return err;
    const std::string notice = "qemu: uncaught target signal ";
    // Searching from size - 2 skips the final newline and finds the one before the last line. With
    // "ab\n" ahead of the notice it returns 2, so start is 3 and "ab\n" remains. A notice that is
    // not the last line stays.
    const std::size_t line = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
    const std::size_t start = line == std::string::npos ? 0 : line + 1;
    if (!err.ends_with("\n") || err.compare(start, notice.size(), notice) != 0) return err;
    return err.substr(0, start);
}

std::vector<std::string> microstrip_command(const std::vector<std::string>& args) {
    return target_command(MICROSTRIP_BIN, args);
}

void exec_microstrip(char* const* envp) {
    exec_target_program(MICROSTRIP_BIN, envp);
}

// Unlike run_program, this passes the environment unfiltered, VEX switches included.
void exec_target_program(const std::string& path, char* const* envp) {
    std::vector<std::string> command = target_command(path, {});
    std::vector<char*> argv;
    for (auto& s : command)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    execve(command.front().c_str(), argv.data(), envp != nullptr ? envp : environ);
}

bool under_emulator() {
    return MICROSTRIP_EMULATOR[0] != '\0';
}

std::string crlf_lines(std::initializer_list<const char*> records) {
    std::string s;
    for (const char* r : records) {
        s += r;
        s += "\r\n";
    }
    return s;
}
