#pragma once
// The Appearance page of the settings window: the "Theme" picker offering
// "Black Theme" and "White Theme" (a stored print or none theme marks no
// entry). A choice is stored at once, posts "PlotTheme.didChange" and is one
// undo step "Theme".

#include <QStringList>

#include "Support/core/concurrency/Cancellable.hpp"
#include "viewkit/forms/SettingsForm.hpp"

class QComboBox;

namespace Corvale {

class SettingsViewModel;

class SettingsAppearanceView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit SettingsAppearanceView(SettingsViewModel& model, QWidget* parent = nullptr);

    // The names the settings search finds this page by.
    static QStringList searchableSettings();
    QComboBox* themePicker() const { return picker_; }

  private:
    void showStored();

    SettingsViewModel& model_;
    QComboBox* picker_ = nullptr;
    Support::Cancellable watch_;
};

} // namespace Corvale
