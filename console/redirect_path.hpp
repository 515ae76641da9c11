// Turning the value of VEX_PRINT or VEX_READ into a name: trimming, and making it absolute
// against the current directory. Pure text work apart from reading the current directory.
#pragma once

#include <string>
#include <string_view>

// The value without its leading and trailing blanks (spaces and tabs).
std::string vex_trim_blanks(std::string_view value);

// The current directory, whatever its length; empty when the system cannot tell it (for
// example when the directory has been removed).
std::string vex_current_directory();

// path made absolute against directory: a relative path is appended to it. Empty "." and
// repeated "/" components are dropped; ".." is kept, since with symbolic links it need not
// mean the parent of the text before it. A trailing "/" stays. An empty directory leaves a
// relative path as it is.
std::string vex_absolute_against(std::string_view directory, std::string_view path);

// vex_absolute_against the current directory.
std::string vex_absolute_path(std::string_view path);
