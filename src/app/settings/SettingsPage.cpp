/*
 * Builds the sidebar's rows from two fixed tables: one holds each page's texts, the other the page
 * order, colours and searchable setting names. catalogue() turns the second table into entries
 * once; sidebarRows() runs search() on each entry and joins the results in table order. A page
 * reaches the sidebar only through a catalogue row; a row in the name table alone gives it texts
 * but no place in the list.
 */
#include "app/settings/SettingsPage.hpp"

#include <array>

#include "Support/formatting/Collation.hpp"

namespace Corvale {

namespace {

using Name = SettingsPage::Name;

struct NameRow {
    Name name;
    std::string_view rawValue;
    std::string_view label;
    std::string_view symbolName;
};

// The length is fixed, so a new page needs a row here and a larger count. A count above the number
// of rows would leave a zeroed row, whose empty raw value makes fromRawValue("") answer general.
constexpr std::array<NameRow, 7> nameRows{{
    {Name::general, "general", "General", "gearshape"},
    {Name::accounts, "accounts", "Accounts", "person"},
    {Name::instruments, "instruments", "Instruments", "flask"},
    {Name::spice, "spice", "Spice", "paperplane"},
    {Name::appearance, "appearance", "Appearance", "paintbrush"},
    {Name::locations, "locations", "Locations", "externaldrive.fill"},
    {Name::developer, "developer", "Developer", "stethoscope"},
}};

// An enum value without a row gets the first one, General, so the reference is valid in every
// case.
const NameRow& row(Name name) {
    for (const auto& r : nameRows)
        if (r.name == name) return r;
    return nameRows.front();
}

// The General page's searchable settings. Its update controls are not built
// on Linux (there is no updater), so the page offers no names to the search;
// the settings themselves stay stored.
std::vector<std::string> generalSettingNames() { return {}; }

struct CatalogueRow {
    Name name;
    SettingsPageColor color;
    // Null when the page offers no names; catalogue() tests for it before the call.
    std::vector<std::string> (*settingNames)();
};

// This order is the sidebar's order. It differs from the enum's, where accounts comes second.
const CatalogueRow catalogueRows[] = {
    {Name::general, SettingsPageColor::gray, generalSettingNames},
    {Name::instruments, SettingsPageColor::orange, nullptr},
    {Name::spice, SettingsPageColor::blue, nullptr},
    {Name::accounts, SettingsPageColor::green, nullptr},
    {Name::appearance, SettingsPageColor::yellow, SettingsPage::appearanceSettingNames},
    {Name::locations, SettingsPageColor::red, nullptr},
    {Name::developer, SettingsPageColor::pink, nullptr},
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

std::string_view SettingsPage::rawValue(Name name) { return row(name).rawValue; }

std::optional<SettingsPage::Name> SettingsPage::fromRawValue(std::string_view text) {
    for (const auto& r : nameRows)
        if (r.rawValue == text) return r.name;
    return std::nullopt;
}

std::string_view SettingsPage::label(Name name) { return row(name).label; }

std::string_view SettingsPage::symbolName(Name name) { return row(name).symbolName; }

std::vector<std::string> SettingsPage::appearanceSettingNames() { return {"Theme"}; }

namespace SettingsPages {

const std::vector<SettingsPageAndSettings>& catalogue() {
    static const std::vector<SettingsPageAndSettings> pages = [] {
        std::vector<SettingsPageAndSettings> made;
        for (const auto& r : catalogueRows) {
            SettingsPageAndSettings entry;
            entry.page.name = r.name;
            entry.page.baseColor = r.color;
            if (r.settingNames)
                for (auto& name : r.settingNames()) {
                    // A setting carries its page's name because search() ties the two together by
                    // name, not by id.
                    SettingsPage setting;
                    setting.name = r.name;
                    setting.isSetting = true;
                    setting.settingName = std::move(name);
                    entry.settings.push_back(std::move(setting));
                }
            made.push_back(std::move(entry));
        }
        return made;
    }();
    return pages;
}

SettingsPageSearchResult search(const SettingsPage& page, const std::vector<SettingsPage>& settings,
                                std::string_view searchText) {
    const std::string query = Support::lowercased(searchText);
    SettingsPageSearchResult result;
    for (const auto& setting : settings) {
        if (setting.name != page.name || !setting.isSetting) continue;
        // An empty query is found in every name and would return all the page's settings;
        // sidebarRows() deals with empty text before it calls here.
        if (contains(Support::lowercased(setting.settingName), query)) result.pages.push_back(setting);
    }
    return result;
}

std::vector<SettingsSidebarRow> sidebarRows(const SettingsPageAndSettings& entry, std::string_view searchText,
                                            bool showDeveloperSettings) {
    const auto& page = entry.page;
    // Tested before the search text, so no search brings up the hidden page.
    if (page.name == Name::developer && !showDeveloperSettings) return {};
    if (searchText.empty()) {
        if (page.isSetting) return {};
        return {{page}};
    }
    // For "the", Appearance gives its page row and then Theme. For "app" no setting matches, and
    // the page row comes from the name test below.
    const auto found = search(page, entry.settings, searchText);
    if (!found.pages.empty() && !page.isSetting) {
        std::vector<SettingsSidebarRow> rows{{page}};
        for (const auto& setting : found.pages)
            rows.push_back({setting});
        return rows;
    }
    // The raw value is searched, not the label: "lo" finds locations, and developer too when that
    // page is shown.
    if (!page.isSetting && contains(Support::lowercased(SettingsPage::rawValue(page.name)), Support::lowercased(searchText)))
        return {{page}};
    return {};
}

std::vector<SettingsSidebarRow> sidebarRows(std::string_view searchText, bool showDeveloperSettings) {
    std::vector<SettingsSidebarRow> rows;
    for (const auto& entry : catalogue()) {
        auto some = sidebarRows(entry, searchText, showDeveloperSettings);
        rows.insert(rows.end(), some.begin(), some.end());
    }
    return rows;
}

} // namespace SettingsPages

} // namespace Corvale
