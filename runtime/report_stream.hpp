// Where reports go: standard error (possibly reopened on the VEXU0 file) and the diagnostic
// log, both written in text mode, where every line feed goes out as CR LF. Everything here
// writes with write(2) directly and allocates nothing, so the fault handler's reports (on a
// signal stack) and the console-event thread can use it.
#pragma once

#include <cstddef>

#include "runtime/write_all.hpp"

// Text-mode translation of in[0..in_size) into out[0..out_size): each LF becomes CR LF.
// Stops before an LF whose CR LF would not fit. Returns the bytes written to out and stores
// in *consumed how many input bytes they cover.
std::size_t vex_text_mode_translate(const char* in, std::size_t in_size, std::size_t* consumed,
                                    char* out, std::size_t out_size);

// Bytes the text-mode translation of text produces.
std::size_t vex_text_mode_size(const char* text, std::size_t size);

// Writes text to fd in text mode. With a scratch area of at least vex_text_mode_size bytes
// the whole text goes out in one write request; otherwise it goes out in small chunks.
void vex_write_text(int fd, const char* text, std::size_t size, char* scratch = nullptr,
                    std::size_t scratch_size = 0);

// Once per run, before the first report or system-error line: when VEXU0 names a file,
// standard error is reopened on it for appending. If the file cannot be opened (a FIFO
// that nobody reads included), standard error stays where it was, so later reports still
// reach the console.
void vex_settle_error_stream();

// Appends text, in text mode, to the file at path (created when missing); an unopenable file
// (a FIFO that nobody reads included) is skipped without notice.
void vex_append_text_to_file(const char* path, const char* text, std::size_t size,
                             char* scratch = nullptr, std::size_t scratch_size = 0);
