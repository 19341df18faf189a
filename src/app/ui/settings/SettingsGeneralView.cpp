/*
 * Builds one form section from the model's version text, read once at construction.
 */
#include "app/ui/settings/SettingsGeneralView.hpp"

#include "app/settings/SettingsViewModel.hpp"

namespace Corvale {

SettingsGeneralView::SettingsGeneralView(SettingsViewModel& model, QWidget* parent) : ViewKit::SettingsForm(parent) {
    addSection(QString::fromStdString(model.versionText()));
}

} // namespace Corvale
