#pragma once
// The Developer page of the instrument editor, shown while the developer
// settings are on: a settings form that holds no settings yet.

#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

namespace InstrumentsUI {

class InstrumentViewModel;

class DeveloperView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    DeveloperView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation, QWidget* parent = nullptr);
};

} // namespace InstrumentsUI
