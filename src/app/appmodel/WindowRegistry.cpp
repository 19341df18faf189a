/*
 * Stores callbacks that bring windows up and runs them on request, reporting whether one was there
 * to run.
 */
#include "app/appmodel/WindowRegistry.hpp"

namespace Corvale {

WindowRegistry& WindowRegistry::shared() {
    // Deliberately never deleted, so the registry stays usable while other static objects are
    // destroyed at exit.
    static WindowRegistry* registry = new WindowRegistry();
    return *registry;
}

void WindowRegistry::add(AppWindow window, Opener opener) { openers_[window] = std::move(opener); }

void WindowRegistry::remove(AppWindow window) { openers_.erase(window); }

bool WindowRegistry::open(AppWindow window) const {
    const auto found = openers_.find(window);
    // A registered but empty function counts as no opener; calling it would throw
    // std::bad_function_call.
    if (found == openers_.end() || !found->second) return false;
    found->second();
    return true;
}

bool WindowRegistry::openViewer(const AnyWindowLocator& locator) const {
    if (!viewerOpener_) return false;
    viewerOpener_(locator);
    return true;
}

} // namespace Corvale
