#include "tools/mline/files/atomic_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mline {

namespace {

// The temporary files not yet committed: the process's one record of them, read by the
// cleanup of every ending. A slot's path is complete before the slot is marked in use.
constexpr int slot_count = 4;
constexpr std::size_t path_capacity = 4096;
char pending_paths[slot_count][path_capacity];
std::atomic<bool> pending_in_use[slot_count];
std::atomic<bool> cleanup_installed{false};

// Every signal whose default action ends the process and that comes from outside it (a
// user, a shell's kill, a timer, a CPU-time limit): the faults (SEGV, BUS, FPE, ILL) leave
// the process in no state to clean up.
constexpr int cleanup_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGABRT,
                                   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// The one cleanup, safe in a signal handler: unlink is async-signal-safe and the slots are
// lock-free atomics.
void remove_pending_files() {
    for (int i = 0; i < slot_count; ++i)
        if (pending_in_use[i].exchange(false)) ::unlink(pending_paths[i]);
}

extern "C" void remove_pending_and_reraise(int sig) {
    remove_pending_files();
    // Die of the same signal, so the caller sees how the run ended.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

extern "C" void remove_pending_at_exit() {
    remove_pending_files();
}

sigset_t cleanup_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : cleanup_signals)
        sigaddset(&set, s);
    return set;
}

// Blocks the cleanup signals for its lifetime, so that no signal finds a slot half changed.
class signals_held {
  public:
    signals_held() {
        const sigset_t set = cleanup_signal_set();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

  private:
    sigset_t previous_;
};

int claim_slot(const std::string& path) {
    if (path.size() >= path_capacity) return -1;
    for (int i = 0; i < slot_count; ++i) {
        if (pending_in_use[i].load()) continue;
        std::memcpy(pending_paths[i], path.c_str(), path.size() + 1);
        pending_in_use[i].store(true);
        return i;
    }
    return -1;
}

void release_slot(int slot) {
    if (slot >= 0) pending_in_use[slot].store(false);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with every symbolic link at its end followed (a link's relative target is taken
// from the link's folder); the last one may name a file that does not exist yet.
bool follow_links(std::string path, std::string& out, std::string& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        char link[path_capacity];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : folder_of(path) + link;
    }
    error = std::strerror(ELOOP);
    return false;
}

} // namespace

void install_output_cleanup() {
    if (cleanup_installed.exchange(true)) return;
    std::signal(SIGXFSZ, SIG_IGN);
    std::atexit(remove_pending_at_exit);
    struct sigaction sa {};
    sa.sa_handler = remove_pending_and_reraise;
    sa.sa_mask = cleanup_signal_set();
    for (int s : cleanup_signals) {
        struct sigaction old {};
        sigaction(s, nullptr, &old);
        // Left ignored as the caller asked, or to the handler of whoever runs this code.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        sigaction(s, &sa, nullptr);
    }
}

atomic_file::atomic_file(const std::string& path) {
    install_output_cleanup();
    if (!follow_links(path, target_, error_)) return;
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = "it is a directory";
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) error_ = std::strerror(errno);
            return;
        }
        existed_ = true;
        mode_ = st.st_mode & 07777;
        uid_ = st.st_uid;
        gid_ = st.st_gid;
    } else if (errno != ENOENT) {
        error_ = std::strerror(errno);
        return;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    std::string pattern = folder_of(target_) + "." + base_of(target_) + ".XXXXXX";
    const signals_held held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    temp_ = pattern;
    slot_ = claim_slot(temp_);
    if (slot_ < 0) {
        error_ = "too many output files";
        discard();
    }
}

atomic_file::~atomic_file() {
    discard();
}

void atomic_file::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const signals_held held;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    release_slot(slot_);
    slot_ = -1;
}

bool atomic_file::commit() {
    if (fd_ < 0) return false;
    if (temp_.empty()) { // a device or FIFO, written in place
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            error_ = std::strerror(errno);
            return false;
        }
        return true;
    }
    // The replaced file's owner where this process may give it (as root); else its own.
    if (existed_) (void)!::fchown(fd_, uid_, gid_);
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        error_ = std::strerror(errno);
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = std::strerror(errno);
        discard();
        return false;
    }
    const signals_held held;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = std::strerror(errno);
        discard();
        return false;
    }
    temp_.clear();
    release_slot(slot_);
    slot_ = -1;
    return true;
}

} // namespace mline
