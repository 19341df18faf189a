#pragma once
// The application's single windows the open-window intent opens: release
// notes, about and settings, each with the window it opens.

#include "app/appmodel/AppWindows.hpp"
#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class WindowType { releaseNotes, about, settings };

template <> struct IntentCases<WindowType> {
    static constexpr std::string_view typeName = "Window Type";
    // The label is the button text; these cases have no help text.
    static constexpr std::array<IntentCase<WindowType>, 3> rows{{
        {WindowType::releaseNotes, "releaseNotes", "Release Notes", "", "Release Notes...", "", ""},
        {WindowType::about, "about", "About Tavo", "", "About Corvale...", "", ""},
        {WindowType::settings, "settings", "Settings", "", "Settings...", "", ""},
    }};
};

namespace WindowTypes {

// releaseNotesView, aboutView, settingsView.
constexpr AppWindow window(WindowType type) {
    switch (type) {
    case WindowType::releaseNotes:
        return AppWindow::releaseNotesView;
    case WindowType::about:
        return AppWindow::aboutView;
    case WindowType::settings:
        return AppWindow::settingsView;
    }
    return AppWindow::aboutView;
}

} // namespace WindowTypes

} // namespace Corvale
