/*
 * Keeps the open viewer windows in a map keyed by kind and optional project identifier, and makes
 * them on demand. Requests come from callers or through callbacks entered in the window registry,
 * and they all end in open() or openInstruments(). A window that is destroyed takes itself out of
 * the map through its destroyed signal, so the map holds live windows only.
 */
#include "app/ui/viewers/ViewerWindows.hpp"

#include <QLabel>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"ViewerWindows">;

} // namespace

// Needs a context with a project. The label has no parent yet; ViewerWindow adopts it.
QWidget* ViewerWindows::placeholder(const ViewerContext& context) {
    auto* label = new QLabel(QString::fromStdString(context.project->projectName.read()));
    label->setObjectName("viewerPlaceholder");
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ViewerWindows::ViewerWindows(CorvaleAppModel& appModel, QObject* parent)
    : ViewerWindows(appModel, WindowRegistry::shared(), parent) {}

ViewerWindows::ViewerWindows(CorvaleAppModel& appModel, WindowRegistry& registry, QObject* parent)
    : QObject(parent), appModel_(appModel), registry_(registry) {
    // The callbacks capture this, so the destructor has to take each of them out of the registry
    // again.
    registry_.setViewerOpener([this](const AnyWindowLocator& locator) { open(locator); });
    for (const auto kind : WindowLocators::allKinds())
        registry_.add(WindowLocators::window(kind), [this, kind] { open(kind, std::nullopt); });
    registry_.add(AppWindow::instrumentsView, [this] { openInstruments(); });
}

// The registry entries go first, so that no request can open a window during the teardown. The
// windows are deleted here, while the connections to this object still work, because the loop ends
// only through their erase.
ViewerWindows::~ViewerWindows() {
    registry_.setViewerOpener(nullptr);
    for (const auto kind : WindowLocators::allKinds())
        registry_.remove(WindowLocators::window(kind));
    registry_.remove(AppWindow::instrumentsView);
    // Each window leaves the map as it goes.
    while (!windows_.empty())
        delete windows_.begin()->second;
    if (instruments_) delete instruments_.data();
}

void ViewerWindows::setContentFactory(WindowLocatorKind kind, ViewerWindow::ContentFactory factory) {
    factories_[kind] = std::move(factory);
}

void ViewerWindows::setInstrumentsContentFactory(InstrumentsWindow::ContentFactory factory) {
    instrumentsFactory_ = std::move(factory);
}

ViewerWindow* ViewerWindows::window(WindowLocatorKind kind, const std::optional<Support::UUID>& projectID) const {
    // No identifier is a key of its own: a window that follows the current document is not found
    // under the identifier of the project it happens to show.
    const auto found = windows_.find({kind, projectID});
    return found == windows_.end() ? nullptr : found->second;
}

QList<ViewerWindow*> ViewerWindows::windows() const {
    QList<ViewerWindow*> open;
    for (const auto& [key, window] : windows_)
        open.append(window);
    return open;
}

ViewerWindow* ViewerWindows::open(const AnyWindowLocator& locator) {
    return open(WindowLocators::kind(locator), WindowLocators::id(locator));
}

ViewerWindow* ViewerWindows::open(WindowLocatorKind kind, const std::optional<Support::UUID>& projectID) {
    auto* shown = window(kind, projectID);
    if (!shown) {
        log()->info("open {} for {}", AppWindows::rawValue(WindowLocators::window(kind)),
                    projectID ? projectID->uuidString() : std::string("the current document"));
        const auto factory = factories_.find(kind);
        // An empty function set for the kind counts like none set and gives the placeholder.
        shown = new ViewerWindow(kind, projectID, appModel_,
                                 factory != factories_.end() && factory->second ? factory->second : &placeholder);
        // The key is copied into the handler because destroyed() comes from the QObject
        // destructor, when the window's own kind and locator are already gone.
        const Key key{kind, projectID};
        windows_[key] = shown;
        // A key's window is replaced only once it is gone.
        connect(shown, &QObject::destroyed, this, [this, key] {
            windows_.erase(key);
            emit windowsChanged();
        });
        emit windowsChanged();
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

InstrumentsWindow* ViewerWindows::openInstruments() {
    // The QPointer turns null when the window is destroyed, so the next call makes a new one with
    // the factory set by then.
    if (!instruments_) instruments_ = new InstrumentsWindow(appModel_, instrumentsFactory_);
    instruments_->bringUp();
    return instruments_;
}

} // namespace Corvale
