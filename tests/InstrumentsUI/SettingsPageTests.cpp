/*
 * Pins down the settings sidebar: its fixed page list, the reading of page names and what a search
 * leaves visible. The list from pageList() is checked first, since later tests pick pages and
 * settings out of it by position. Sidebar results are flattened to plain strings by rowTexts and
 * compared with whole expected lists, so order counts as much as content. The last test calls
 * searchPage directly, with entries that do not belong to the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstrumentsUI/pages/SettingsPage.hpp"

using namespace InstrumentsUI;
using Name = SettingsPage::Name;
using ViewKit::SystemColor;

namespace {

// The rows as the sidebar lists them: page names, settings indented.
std::vector<std::string> rowTexts(const std::string& searchText, bool developer) {
    std::vector<std::string> texts;
    // The indent keeps a setting from passing for a page: "  Data Source" is a setting under the
    // page "Spectrometer".
    for (const auto& row : sidebarRows(searchText, developer))
        texts.push_back(row.isSetting ? "  " + row.settingName : std::string(SettingsPage::rawValue(row.name)));
    return texts;
}

} // namespace

TEST(InstrumentSettingsPages, TheListHoldsTheEightPagesInTheirOrder) {
    const auto& pages = pageList();
    // Stops the test on a wrong count, because the loop below uses the same index for two lists of
    // eight.
    ASSERT_EQ(pages.size(), 8u);
    const std::vector<std::pair<Name, SystemColor>> expected{
        {Name::instrument, SystemColor::gray},     {Name::spectrometer, SystemColor::green},
        {Name::electrodes, SystemColor::green},    {Name::ionSensor, SystemColor::blue},
        {Name::spectrumData, SystemColor::blue},   {Name::auxData, SystemColor::blue},
        {Name::observations, SystemColor::yellow}, {Name::developer, SystemColor::red}};
    // Setting counts in page order, so 2 belongs to Instrument and 0 to Developer. Adding a
    // setting to a page means raising its number here.
    const size_t settings[] = {2, 11, 7, 14, 9, 23, 15, 0};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].page.name, expected[i].first) << i;
        EXPECT_EQ(pages[i].page.baseColor, expected[i].second) << i;
        EXPECT_FALSE(pages[i].page.isSetting);
        EXPECT_EQ(pages[i].settings.size(), settings[i]) << SettingsPage::rawValue(pages[i].page.name);
        for (const auto& setting : pages[i].settings) {
            EXPECT_TRUE(setting.isSetting);
            EXPECT_EQ(setting.name, pages[i].page.name);
            // Only the page entry carries a colour; its settings leave it empty.
            EXPECT_FALSE(setting.baseColor);
        }
    }
    // Built once: the same entries, identities included, every time.
    EXPECT_EQ(&pageList(), &pages);
    EXPECT_EQ(pages[5].settings[13].settingName, "grid senor");
}

TEST(InstrumentSettingsPages, NamesReadBackFromTheirExactDisplayNameOnly) {
    EXPECT_EQ(SettingsPage::fromRawValue("Ion Sensor"), Name::ionSensor);
    EXPECT_EQ(SettingsPage::fromRawValue("Auxiliary Data"), Name::auxData);
    // Wrong case, a doubled blank, the enumerator's spelling, a leading blank and no text at all
    // each read as no page.
    for (const auto* text : {"ion sensor", "Ion  Sensor", "ionSensor", " Ion Sensor", ""})
        EXPECT_FALSE(SettingsPage::fromRawValue(text)) << text;
}

TEST(InstrumentSettingsPages, TheSidebarListsWhatTheSearchFinds) {
    const std::vector<std::string> allButDeveloper{"Instrument",    "Spectrometer",   "Electrodes",  "Ion Sensor",
                                                   "Spectrum Data", "Auxiliary Data", "Observations"};
    auto withDeveloper = allButDeveloper;
    withDeveloper.push_back("Developer");
    struct Case {
        std::string searchText;
        bool developer;
        std::vector<std::string> rows;
    };
    // Case is ignored, and a page whose own name does not match still heads its matching settings:
    // "gain" lists Ion Sensor first. A page matching by name alone stands without settings, as
    // Spectrum Data does for "Data".
    const Case cases[] = {
        {"", false, allButDeveloper},
        {"", true, withDeveloper},
        {"gain",
         false,
         {"Ion Sensor", "  Raw Gain Stage Signal", "  Uses Gain Stage", "  Gain Stage Merge",
          "  Gain Stage Time Offset", "  Clipping Voltage of Gain Stage", "  Gain Stage is Anode",
          "  Gain Stage is Converter", "  Gain Stage Scale", "  Gain Stage Voltage", "Auxiliary Data",
          "  aux. single gain waveform"}},
        {"SPEC",
         false,
         {"Spectrometer", "  Spectrometer Type", "Spectrum Data", "  Raw Spectrum Signal",
          "  Raw Spectrum Conversion"}},
        {"Data",
         false,
         {"Spectrometer", "  Data Source", "Spectrum Data", "Auxiliary Data", "  aux. raw data", "Observations",
          "  Needs Spice Data", "  Needs Accelerator Data"}},
        // A search finds the Developer page while it is hidden, and the switch changes no search.
        {"developer", false, {"Developer"}},
        {"developer", true, {"Developer"}},
        {"xyzzy", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowTexts(c.searchText, c.developer), c.rows) << '"' << c.searchText << '"';

    // One blank is a search text of its own, not trimmed: every page whose
    // name or keywords hold a blank, with those keywords.
    const auto blank = sidebarRows(" ", false);
    // front() below needs at least one row.
    ASSERT_FALSE(blank.empty());
    EXPECT_EQ(SettingsPage::rawValue(blank.front().name), "Spectrometer") << "Instrument's keywords have no blank";
    size_t pages = 0;
    for (const auto& row : blank) {
        if (row.isSetting)
            EXPECT_NE(row.settingName.find(' '), std::string::npos) << row.settingName;
        else
            ++pages;
    }
    EXPECT_EQ(pages, 6u) << "all but Instrument and Developer";
}

TEST(InstrumentSettingsPages, ASearchOfOnePageKeepsOnlyThatPagesSettings) {
    const auto& ionSensor = pageList()[3];
    auto mixed = ionSensor.settings;
    mixed.push_back(pageList()[5].settings[4]); // "aux. single gain waveform", another page
    auto asPage = ionSensor.page;
    asPage.settingName = "gain page";
    mixed.push_back(asPage); // a page entry is never a match
    const auto result = searchPage(ionSensor.page, mixed, "GAIN");
    EXPECT_FALSE(result.pageFound);
    // Eleven entries contain "gain", but the one from Auxiliary Data and the page entry drop out,
    // which leaves the nine listed for "gain" in the sidebar test.
    ASSERT_EQ(result.pages.size(), 9u);
    for (const auto& found : result.pages) {
        EXPECT_TRUE(found.isSetting);
        EXPECT_EQ(found.name, Name::ionSensor);
    }
    // The same search run twice gives two ids, so an id cannot serve to recognise equal results.
    EXPECT_NE(searchPage(ionSensor.page, mixed, "gain").id, result.id) << "every result is new";
}
