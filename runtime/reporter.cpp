// The reporter: composes a report, appends the traceback and writes it. It always returns;
// ending the run after a severe report is the caller's business.
#include "runtime/reporter.hpp"
#include "runtime/test_control.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "runtime/env.hpp"
#include "runtime/fault_context.hpp"
#include "runtime/report_compose.hpp"
#include "runtime/report_stream.hpp"
#include "runtime/signal_safe_format.hpp"
#include "runtime/traceback.hpp"

namespace {

constexpr std::size_t report_size = 16384;
// Room for the text-mode translation of a full report (every byte a line feed at worst),
// so that a report and its traceback leave in one write request.
constexpr std::size_t scratch_size = 2 * report_size;

std::atomic<int> failing_allocations{0};
std::atomic<vex_debug_fault_fn> debug_fault{nullptr};
std::atomic<unsigned> reports_displayed{0};

// Report buffers come from mmap rather than the heap: the fault handler reports from a
// signal handler, possibly after a fault inside malloc. Fresh anonymous pages are zeroed,
// which is the state a report buffer starts in.
char* map_zeroed(std::size_t size) {
    if (failing_allocations.load() > 0) {
        failing_allocations.fetch_sub(1);
        return nullptr;
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

void unmap(char* p, std::size_t size) {
    if (p != nullptr) ::munmap(p, size);
}

// One report being assembled: the 16 KiB buffer with its translation scratch when it could
// be obtained, else a buffer of exactly the report's size, else nothing.
struct report_buffer {
    char* data = nullptr;
    std::size_t size = 0;
    std::size_t mapped = 0;
    bool full = false; // the 16 KiB buffer: the traceback may be appended

    report_buffer() = default;
    report_buffer(const report_buffer&) = delete;
    report_buffer& operator=(const report_buffer&) = delete;
    ~report_buffer() { unmap(data, mapped); }

    bool obtain_full() {
        data = map_zeroed(report_size + scratch_size);
        if (data == nullptr) return false;
        size = report_size;
        mapped = report_size + scratch_size;
        full = true;
        return true;
    }
    bool obtain_exact(std::size_t needed) {
        data = map_zeroed(needed);
        if (data == nullptr) return false;
        size = needed;
        mapped = needed;
        return true;
    }
    char* scratch() const { return full ? data + report_size : nullptr; }
};

void display(const char* report, std::size_t length, char* scratch) {
    vex_settle_error_stream();
    if (const char* log = std::getenv("VEX_DIAGNOSTIC_LOG_FILE"))
        vex_append_text_to_file(log, report, length, scratch, scratch_size);
    if (!vex_env_true("VEX_DISABLE_DIAGNOSTIC_DISPLAY"))
        vex_write_text(STDERR_FILENO, report, length, scratch, scratch_size);
    reports_displayed.fetch_add(1);
}

// Writes a report composed by compose(out, size) -> length (vex_format convention), with the
// traceback when asked for and possible, and with the bare number when no buffer at all
// can be had.
template <typename Compose>
void write_report(Compose compose, bool with_traceback, int number) {
    report_buffer buffer;
    if (buffer.obtain_full()) {
        compose(buffer.data, buffer.size);
        vex_fault_context* context = vex_current_fault_context();
        if (with_traceback && context != nullptr && !vex_env_true("VEX_DISABLE_STACK_TRACE"))
            vex_traceback(context, buffer.data, buffer.size);
        buffer.data[buffer.size - 1] = '\0';
        display(buffer.data, std::strlen(buffer.data), buffer.scratch());
        return;
    }
    std::size_t needed = compose(nullptr, 0) + 1;
    if (buffer.obtain_exact(needed)) {
        compose(buffer.data, buffer.size);
        display(buffer.data, std::strlen(buffer.data), nullptr);
        return;
    }
    char digits[16];
    const std::size_t n = vex_format(digits, sizeof digits, "%d", number);
    display(digits, n, nullptr);
}

// The debug fault replaces a severe report when VEX_GENERATE_DEBUG_EXCEPTION asks for it
// and the fault handler is ready to take it (its hook installed, context present, no fault
// in progress); the non-continuable fault itself is never replaced, or the two would chase
// each other.
bool debug_fault_replaces_report(vex_code code) {
    vex_fault_context* context = vex_current_fault_context();
    return code != vex_severe(VEX_MSG_NONCONTINUABLE) && debug_fault.load() != nullptr &&
           context != nullptr && !context->fault_in_progress &&
           vex_env_true("VEX_GENERATE_DEBUG_EXCEPTION");
}

} // namespace

unsigned vex_reports_displayed() {
    return reports_displayed.load();
}

void vex_fail_report_buffers_for_test(int count) {
    failing_allocations.store(count);
}

void vex_set_debug_fault_hook(vex_debug_fault_fn hook) {
    debug_fault.store(hook);
}

namespace {

int report_message(vex_code code, const vex_message_values& values) {
    if (!vex_values_suit(code, values)) return vex_report_internal_check("reporter.cpp", __LINE__);
    char text[vex_text_area];
    vex_compose_message(text, code, values);

    const int number = vex_number_of(code);
    const bool severe = vex_severity_of(code) == VEX_SEVERE;
    if (severe && debug_fault_replaces_report(code)) debug_fault.load()();

    write_report(
        [&](char* out, std::size_t size) { return vex_compose_vexrtl(out, size, code, text); },
        severe, number);
    return number;
}

} // namespace

int vex_report(vex_code code) {
    return report_message(code, vex_message_values::none());
}
int vex_report_unit(vex_code code, int unit_number, const char* file_name) {
    return report_message(code, vex_message_values::unit_file(unit_number, file_name));
}
int vex_report_event(vex_code code, const char* event_name) {
    return report_message(code, vex_message_values::event_name(event_name));
}
int vex_report_exception(vex_code code, long exception_code) {
    return report_message(code, vex_message_values::exception_code(exception_code));
}
int vex_report_internal_check(const char* source_file, int line) {
    return report_message(vex_severe(VEX_MSG_INTERNAL_CHECK),
                          vex_message_values::source_line(source_file, line));
}

void vex_report_math(int number, const char* text) {
    // A math report is always severe and takes the same path as a severe vexrtl report.
    if (debug_fault_replaces_report(vex_severe(static_cast<unsigned>(number))))
        debug_fault.load()();
    write_report(
        [&](char* out, std::size_t size) { return vex_compose_math(out, size, number, text); },
        true, number);
}

int vex_report_io(vex_post_action post_action, vex_code code, vex_unit& unit) {
    // The name is copied before the post-action, which may clear the unit's state; the
    // message area cuts anything longer than this anyway.
    char name[vex_text_area];
    const char* source = unit.file_name.empty() ? "\"Unknown\"" : unit.file_name.c_str();
    vex_format(name, sizeof name, "%s", source);
    const int number = unit.number;

    if (unit.os_error != 0) {
        vex_report_os_error(unit.os_error);
        unit.os_error = 0;
    }
    switch (post_action) {
    case vex_post_action::none:
        break;
    case vex_post_action::release:
        unit.release();
        break;
    case vex_post_action::reset:
        unit.reset();
        break;
    default:
        return vex_report_internal_check("reporter.cpp", __LINE__);
    }
    return vex_report_unit(code, number, name);
}

namespace {

// The system's English description of an error code, without a line end; nullptr when the
// system has none. The C library's own table, read directly: strerror_r would translate the
// text through the message catalogues, which lock and allocate.
const char* system_error_text(int os_error) {
    return strerrordesc_np(os_error);
}

} // namespace

void vex_report_os_error(int os_error) {
    const char* system_text = system_error_text(os_error);
    char line[vex_text_area];
    const std::size_t n =
        system_text == nullptr
            ? vex_format(line, sizeof line,
                         "vexrtl: FormatMessage failed for sysmem message number %i", os_error)
            : vex_format(line, sizeof line, "vexrtl: %s\r\n", system_text);
    const std::size_t length = n < sizeof line ? n : sizeof line - 1;
    vex_settle_error_stream();
    vex_write_text(STDERR_FILENO, line, length);
}
