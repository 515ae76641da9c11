// The include graph of the sources: a module is a header and its source file of the same
// name, and no module reaches itself through the modules it includes. The layers point one
// way: the run-time includes nothing of the console or the calculator, the console nothing
// of the calculator, the dialog's pure closed forms and field (classic) nothing at all;
// inside the run-time the includes point down its rows. The line tool's libraries point one
// way too, from the front ends down to numerics/, and form no circle among their modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using graph = std::map<std::string, std::set<std::string>>; // "folder/module" -> included

// The "folder/name" of a line #include "folder/name.hpp"; empty for any other line.
std::string included_module(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 1, "#") != 0) return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    const std::size_t open = line.find('"', at + 7);
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return "";
    const std::string name = line.substr(open + 1, close - open - 1);
    if (name.find('/') == std::string::npos || name.size() < 4 ||
        name.compare(name.size() - 4, 4, ".hpp") != 0)
        return "";
    return name.substr(0, name.size() - 4);
}

// Every "folder/name.hpp" include of every source file in folder, by module.
graph includes_of(const std::string& folder) {
    graph modules;
    for (const auto& entry : fs::directory_iterator(fs::path(MICROSTRIP_SOURCE_DIR) / folder)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".hpp" && path.extension() != ".cpp") continue;
        const std::string module = folder + "/" + path.stem().string();
        std::set<std::string>& targets = modules[module];
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            const std::string target = included_module(line);
            if (!target.empty() && target != module) targets.insert(target);
        }
    }
    return modules;
}

// The first cycle found, as the modules along it ("a -> b -> a"); empty when there is none.
std::string find_cycle(const graph& modules) {
    enum class mark { unvisited, on_path, done };
    std::map<std::string, mark> marks;
    std::vector<std::string> path;
    std::string cycle;
    auto visit = [&](auto& self, const std::string& module) -> bool {
        marks[module] = mark::on_path;
        path.push_back(module);
        auto found = modules.find(module);
        if (found != modules.end())
            for (const std::string& next : found->second) {
                if (marks[next] == mark::on_path) {
                    auto from = std::find(path.begin(), path.end(), next);
                    for (auto it = from; it != path.end(); ++it)
                        cycle += *it + " -> ";
                    cycle += next;
                    return true;
                }
                if (marks[next] == mark::unvisited && self(self, next)) return true;
            }
        path.pop_back();
        marks[module] = mark::done;
        return false;
    };
    for (const auto& [module, targets] : modules)
        if (marks[module] == mark::unvisited && visit(visit, module)) break;
    return cycle;
}

TEST(IncludeGraph, FindsACycleWhereThereIsOne) {
    const graph circle = {{"runtime/a", {"runtime/b"}},
                          {"runtime/b", {"runtime/c"}},
                          {"runtime/c", {"runtime/a"}},
                          {"runtime/d", {"runtime/a"}}};
    EXPECT_EQ(find_cycle(circle), "runtime/a -> runtime/b -> runtime/c -> runtime/a");
    const graph diamond = {{"runtime/a", {"runtime/b", "runtime/c"}},
                           {"runtime/b", {"runtime/d"}},
                           {"runtime/c", {"runtime/d"}}};
    EXPECT_EQ(find_cycle(diamond), "");
}

TEST(IncludeGraph, NoModuleIncludesItselfThroughOthers) {
    for (const char* folder : {"classic", "runtime", "console", "calculator"}) {
        const graph modules = includes_of(folder);
        ASSERT_FALSE(modules.empty()) << folder;
        EXPECT_EQ(find_cycle(modules), "") << folder;
    }
}

TEST(IncludeGraph, LayersPointOneWay) {
    const std::map<std::string, std::set<std::string>> allowed = {
        {"classic", {"classic"}},
        {"runtime", {"runtime"}},
        {"console", {"console", "runtime", "classic"}},
        {"calculator", {"calculator", "console", "runtime", "classic"}},
    };
    for (const auto& [folder, folders] : allowed)
        for (const auto& [module, targets] : includes_of(folder))
            for (const std::string& target : targets)
                EXPECT_TRUE(folders.count(target.substr(0, target.find('/'))) == 1)
                    << module << " includes " << target;
}

// The run-time's own rows, top to bottom, as ARCHITECTURE.md draws them: a module includes
// modules of its own row or of a row below, never one above. A new module of the run-time
// takes its row here and in that picture.
TEST(IncludeGraph, RunTimeIncludesPointDownItsRows) {
    const std::vector<std::vector<std::string>> rows = {
        {"startup"},
        {"events", "faults", "mathfn"},
        {"ending", "exit_door"},
        {"reporter", "traceback", "stack_walk", "module_table", "report_compose", "catalogue",
         "report_stream"},
        {"fault_context", "machine", "machine_x86_64", "machine_aarch64", "signal_safe_format",
         "report_appender", "write_all", "env", "unit", "condition", "descriptor", "fpenv",
         "inherited_signals", "test_control"},
    };
    std::map<std::string, std::size_t> row_of;
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (const std::string& name : rows[row])
            row_of["runtime/" + name] = row;
    for (const auto& [module, targets] : includes_of("runtime")) {
        const auto from = row_of.find(module);
        if (from == row_of.end()) {
            ADD_FAILURE() << module << " has no row in the run-time's picture";
            continue;
        }
        for (const std::string& target : targets) {
            const auto to = row_of.find(target);
            if (to == row_of.end()) continue; // reported as a module of its own
            EXPECT_GE(to->second, from->second)
                << module << " (row " << from->second + 1 << ") includes " << target << " (row "
                << to->second + 1 << "), a row above it";
        }
    }
}

// Every "folder/name.hpp" include of every source file in folder and its subfolders, by
// module ("engine/inputs/quantity").
graph includes_below(const std::string& folder) {
    graph modules;
    const fs::path root(MICROSTRIP_SOURCE_DIR);
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".hpp" && path.extension() != ".cpp") continue;
        const std::string module = fs::relative(path, root).replace_extension().generic_string();
        std::set<std::string>& targets = modules[module];
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            const std::string target = included_module(line);
            if (!target.empty() && target != module) targets.insert(target);
        }
    }
    return modules;
}

// The line tool's libraries, each with the libraries it may include: the command-line front
// end on the engine, its file formats and its plots; the engine on the field solver and the
// closed forms; those on the numerics.
const std::map<std::string, std::set<std::string>> line_tool_libraries = {
    {"numerics", {"numerics"}},
    {"lines", {"lines", "numerics"}},
    {"fields", {"fields", "lines", "numerics"}},
    {"engine", {"engine", "fields", "lines", "numerics", "classic"}},
    {"formats", {"formats", "engine", "fields", "lines", "numerics"}},
    {"plot", {"plot"}},
    {"tools", {"tools", "engine", "formats", "plot", "fields", "lines", "numerics", "classic"}},
};

TEST(IncludeGraph, TheLineToolsLibrariesPointOneWayWithoutCircles) {
    graph all;
    for (const auto& [folder, folders] : line_tool_libraries) {
        const graph modules = includes_below(folder);
        ASSERT_FALSE(modules.empty()) << folder;
        for (const auto& [module, targets] : modules) {
            for (const std::string& target : targets)
                EXPECT_TRUE(folders.count(target.substr(0, target.find('/'))) == 1)
                    << module << " includes " << target;
            all[module] = targets;
        }
    }
    EXPECT_EQ(find_cycle(all), "");
}

} // namespace
