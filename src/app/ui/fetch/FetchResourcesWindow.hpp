#pragma once
// The resource-fetch window, identifier "fetchRessources" and title "Fetch
// Resources": a single fixed-size window without title bar, centred on the
// screen, that holds its action area (a FetchResourcesView) in its middle.

#include <QDialog>

namespace Corvale {

class FetchResourcesWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* identifier = "fetchRessources";
    // Takes ownership of the action area.
    explicit FetchResourcesWindow(QWidget* actionArea, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace Corvale
