#pragma once
// The application's windows by name. The raw values are the identifiers a
// "viewCorvaleWindow://" address carries and are compared exactly, letter
// case included ("packetListView", "HKkTrendsView", "fetchRessources").
// Opening a window goes in process to the window registry, where the
// application has entered how each window comes up.
//
//   Corvale::AppWindows::open(Corvale::AppWindow::aboutView);
//   auto window = Corvale::AppWindows::fromURL("viewCorvaleWindow://AboutView");

#include <array>
#include <optional>
#include <string_view>

namespace Corvale {

enum class AppWindow {
    mainView,
    packetListView,
    commandHistoryView,
    instrumentEventsView,
    hkTrendsView,
    waveformsView,
    catalogView,
    importView,
    instrumentsView,
    haldenUpload,
    releaseNotesView,
    aboutView,
    settingsView,
    fetchRessources,
};

namespace AppWindows {

// The address scheme that names a window: "viewCorvaleWindow".
inline constexpr std::string_view scheme = "viewCorvaleWindow";

// Every window, `mainView` first and `fetchRessources` last.
const std::array<AppWindow, 14>& allCases();
std::string_view rawValue(AppWindow window);
// Exactly one of the fourteen raw values; none for any other text.
std::optional<AppWindow> fromRaw(std::string_view text);
// "viewCorvaleWindow://" followed by the raw value.
std::string url(AppWindow window);
// The window an address names; none for another scheme or identifier.
std::optional<AppWindow> fromURL(std::string_view address);

// Logs "opening <raw value>" and asks the window registry to bring the
// window up; false (and nothing shown) when no opener is registered for it.
// On the GUI thread.
bool open(AppWindow window);

} // namespace AppWindows

} // namespace Corvale
