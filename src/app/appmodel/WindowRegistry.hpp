#pragma once
// Where the application enters how each of its named windows comes up: the
// document controller registers an opener per window (About, Settings,
// Release Notes, the resource fetch, the viewer windows by identifier) and
// one for viewer windows by locator; AppWindows::open and openViewer look
// them up. Used on the GUI thread only; an opener runs on the caller's
// thread.

#include <functional>
#include <map>

#include "app/appmodel/AppWindows.hpp"
#include "app/appmodel/WindowLocator.hpp"

namespace Corvale {

class WindowRegistry {
  public:
    using Opener = std::function<void()>;
    using ViewerOpener = std::function<void(const AnyWindowLocator&)>;

    // The registry of the process.
    static WindowRegistry& shared();

    // Replaces an earlier opener of the window.
    void add(AppWindow window, Opener opener);
    void remove(AppWindow window);
    // Runs the window's opener; false without one.
    bool open(AppWindow window) const;
    bool contains(AppWindow window) const { return openers_.contains(window); }

    // How a viewer window comes up for a locator: an equal locator's window is
    // brought forward, another opens a further window.
    void setViewerOpener(ViewerOpener opener) { viewerOpener_ = std::move(opener); }
    // Runs the viewer opener; false without one.
    bool openViewer(const AnyWindowLocator& locator) const;

  private:
    std::map<AppWindow, Opener> openers_;
    ViewerOpener viewerOpener_;
};

} // namespace Corvale
