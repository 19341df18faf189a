#pragma once
// The application's viewer windows: one window per locator kind and project
// identifier, and one per kind for a window opened by its identifier alone
// (it follows the current document). Opening an equal locator brings its
// window to the front; another locator opens a further window. Also the
// single "Instruments" window. It enters itself in the window registry as
// the viewer opener, as the opener of the six viewer identifiers
// ("packetListView", "HKkTrendsView", …) and of "InstrumentsView", and
// leaves it when it goes. No window is kept across launches.
//
// What a window of a kind shows comes from the kind's content factory; the
// default is a label with the project's name:
//
//   viewers.setContentFactory(Corvale::WindowLocatorKind::packetList, [](const Corvale::ViewerContext& c) {
//       return new PacketListView(c.project, c.timeSetup, c.appModel);
//   });
//
// GUI thread only.

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <utility>

#include "app/appmodel/WindowLocator.hpp"
#include "app/ui/viewers/InstrumentsWindow.hpp"
#include "app/ui/viewers/ViewerWindow.hpp"

namespace Corvale {

class CorvaleAppModel;
class WindowRegistry;

class ViewerWindows : public QObject {
    Q_OBJECT
  public:
    // A label with the project's name.
    static QWidget* placeholder(const ViewerContext& context);

    explicit ViewerWindows(CorvaleAppModel& appModel, QObject* parent = nullptr);
    ViewerWindows(CorvaleAppModel& appModel, WindowRegistry& registry, QObject* parent = nullptr);
    ~ViewerWindows() override;

    // Windows opened later make their content with it.
    void setContentFactory(WindowLocatorKind kind, ViewerWindow::ContentFactory factory);
    void setInstrumentsContentFactory(InstrumentsWindow::ContentFactory factory);

    // The locator's window, made or brought to the front.
    ViewerWindow* open(const AnyWindowLocator& locator);
    // The same by kind; none as project opens the kind's window without a locator.
    ViewerWindow* open(WindowLocatorKind kind, const std::optional<Support::UUID>& projectID);
    InstrumentsWindow* openInstruments();

    ViewerWindow* window(WindowLocatorKind kind, const std::optional<Support::UUID>& projectID) const;
    QList<ViewerWindow*> windows() const;
    InstrumentsWindow* instrumentsWindow() const { return instruments_; }

  signals:
    void windowsChanged();

  private:
    using Key = std::pair<WindowLocatorKind, std::optional<Support::UUID>>;

    CorvaleAppModel& appModel_;
    WindowRegistry& registry_;
    std::map<WindowLocatorKind, ViewerWindow::ContentFactory> factories_;
    InstrumentsWindow::ContentFactory instrumentsFactory_;
    std::map<Key, ViewerWindow*> windows_;
    QPointer<InstrumentsWindow> instruments_;
};

} // namespace Corvale
