/*
 * Pins the fixed catalogue of settings pages and the sidebar rows that a search text draws from
 * it. Pages and the settings below them share one entry type, told apart by isSetting, and a
 * setting carries the name of the page it belongs to. Several tests reach pages by index, 0 for
 * General and 4 for Appearance, so reordering the catalogue affects more than the order test.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/settings/SettingsPage.hpp"

using namespace Corvale;
using Name = SettingsPage::Name;

namespace {

// A row as "Label" for a page and "  Setting" for a setting under it.
std::vector<std::string> texts(const std::vector<SettingsSidebarRow>& rows) {
    // Flattening the rows to texts lets one comparison check their order, their labels and whether
    // each is a page or a setting.
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back(row.entry.isSetting ? "  " + row.entry.settingName
                                             : std::string(SettingsPage::label(row.entry.name)));
    return result;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(SettingsPage, CatalogueOrderNamesAndColours) {
    const auto& pages = SettingsPages::catalogue();
    // Must stop the test on failure, because the loop below indexes two arrays of seven with the
    // catalogue's size.
    ASSERT_EQ(pages.size(), 7u);
    const Name order[] = {Name::general,    Name::instruments, Name::spice,    Name::accounts,
                          Name::appearance, Name::locations,   Name::developer};
    const SettingsPageColor colors[] = {SettingsPageColor::gray,   SettingsPageColor::orange, SettingsPageColor::blue,
                                        SettingsPageColor::green,  SettingsPageColor::yellow, SettingsPageColor::red,
                                        SettingsPageColor::pink};
    // Each of the seven pages adds two IDs, its own and that of its page entry, which makes 14;
    // the Theme setting is the fifteenth. A shared ID would collapse in the set and lower the
    // count.
    std::set<Support::UUID> ids;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].page.name, order[i]);
        EXPECT_EQ(pages[i].page.baseColor, colors[i]);
        EXPECT_FALSE(pages[i].page.isSetting);
        ids.insert(pages[i].id);
        ids.insert(pages[i].page.id);
        for (const auto& setting : pages[i].settings) {
            EXPECT_TRUE(setting.isSetting);
            EXPECT_EQ(setting.name, order[i]);
            EXPECT_FALSE(setting.baseColor);
            ids.insert(setting.id);
        }
    }
    EXPECT_EQ(ids.size(), 15u); // every entry its own identity
    // Only the Appearance page offers a name to the search.
    EXPECT_TRUE(pages[0].settings.empty());
    ASSERT_EQ(pages[4].settings.size(), 1u);
    EXPECT_EQ(pages[4].settings[0].settingName, "Theme");
    // The same object comes back on a second call, so the IDs stay stable between calls.
    EXPECT_EQ(&SettingsPages::catalogue(), &pages);
}

TEST(SettingsPage, RawValuesAreExactlyTheSevenNames) {
    EXPECT_EQ(SettingsPage::fromRawValue("general"), Name::general);
    EXPECT_EQ(SettingsPage::fromRawValue("developer"), Name::developer);
    // The match is exact: "General" fails on its capital and "spice " on the trailing blank.
    for (const char* text : {"General", "", "spice ", "settings"})
        EXPECT_EQ(SettingsPage::fromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(SettingsPage::label(Name::spice), "Spice");
    EXPECT_EQ(SettingsPage::symbolName(Name::locations), "externaldrive.fill");
}

TEST(SettingsPage, SidebarRowsForASearchText) {
    struct Case {
        const char* search;
        // When false, the Developer page stays out even if the text matches it, so "dev" gives no
        // rows.
        bool developer;
        Texts rows;
    };
    // An empty text lists the pages without their settings. Otherwise a page appears when its
    // label contains the text or one of its settings does: "THEME" brings in Appearance through
    // Theme, while "appearance" matches the page alone and leaves Theme out. The name must contain
    // the text, not the reverse, so "themes" finds nothing.
    const Case cases[] = {
        {"", false, {"General", "Instruments", "Spice", "Accounts", "Appearance", "Locations"}},
        {"", true, {"General", "Instruments", "Spice", "Accounts", "Appearance", "Locations", "Developer"}},
        {"e", false, {"General", "Instruments", "Spice", "Appearance", "  Theme"}},
        {"e", true, {"General", "Instruments", "Spice", "Appearance", "  Theme", "Developer"}},
        {"THEME", false, {"Appearance", "  Theme"}},
        {"spi", false, {"Spice"}},
        {"dev", false, {}},
        {"dev", true, {"Developer"}},
        // The update settings are not offered on Linux.
        {"upd", false, {}},
        {"UPD", true, {}},
        // Used as typed: not trimmed, and no name holds a blank.
        {" ", true, {}},
        {" theme", false, {}},
        {"appearance", false, {"Appearance"}},
        {"themes", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(SettingsPages::sidebarRows(c.search, c.developer)), c.rows)
            << '"' << c.search << "\" developer " << c.developer;
}

TEST(SettingsPage, SearchMatchesOnlyTheSettingsOfThePage) {
    const auto& appearance = SettingsPages::catalogue()[4];
    // Both extra entries contain "the" but must be left out: this one belongs to another page, the
    // next one is a page and not a setting.
    SettingsPage foreign{{}, Name::general, true, "Theme colour", std::nullopt};
    SettingsPage pageEntry{{}, Name::appearance, false, "Theme page", std::nullopt};
    auto settings = appearance.settings;
    settings.push_back(foreign);
    settings.push_back(pageEntry);
    const auto first = SettingsPages::search(appearance.page, settings, "tHe");
    ASSERT_EQ(first.pages.size(), 1u);
    EXPECT_EQ(first.pages[0], appearance.settings[0]);
    const auto again = SettingsPages::search(appearance.page, settings, "tHe");
    // Each search result gets an identity of its own, even for the same input.
    EXPECT_NE(first.id, again.id);
    EXPECT_TRUE(SettingsPages::search(appearance.page, {}, "t").pages.empty());
    // Full Unicode lower-casing: an upper-case umlaut finds its lower-case form.
    SettingsPage umlaut{{}, Name::appearance, true, "Größe", std::nullopt};
    EXPECT_EQ(SettingsPages::search(appearance.page, {umlaut}, "GRÖ").pages.size(), 1u);
}

TEST(SettingsPage, EntriesDifferByIdentity) {
    const auto& general = SettingsPages::catalogue()[0].page;
    // Copying takes the ID along, so the copy equals its source until the ID is replaced, although
    // the other fields stay the same.
    SettingsPage copy = general;
    EXPECT_EQ(copy, general);
    copy.id = Support::UUID();
    EXPECT_NE(copy, general);
}
