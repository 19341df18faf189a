#pragma once
// A name of its own in the shared temporary folder for one test's file or
// folder (two runs at once never meet), removed with all it holds when the
// test ends, also when an assertion ends it early.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "Support/core/values/UUID.hpp"

struct TemporaryPath {
    std::filesystem::path path;
    explicit TemporaryPath(std::string_view stem, std::string_view extension = "")
        : path(std::filesystem::temp_directory_path() /
               (std::string(stem) + "-" + Support::UUID().uuidString() + std::string(extension))) {}
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;
    ~TemporaryPath() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
