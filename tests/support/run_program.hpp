// Runs the built program (or any command) with given standard input and environment and
// collects standard output, standard error and the wait status.
#pragma once

#include <sys/resource.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct program_result {
    std::string out;
    std::string err;
    int status = 0; // raw wait status
    bool exited() const;
    int exit_code() const; // WEXITSTATUS; -1 when the process did not exit normally
    int signal() const;    // WTERMSIG; 0 when it was not killed by a signal
};

struct program_options {
    std::string input;                         // bytes fed to standard input, then it is closed
    std::map<std::string, std::string> env;    // added to (or overriding) the environment
    std::vector<std::string> unset;            // removed from the environment
    std::string cwd;                           // working directory; empty: the current one
    std::optional<std::string> stdin_file;     // standard input from this file instead of a pipe
    std::vector<std::string> args;             // extra command-line arguments
    std::optional<std::string> stdout_file;    // standard output appended to this file instead
    bool stdout_reader_gone = false;           // standard output a pipe whose reader has gone
    bool stderr_reader_gone = false;           // the same for standard error
    std::optional<rlim_t> file_size_limit;     // RLIMIT_FSIZE of the program, in bytes
    std::optional<rlim_t> address_space_limit; // RLIMIT_AS of the program, in bytes
    // A hang's limit, not a speed check: the field solver's runs take several times longer
    // under the sanitizers and the aarch64 emulator on a loaded machine.
    int timeout_seconds = 300;
};

// The environment of a program under test: this process's environment without its VEX
// switches and dump flags (so that a developer's shell cannot change the results), less
// unset, with env added or overriding.
std::vector<std::string> program_environment(const std::map<std::string, std::string>& env,
                                             const std::vector<std::string>& unset = {});

// Runs path with the options. The VEX_ switches of the test's own environment are removed
// first so that a developer's shell cannot change the results, and the program starts
// with every signal at its default action, as a shell starts a foreground command.
program_result run_program(const std::string& path, const program_options& options = {});

// A program built with the tests (for the target processor), run through the emulator
// when the target is another processor.
program_result run_target_program(const std::string& path, const program_options& options = {});

// The microstrip binary built with the tests.
program_result run_microstrip(const program_options& options = {});

// The command line that starts the program under test with args: the program itself, or,
// when it was built for another processor, the emulator that runs it. The first entry is
// the file to execute.
std::vector<std::string> microstrip_command(const std::vector<std::string>& args = {});

// Replaces this process by the program under test with that environment (the current one
// when envp is null), through the emulator where there is one; returns only on failure.
void exec_microstrip(char* const* envp = nullptr);

// The same for the program at path, built for the target processor (a copy of the program
// under test, say).
void exec_target_program(const std::string& path, char* const* envp = nullptr);

// Standard error of the program under test without the line the emulator adds when the
// program ends by a signal ("qemu: uncaught target signal ..."): that line is not the
// program's. Unchanged when there is no emulator.
std::string without_emulator_notice(const std::string& err);

// Whether the program and the tests run under an emulator, which forwards signals and
// faults in its own way and offers no tracer.
bool under_emulator();

// g++ tells a sanitizer by a macro of its own, clang by __has_feature.
#if defined(__has_feature)
#define MICROSTRIP_HAS_FEATURE(name) __has_feature(name)
#else
#define MICROSTRIP_HAS_FEATURE(name) 0
#endif

// True when the tests and the programs they run are built with AddressSanitizer, which
// brings its own allocator and needs more address space than a tight limit leaves.
constexpr bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__) || MICROSTRIP_HAS_FEATURE(address_sanitizer)
    return true;
#else
    return false;
#endif
}

// True when the tests and the programs they run are built with ThreadSanitizer, whose
// run-time takes over signal delivery and stands, without frame records, between the
// program and the C library.
constexpr bool built_with_thread_sanitizer() {
#if defined(__SANITIZE_THREAD__) || MICROSTRIP_HAS_FEATURE(thread_sanitizer)
    return true;
#else
    return false;
#endif
}

// The CR LF that ends every record: "\r\n".
std::string crlf_lines(std::initializer_list<const char*> records);
