#pragma once
// One row of a kernel list of the SPICE set-up view: a fresh identifier (the
// row's identity in its table and selection), the kernel file and its name
// without extensions.

#include <filesystem>

#include <QString>

#include "Support/core/values/UUID.hpp"

namespace SpiceUI {

struct SpiceSetupTableRow {
    explicit SpiceSetupTableRow(std::filesystem::path url);

    Support::UUID id;
    std::filesystem::path url;
    QString name;
};

} // namespace SpiceUI
