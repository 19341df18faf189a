#pragma once
// The actions of the Halden database intent. Only the upload reaches a
// window's dialog; the others are taken by the window without effect.
// `deleteInHaldenDB` has an empty help text with no key.

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class HaldenDBAction { updateFromHaldenDB, uploadToHaldenDB, deleteInHaldenDB, synchronizeWithHaldenDB };

template <> struct IntentCases<HaldenDBAction> {
    static constexpr std::string_view typeName = "DB Action";
    static constexpr std::array<IntentCase<HaldenDBAction>, 4> rows{{
        {HaldenDBAction::updateFromHaldenDB, "updateFromHaldenDB", "Update Local Data",
         "HaldenDBIntent.updateFromHaldenDB.label", "Update Local", "HaldenDBIntent.updateFromHaldenDB.help",
         "Pulls changes from the Halden database."},
        {HaldenDBAction::uploadToHaldenDB, "uploadToHaldenDB", "Upload Packets",
         "HaldenDBIntent.uploadToHaldenDB.label", "Upload Packets to Database...",
         "HaldenDBIntent.uploadToHaldenDB.help", "Pushes changes to the Halden database."},
        {HaldenDBAction::deleteInHaldenDB, "deleteInHaldenDB", "Delete Packets",
         "HaldenDBIntent.deleteInHaldenDB.label", "Delete Packets in Database...", "", ""},
        {HaldenDBAction::synchronizeWithHaldenDB, "synchronizeWithHaldenDB", "Synchronize Instruments",
         "HaldenDBIntent.synchronizeWithHaldenDB.label", "Synchronize Instruments...",
         "HaldenDBIntent.synchronizeWithHaldenDB.help", "Synchronizes the local instruments with the Halden database."},
    }};
};

} // namespace Corvale
