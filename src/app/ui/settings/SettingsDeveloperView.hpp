#pragma once
// The Developer page of the settings window, shown with F12: no options yet.

#include "viewkit/forms/SettingsForm.hpp"

namespace Corvale {

class SettingsDeveloperView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit SettingsDeveloperView(QWidget* parent = nullptr) : ViewKit::SettingsForm(parent) { addSection(); }
};

} // namespace Corvale
