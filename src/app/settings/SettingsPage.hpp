#pragma once
// The settings window's page list: the fixed catalogue of pages (General,
// Instruments, Spice, Accounts, Appearance, Locations, Developer, in that
// order), each with its searchable setting names, and the search that picks
// the rows the sidebar shows for a search text. A page entry stands for a
// page, a setting entry for one named setting of its page; the window shows
// the page that the chosen entry names.
//
//   for (const auto& entry : Corvale::SettingsPages::catalogue())
//       for (const auto& row : Corvale::SettingsPages::sidebarRows(entry, "the", false)) ...

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

// The platform colours of the page icons.
enum class SettingsPageColor { gray, orange, blue, green, yellow, red, pink };

struct SettingsPage {
    enum class Name { general, accounts, instruments, spice, appearance, locations, developer };

    Support::UUID id;
    Name name = Name::general;
    bool isSetting = false;
    std::string settingName;
    std::optional<SettingsPageColor> baseColor;

    // "general" ... "developer"; exactly those seven (case counts) read back.
    static std::string_view rawValue(Name name);
    static std::optional<Name> fromRawValue(std::string_view text);
    // The page's title in the list and in the window title: "General" ...
    static std::string_view label(Name name);
    // The symbol drawn in the page's icon.
    static std::string_view symbolName(Name name);

    // The setting names the Appearance page offers to the search.
    static std::vector<std::string> appearanceSettingNames();

    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

struct SettingsPageAndSettings {
    Support::UUID id;
    SettingsPage page;
    std::vector<SettingsPage> settings;

    friend bool operator==(const SettingsPageAndSettings&, const SettingsPageAndSettings&) = default;
};

struct SettingsPageSearchResult {
    Support::UUID id;
    std::vector<SettingsPage> pages;
};

// One row of the sidebar: a page entry or a setting entry under its page.
struct SettingsSidebarRow {
    SettingsPage entry;
    bool operator==(const SettingsSidebarRow&) const = default;
};

namespace SettingsPages {

// The catalogue, built once on first use (any thread) and never changed.
const std::vector<SettingsPageAndSettings>& catalogue();

// The settings of `settings` that belong to `page` and whose name contains
// `searchText`, both lower-cased (full Unicode mapping, nothing trimmed).
SettingsPageSearchResult search(const SettingsPage& page, const std::vector<SettingsPage>& settings,
                                std::string_view searchText);

// The rows one catalogue entry gives: for an empty search text the page row;
// otherwise the page row with its matching settings when any match, else the
// page row when the page's name contains the text, else nothing. The
// Developer page gives nothing while it is hidden.
std::vector<SettingsSidebarRow> sidebarRows(const SettingsPageAndSettings& entry, std::string_view searchText,
                                            bool showDeveloperSettings);

// The rows of the whole catalogue in order.
std::vector<SettingsSidebarRow> sidebarRows(std::string_view searchText, bool showDeveloperSettings);

} // namespace SettingsPages

} // namespace Corvale
