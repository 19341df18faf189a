#pragma once
// The Locations page of the settings window: a link row "Application
// Support" with the folder's path below it, opening the folder in which the
// application keeps its data.

#include <filesystem>

#include "viewkit/forms/SettingsForm.hpp"

namespace ViewKit {
class ExternalLink;
}

namespace Corvale {

class SettingsLocationsView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    // The application's data folder when none is given.
    explicit SettingsLocationsView(std::filesystem::path folder = {}, QWidget* parent = nullptr);

    ViewKit::ExternalLink* link() const { return link_; }

  private:
    ViewKit::ExternalLink* link_;
};

} // namespace Corvale
