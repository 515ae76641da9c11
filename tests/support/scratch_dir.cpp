#include "support/scratch_dir.hpp"

#include <stdlib.h>

#include <stdexcept>

scratch_dir::scratch_dir(const char* prefix) {
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

scratch_dir::~scratch_dir() {
    const std::string command = "rm -rf '" + path_ + "'";
    (void)std::system(command.c_str());
}
