#pragma once
// A fresh catalog directory of its own for one test, set as the kind's
// directory with its indexes emptied; removed (and unset) at the end.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"

template <typename Kind>
struct CatalogDirectory {
    std::filesystem::path path;
    explicit CatalogDirectory(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("catalogs-" + std::string(Kind::typeName) + "-" + name + "-" + Support::UUID().uuidString())) {
        std::filesystem::create_directories(path);
        Kind::state().directory.write(path);
        Kind::state().archivesByName.write({});
        Kind::state().uuidsByName.write({});
        Kind::state().archivesByNameIDL.write({});
    }
    ~CatalogDirectory() {
        Kind::state().directory.write(std::nullopt);
        Kind::state().archivesByName.write({});
        Kind::state().uuidsByName.write({});
        std::filesystem::remove_all(path);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
