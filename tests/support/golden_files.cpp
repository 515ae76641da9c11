/*
 * Finds, reads, rewrites and displays expected files as raw bytes. Files are opened in binary, so
 * line ends survive unchanged from disk to comparison. The text helpers work on strings alone and
 * share no state.
 */
#include "support/golden_files.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "support/scratch_dir.hpp"

std::vector<std::string> golden_case_names(const std::string& folder,
                                           std::initializer_list<const char*> suffixes) {
    // The set sorts and merges: "a.in" and "a.out" with suffixes ".in" and ".out" give one "a".
    std::set<std::string> names;
    for (const std::string& file : folder_entries(folder))
        for (const std::string suffix : suffixes)
            if (file.size() > suffix.size() && file.ends_with(suffix))
                names.insert(file.substr(0, file.size() - suffix.size()));
    return {names.begin(), names.end()};
}

bool read_golden_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool rewrite_golden_file(const std::string& path, const std::string& bytes) {
    std::string old;
    // A file that cannot be read counts as different, so a new one gets created.
    if (read_golden_file(path, old) && old == bytes) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings out errors of buffered writes before the stream's state is returned.
    return static_cast<bool>(out.flush());
}

bool golden_rewrite_requested(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string(value) == "1";
}

std::vector<std::string> golden_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a line feed still counts, and a carriage return stays in its line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string golden_substitute(std::string text,
                              const std::vector<std::pair<std::string, std::string>>& marks) {
    // The search resumes behind the inserted value, so a value containing its own mark is not
    // expanded again. Marks go in order: a later one is also replaced inside earlier values.
    for (const auto& [mark, value] : marks)
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), value), at += value.size();
    return text;
}

golden_work_folder::golden_work_folder() : dir_("microstrip-golden") {}

std::vector<std::string> golden_work_folder::entries() const {
    return folder_entries(path());
}

std::string golden_test_name(const std::string& case_name) {
    // Different names can become equal: "a-b" and "a.b" both give "a_b".
    std::string name = case_name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

std::string golden_visible(const std::string& bytes) {
    std::string s;
    // Taken as unsigned, byte 0xE9 falls in the hex branch as \xE9 instead of turning negative
    // where char is signed.
    for (unsigned char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else
            s += static_cast<char>(c);
    }
    return s;
}
