// What the two golden suites share (the dialog's sessions in tests/e2e/sessions and the line
// tool's command lines in tests/mline): the cases of a folder, their files read and, on
// purpose, rewritten, a fresh working folder with the marks that name it, the names
// GoogleTest shows, and a difference shown with its control bytes. What a case holds and
// how it is compared stays with each suite.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.hpp"

// The names of the cases in folder: every file name that ends in one of the suffixes, less
// the suffix, sorted and each once.
std::vector<std::string> golden_case_names(const std::string& folder,
                                           std::initializer_list<const char*> suffixes);

// The bytes of the file at path; false when it cannot be read.
bool read_golden_file(const std::string& path, std::string& bytes);

// Writes bytes to path, unless the file holds them already (it is then left as it is, so
// an unchanged case shows no difference); false when the file cannot be written.
bool rewrite_golden_file(const std::string& path, const std::string& bytes);

// True when the environment variable name is "1": the suite is asked to rewrite its
// expected files from what the programs do now instead of comparing.
bool golden_rewrite_requested(const char* name);

// The lines of text, without their line feeds.
std::vector<std::string> golden_lines(const std::string& text);

// text with every mark replaced by its value ("@TMP@" by a folder, say).
std::string golden_substitute(std::string text,
                              const std::vector<std::pair<std::string, std::string>>& marks);

// A fresh empty folder in the tests' temporary folder, for one case to run in and write to;
// removed with everything in it at the end.
class golden_work_folder {
  public:
    golden_work_folder();

    const std::string& path() const { return dir_.path(); }
    // The names of what the case left in it, sorted.
    std::vector<std::string> entries() const;

  private:
    scratch_dir dir_;
};

// A case name as GoogleTest accepts it: every character that is not a letter or a digit
// becomes '_'.
std::string golden_test_name(const std::string& case_name);

// bytes with CR, LF and the other control bytes shown ("\r", "\n" and a line break,
// "\x1B"), so that a difference in line ends or blanks is visible in a failure.
std::string golden_visible(const std::string& bytes);
