#pragma once
// The instrument editor's page vocabulary and page list: the eight pages of
// the editor's sidebar (Instrument, Spectrometer, Electrodes, Ion Sensor,
// Spectrum Data, Auxiliary Data, Observations, Developer, in that order), each
// with its colour, icon and the setting names the sidebar's search finds on
// it, and the search that picks the rows the sidebar shows for a search text.
// A page entry stands for a page, a setting entry for one named setting of
// its page; the editor shows the page that the chosen entry names. These are
// not the application settings window's pages.
//
//   for (const auto& row : InstrumentsUI::sidebarRows("gain", false))
//       ...   // Ion Sensor, its nine gain settings, Auxiliary Data, ...

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "viewkit/style/SystemColor.hpp"

namespace InstrumentsUI {

struct SettingsPage {
    // Declared in this order; the page list has another (Instrument first).
    enum class Name { spectrometer, instrument, electrodes, ionSensor, spectrumData, auxData, observations, developer };

    Support::UUID id;
    Name name = Name::instrument;
    bool isSetting = false;
    std::string settingName;
    std::optional<ViewKit::SystemColor> baseColor;

    // The page's display name, "Spectrometer" ... "Developer".
    static std::string_view rawValue(Name name);
    // Exactly a display name (case and blanks count); anything else is none.
    static std::optional<Name> fromRawValue(std::string_view text);
    // The symbol of the page's icon.
    static std::string_view symbolName(Name name);

    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

struct PageAndSettings {
    Support::UUID id;
    SettingsPage page;
    std::vector<SettingsPage> settings;

    friend bool operator==(const PageAndSettings&, const PageAndSettings&) = default;
};

struct InstrumentPageSearchResult {
    Support::UUID id;
    // A page entry among the searched ones matched; only settings are searched.
    bool pageFound = false;
    std::vector<SettingsPage> pages;
};

// The search keywords of each page, in the page's order.
std::vector<std::string> searchKeywords(SettingsPage::Name name);

// The page list, built once on first use (any thread) and never changed.
const std::vector<PageAndSettings>& pageList();

// The setting entries of a page entry, one per keyword.
std::vector<SettingsPage> settingEntries(const SettingsPage& page);

// The settings of `settings` that belong to `page` and whose name contains
// `searchText`, both lower-cased (nothing trimmed).
InstrumentPageSearchResult searchPage(const SettingsPage& page, const std::vector<SettingsPage>& settings,
                                      std::string_view searchText);

// The sidebar rows of one page: for an empty search text its page row (the
// Developer page only while shown); otherwise the page row with its matching
// settings when any match, else the page row when its name contains the
// text, else nothing. A search finds the Developer page while it is hidden.
std::vector<SettingsPage> sidebarRows(const PageAndSettings& entry, std::string_view searchText,
                                      bool showDeveloperSettings);
// The rows of the whole page list, in order.
std::vector<SettingsPage> sidebarRows(std::string_view searchText, bool showDeveloperSettings);

} // namespace InstrumentsUI
