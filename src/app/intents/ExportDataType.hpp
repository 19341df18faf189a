#pragma once
// The formats of the export intent. No window handles the intent and no
// item offers it; the cases keep their raw values for stored shortcuts.

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class ExportDataType { exportH5, exportCSV };

template <> struct IntentCases<ExportDataType> {
    static constexpr std::string_view typeName = "Export Data";
    static constexpr std::array<IntentCase<ExportDataType>, 2> rows{{
        {ExportDataType::exportH5, "exportH5", "HDF5", "", "", "", ""},
        {ExportDataType::exportCSV, "exportCSV", "CSV", "", "", "", ""},
    }};
};

} // namespace Corvale
