#pragma once
// The content of an instrument editor page whose settings are not editable
// here yet: the page's settings form with one line saying so. The page keeps
// its place in the sidebar, its search keywords and its navigation.

#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "viewkit/forms/SettingsForm.hpp"

namespace InstrumentsUI {

class PendingPageView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit PendingPageView(SettingsPage::Name name, QWidget* parent = nullptr);

    SettingsPage::Name name() const { return name_; }

  private:
    SettingsPage::Name name_;
};

} // namespace InstrumentsUI
