/*
 * Lists the dialogs and gives each one its enumerator's spelling, looked up in a table by the
 * enumerator's value.
 */
#pragma once
// The dialogs a document window presents when its view model is asked to.

#include <array>
#include <string_view>

namespace Corvale {

enum class PresentedDialog {
    presentProjectDialog,
    presentFilterDialog,
    presentCCSDSImportDialog,
    presentCCSDSSocketDialog,
    presentCatalogImportDialog,
    presentHaldenQueryDialog,
    presentHaldenUploadDialog,
};

namespace PresentedDialogs {

constexpr std::string_view name(PresentedDialog dialog) {
    // The names stand in the enumerators' order: presentCatalogImportDialog has the value 4 and
    // reads names[4]. A new enumerator needs its name at the same position and a larger array
    // size.
    constexpr std::array<std::string_view, 7> names{"presentProjectDialog",       "presentFilterDialog",
                                                    "presentCCSDSImportDialog",   "presentCCSDSSocketDialog",
                                                    "presentCatalogImportDialog", "presentHaldenQueryDialog",
                                                    "presentHaldenUploadDialog"};
    return names[size_t(dialog)];
}

} // namespace PresentedDialogs

} // namespace Corvale
