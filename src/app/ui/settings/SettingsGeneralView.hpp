#pragma once
// The General page of the settings window: the version footer "You are
// running version X, build Y.". The desktop build has no software updater,
// so the page offers no update controls; the update settings stay stored.

#include "viewkit/forms/SettingsForm.hpp"

namespace Corvale {

class SettingsViewModel;

class SettingsGeneralView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit SettingsGeneralView(SettingsViewModel& model, QWidget* parent = nullptr);
};

} // namespace Corvale
