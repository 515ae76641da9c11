// Feeds typed bytes to the console input unit and runs read statements on them, with an
// exit door that throws so that a fatal report comes back as its condition code.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/list_read.hpp"
#include "console/test_control.hpp"
#include "console/units.hpp"
#include "runtime/condition.hpp"
#include "runtime/exit_door.hpp"

// How the bytes reach the unit.
enum class feed {
    byte_file,  // a regular file read one byte per request
    block_file, // a file read in blocks, keeping its read-ahead (a VEX_READ file)
    seek_file,  // standard input that is a regular file: blocks, then the offset moved back
    pipe,       // a pipe, one byte per request; its writer closes it after the last byte
};

inline const char* feed_name(feed how) {
    switch (how) {
    case feed::byte_file:
        return "byte_file";
    case feed::block_file:
        return "block_file";
    case feed::seek_file:
        return "seek_file";
    case feed::pipe:
        return "pipe";
    }
    return "?";
}

struct exit_called {
    int status;
};
[[noreturn]] inline void throw_exit(int status) {
    throw exit_called{status};
}

// What one statement did: the item's value afterwards, the condition code of its report
// (0 when the statement returned) and what the report wrote on standard error.
template <class T>
struct read_result {
    T value;
    vex_code failure;
    std::string err;
};

// A regular file in memory holding bytes, positioned at its start.
inline int memory_file(const std::string& bytes) {
    int fd = ::memfd_create("reply", 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

class reply_source {
  public:
    reply_source(const std::string& bytes, feed how) : how_(how) {
        if (how == feed::pipe) {
            int ends[2];
            if (::pipe(ends) != 0) std::abort();
            fd_ = ends[0];
            writer_ = std::thread([bytes, out = ends[1]] {
                // A reader that stops early closes its end; the write then fails with EPIPE
                // instead of killing the test program.
                sigset_t pipe_signal;
                sigemptyset(&pipe_signal);
                sigaddset(&pipe_signal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
                std::size_t done = 0;
                while (done < bytes.size()) {
                    ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                ::close(out);
            });
        } else {
            fd_ = memory_file(bytes);
        }
        adopt(fd_);
    }
    // Reads from a descriptor the caller owns.
    explicit reply_source(int fd, feed how = feed::byte_file) : how_(how), owned_(false) {
        fd_ = fd;
        adopt(fd);
    }
    ~reply_source() {
        if (owned_) ::close(fd_);
        if (writer_.joinable()) writer_.join();
    }
    reply_source(const reply_source&) = delete;
    reply_source& operator=(const reply_source&) = delete;

    template <class T>
    read_result<T> read(T initial, void (*statement)(T&)) {
        read_result<T> result{initial, 0, {}};
        vex_set_exit_door(throw_exit);
        testing::internal::CaptureStderr();
        try {
            statement(result.value);
        } catch (const exit_called& e) {
            result.failure = static_cast<vex_code>(e.status);
        }
        result.err = testing::internal::GetCapturedStderr();
        vex_set_exit_door(nullptr);
        return result;
    }
    read_result<std::int32_t> integer(std::int32_t initial) {
        return read(initial, vex_list_read_integer);
    }
    read_result<float> real(float initial) { return read(initial, vex_list_read_real); }

    off_t offset() const { return ::lseek(fd_, 0, SEEK_CUR); }
    feed how() const { return how_; }

  private:
    void adopt(int fd) {
        ::setenv("VEX_DISABLE_STACK_TRACE", "1", 1);
        vex_reconnect_console_input_for_test(
            fd, how_ == feed::block_file || how_ == feed::seek_file, how_ == feed::seek_file);
    }

    feed how_;
    bool owned_ = true;
    int fd_ = -1;
    std::thread writer_;
};
