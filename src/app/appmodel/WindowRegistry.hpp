#pragma once
// Where the application enters how each of its named windows comes up: the
// document controller registers an opener per window (About, Settings,
// Release Notes, the resource fetch, the viewer windows as they arrive), and
// AppWindows::open looks it up. Used on the GUI thread only; an opener runs
// on the caller's thread.

#include <functional>
#include <map>

#include "app/appmodel/AppWindows.hpp"

namespace Corvale {

class WindowRegistry {
  public:
    using Opener = std::function<void()>;

    // The registry of the process.
    static WindowRegistry& shared();

    // Replaces an earlier opener of the window.
    void add(AppWindow window, Opener opener);
    void remove(AppWindow window);
    // Runs the window's opener; false without one.
    bool open(AppWindow window) const;
    bool contains(AppWindow window) const { return openers_.contains(window); }

  private:
    std::map<AppWindow, Opener> openers_;
};

} // namespace Corvale
