#pragma once
// What the import intent adds to a project: packet data (offered by no menu
// or button, since no window takes it) or a Tavo catalog.

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class ImportDataSource { addPacketData, addCatalogData };

template <> struct IntentCases<ImportDataSource> {
    static constexpr std::string_view typeName = "Import Data";
    static constexpr std::array<IntentCase<ImportDataSource>, 2> rows{{
        {ImportDataSource::addPacketData, "addPacketData", "Import Packet Data", "ImportDataIntent.addPacketData.label",
         "Packet Data...", "", ""},
        {ImportDataSource::addCatalogData, "addCatalogData", "Import TAVO Catalog",
         "ImportDataIntent.addCatalogData.label", "TAVO Catalog...", "", ""},
    }};
};

} // namespace Corvale
