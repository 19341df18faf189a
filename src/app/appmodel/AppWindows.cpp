/*
 * Translates between window values, their raw identifiers and window addresses through one
 * constant table, and passes open requests to the shared window registry. Both lookup directions
 * scan that table, and the address functions build on them, so an address made by url leads back
 * to the same window through fromURL.
 */
#include "app/appmodel/AppWindows.hpp"

#include <string>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"

namespace Corvale::AppWindows {

namespace {

// A new window needs its pair here and the count raised in both array types. The spelling is part
// of the address format: changing the case of "packetListView" would stop existing addresses from
// matching.
constexpr std::array<std::pair<AppWindow, std::string_view>, 14> table{{
    {AppWindow::mainView, "MainView"},
    {AppWindow::packetListView, "packetListView"},
    {AppWindow::commandHistoryView, "CommandHistoryView"},
    {AppWindow::instrumentEventsView, "InstrumentEventsView"},
    {AppWindow::hkTrendsView, "HKkTrendsView"},
    {AppWindow::waveformsView, "WaveformsView"},
    {AppWindow::catalogView, "CatalogView"},
    {AppWindow::importView, "ImportView"},
    {AppWindow::instrumentsView, "InstrumentsView"},
    {AppWindow::haldenUpload, "HaldenUpload"},
    {AppWindow::releaseNotesView, "ReleaseNotesView"},
    {AppWindow::aboutView, "AboutView"},
    {AppWindow::settingsView, "SettingsView"},
    {AppWindow::fetchRessources, "fetchRessources"},
}};

constexpr std::string_view separator = "://";

} // namespace

const std::array<AppWindow, 14>& allCases() {
    // Built from the table on the first call and then kept, so the returned reference stays valid
    // and the order is the table's.
    static const auto cases = [] {
        std::array<AppWindow, 14> all{};
        for (size_t i = 0; i < table.size(); ++i)
            all[i] = table[i].first;
        return all;
    }();
    return cases;
}

std::string_view rawValue(AppWindow window) {
    for (const auto& [which, raw] : table)
        if (which == window) return raw;
    // Reached only for a value without a table entry; the empty view then also ends up in url and
    // in the log line.
    return {};
}

std::optional<AppWindow> fromRaw(std::string_view text) {
    for (const auto& [which, raw] : table)
        if (raw == text) return which;
    return std::nullopt;
}

std::string url(AppWindow window) { return std::string(scheme).append(separator).append(rawValue(window)); }

std::optional<AppWindow> fromURL(std::string_view address) {
    if (!address.starts_with(scheme)) return std::nullopt;
    address.remove_prefix(scheme.size());
    if (!address.starts_with(separator)) return std::nullopt;
    address.remove_prefix(separator.size());
    // A trailing slash is how some launchers pass a bare host.
    if (address.ends_with('/')) address.remove_suffix(1);
    return fromRaw(address);
}

bool open(AppWindow window) {
    static const auto log = Support::namedLogger<"AppWindows">();
    log->debug("opening {}", rawValue(window));
    return WindowRegistry::shared().open(window);
}

} // namespace Corvale::AppWindows
