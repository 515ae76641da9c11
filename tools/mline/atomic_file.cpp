#include "tools/mline/atomic_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mline {

namespace {

// The temporary files not yet committed, for the signal handler. This is the process's one
// record of them; a slot's path is complete before the slot is marked in use.
constexpr int slot_count = 4;
constexpr std::size_t path_capacity = 4096;
char pending_paths[slot_count][path_capacity];
std::atomic<bool> pending_in_use[slot_count];
std::atomic<bool> handlers_installed{false};

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_pending_and_reraise(int sig) {
    for (int i = 0; i < slot_count; ++i)
        if (pending_in_use[i].load()) ::unlink(pending_paths[i]);
    // Die of the same signal, so the caller sees how the run ended.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install_handlers() {
    if (handlers_installed.exchange(true)) return;
    struct sigaction sa {};
    sa.sa_handler = remove_pending_and_reraise;
    sigemptyset(&sa.sa_mask);
    for (int s : cleanup_signals)
        sigaddset(&sa.sa_mask, s);
    for (int s : cleanup_signals) {
        struct sigaction old {};
        sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue; // left ignored, as the caller asked
        sigaction(s, &sa, nullptr);
    }
}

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

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)) {
    install_handlers();
    std::string pattern = folder_of(target_) + "." + base_of(target_) + ".XXXXXX";
    // Block the cleanup signals while the file is made and recorded, so that no signal
    // finds a file that is not yet in its slot.
    sigset_t block, previous;
    sigemptyset(&block);
    for (int s : cleanup_signals)
        sigaddset(&block, s);
    sigprocmask(SIG_BLOCK, &block, &previous);
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        error_ = std::strerror(errno);
    } else {
        temp_ = pattern;
        slot_ = claim_slot(temp_);
        if (slot_ < 0) {
            error_ = "too many output files";
            discard();
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

atomic_file::~atomic_file() {
    discard();
}

void atomic_file::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    release_slot(slot_);
    slot_ = -1;
}

bool atomic_file::commit() {
    if (fd_ < 0) return false;
    struct stat existing {};
    mode_t mode;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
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
