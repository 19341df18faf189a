#pragma once
// "Export Data": no window acts on it (there is no HDF5 writer); it has no
// convenience maker and no item offers it.

#include <optional>

#include "app/intents/ExportDataType.hpp"
#include "app/intents/ProjectEntity.hpp"
#include "app/intents/URLEntity.hpp"

namespace Corvale {

struct ExportDataIntent {
    static constexpr std::string_view title = "Export Data";

    std::optional<ExportDataType> dataType;
    std::optional<URLEntity> file;
    std::optional<ProjectEntity> project;
};

} // namespace Corvale
