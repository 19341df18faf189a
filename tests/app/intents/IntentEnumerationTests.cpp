/*
 * Pins down the fixed texts and the small value types that intents are made of. Rows of each
 * enumeration are copied into one common string form, so a single table can hold the expected
 * texts of enumerations with different C++ types. Further tests look up texts that must give no
 * case, map window types to windows, and build entities and intents from paths and projects to
 * check their identifiers and what is left when the input is missing. The tests share no state and
 * create their projects where they need them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/intents/AppIntent.hpp"
#include "app/intents/URLEntity.hpp"

using namespace Corvale;

namespace {

// One row of any enumeration, as the table below lists them.
struct EnumerationRow {
    // Rows are filled by position, here and in the expected table, and as all six fields are
    // strings the compiler does not notice a swapped pair. An empty string is expected where an
    // enumeration has no such text, as with the labels and helps of ExportDataType.
    std::string raw, title, labelKey, label, helpKey, help;
};

// E must be named by the caller, as there is no parameter to deduce it from. The round trip
// between value and raw text is checked while the rows are being copied, so each call is a test as
// well as a conversion.
template <typename E> std::vector<EnumerationRow> rowsOf() {
    std::vector<EnumerationRow> rows;
    for (const auto& row : IntentEnumeration::rows<E>()) {
        // Each case comes back from its raw value, and only from it.
        EXPECT_EQ(IntentEnumeration::fromRaw<E>(row.raw), row.value) << row.raw;
        // With the check above this also proves the raw values unique: two cases sharing one text
        // could not both come back from it.
        EXPECT_EQ(IntentEnumeration::rawValue(row.value), row.raw);
        rows.push_back({std::string(row.raw), std::string(row.title), std::string(row.labelKey), std::string(row.label),
                        std::string(row.helpKey), std::string(row.help)});
    }
    return rows;
}

TEST(IntentEnumerations, RawValuesTitlesKeysAndDefaultTexts) {
    const std::vector<std::pair<std::string, std::vector<EnumerationRow>>> expected{
        {"NewProjectSource",
         {{"ccsdsFile", "CCSDS Packets File", "CreateProjectIntent.ccsdsFile.label", "CCSDS Packet File...", "", ""},
          {"ccsdsSocket", "CCSDS Packets Socket", "CreateProjectIntent.ccsdsSocket.label", "CCSDS Packets Socket...",
           "", ""},
          {"haldenQuery", "Halden Query", "CreateProjectIntent.haldenQuery.label", "Halden Query...", "", ""}}},
        {"DialogType",
         {{"project", "Project Dialog", "DialogIntent.project.label", "Project...", "DialogIntent.project.help",
           "Presents the Project setup dialog."},
          {"filter", "Data Filter Dialog", "DialogIntent.filter.label", "Data Filter...", "DialogIntent.filter.help",
           "Presents the Data Filter setup dialog."}}},
        {"ImportDataSource",
         {{"addPacketData", "Import Packet Data", "ImportDataIntent.addPacketData.label", "Packet Data...", "", ""},
          {"addCatalogData", "Import TAVO Catalog", "ImportDataIntent.addCatalogData.label", "TAVO Catalog...", "",
           ""}}},
        {"ExportDataType", {{"exportH5", "HDF5", "", "", "", ""}, {"exportCSV", "CSV", "", "", "", ""}}},
        {"DataViewer",
         {{"packetsList", "Packets List", "OpenDataViewerIntent.packetsList.label", "Packets List",
           "OpenDataViewerIntent.packetsList.help", "Packet List Viewer"},
          {"hkTrends", "HK Trends", "OpenDataViewerIntent.hkTrends.label", "HK Trends",
           "OpenDataViewerIntent.hkTrends.help", "HK Trends Viewer"},
          {"instrumentEvents", "Instrument Events", "OpenDataViewerIntent.instrumentEvents.label", "Instrument Events",
           "OpenDataViewerIntent.instrumentEvents.help", "Instrument Events Viewer"},
          {"commandHistory", "Command History", "OpenDataViewerIntent.commandHistory.label", "Command History",
           "OpenDataViewerIntent.commandHistory.help", "Instrument Commands Viewer"},
          {"waveforms", "Event Waveforms", "OpenDataViewerIntent.waveforms.label", "Event Waveforms",
           "OpenDataViewerIntent.waveforms.help", "Waveforms Viewer"},
          {"catalog", "Events Catalog", "OpenDataViewerIntent.catalog.label", "Events Catalog",
           "OpenDataViewerIntent.catalog.help", "Event Catalog Viewer"}}},
        {"WindowType",
         {{"releaseNotes", "Release Notes", "", "Release Notes...", "", ""},
          {"about", "About Tavo", "", "About Corvale...", "", ""},
          {"settings", "Settings", "", "Settings...", "", ""}}},
        {"HaldenDBAction",
         {{"updateFromHaldenDB", "Update Local Data", "HaldenDBIntent.updateFromHaldenDB.label", "Update Local",
           "HaldenDBIntent.updateFromHaldenDB.help", "Pulls changes from the Halden database."},
          {"uploadToHaldenDB", "Upload Packets", "HaldenDBIntent.uploadToHaldenDB.label",
           "Upload Packets to Database...", "HaldenDBIntent.uploadToHaldenDB.help",
           "Pushes changes to the Halden database."},
          {"deleteInHaldenDB", "Delete Packets", "HaldenDBIntent.deleteInHaldenDB.label",
           "Delete Packets in Database...", "", ""},
          {"synchronizeWithHaldenDB", "Synchronize Instruments", "HaldenDBIntent.synchronizeWithHaldenDB.label",
           "Synchronize Instruments...", "HaldenDBIntent.synchronizeWithHaldenDB.help",
           "Synchronizes the local instruments with the Halden database."}}},
    };
    // The order must be that of expected, since the two lists are paired by index: index 4 is
    // DataViewer in both. The names in expected serve only as labels in failure messages.
    const std::vector<std::vector<EnumerationRow>> actual{
        rowsOf<NewProjectSource>(), rowsOf<DialogType>(), rowsOf<ImportDataSource>(), rowsOf<ExportDataType>(),
        rowsOf<DataViewer>(),       rowsOf<WindowType>(), rowsOf<HaldenDBAction>()};
    // ASSERT leaves the test on a mismatch, because the loop below indexes actual by the size of
    // expected and could otherwise read past its end.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t e = 0; e < expected.size(); ++e) {
        const auto& [name, rows] = expected[e];
        // Guards the inner loop in the same way. A case added to an enumeration without a row in
        // the table stops the test here, and the enumerations after it are then not compared.
        ASSERT_EQ(actual[e].size(), rows.size()) << name;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& want = rows[i];
            const auto& got = actual[e][i];
            // Rows are matched by index, so a reordered enumeration fails here even when its texts
            // are unchanged.
            EXPECT_EQ(got.raw, want.raw) << name;
            EXPECT_EQ(got.title, want.title) << name << "." << want.raw;
            EXPECT_EQ(got.labelKey, want.labelKey) << name << "." << want.raw;
            EXPECT_EQ(got.label, want.label) << name << "." << want.raw;
            EXPECT_EQ(got.helpKey, want.helpKey) << name << "." << want.raw;
            EXPECT_EQ(got.help, want.help) << name << "." << want.raw;
        }
    }
    // The display name of a type is a text of its own and need not follow the C++ name, as "DB
    // Action" shows.
    EXPECT_EQ(IntentCases<DataViewer>::typeName, "Data Viewer");
    EXPECT_EQ(IntentCases<HaldenDBAction>::typeName, "DB Action");
}

TEST(IntentEnumerations, RawValuesAreExactAndTitlesAreNone) {
    // Letter case, display titles, blanks and other enumerations' names give no case.
    EXPECT_FALSE(IntentEnumeration::fromRaw<DataViewer>("Waveforms"));
    EXPECT_FALSE(IntentEnumeration::fromRaw<DataViewer>("waveforms "));
    EXPECT_FALSE(IntentEnumeration::fromRaw<DataViewer>("Event Waveforms"));
    // Differs from the raw value "settings" only in its capital letter, and is at the same time
    // the title of that case.
    EXPECT_FALSE(IntentEnumeration::fromRaw<WindowType>("Settings"));
    EXPECT_FALSE(IntentEnumeration::fromRaw<DialogType>("Data Filter Dialog"));
    // "CSV" is a title; the raw value of that case is "exportCSV".
    EXPECT_FALSE(IntentEnumeration::fromRaw<ExportDataType>("CSV"));
    EXPECT_FALSE(IntentEnumeration::fromRaw<HaldenDBAction>("UploadToHaldenDB"));
    EXPECT_FALSE(IntentEnumeration::fromRaw<NewProjectSource>(""));
    // "about" is a raw value, but of WindowType. The lookup stays within the enumeration given as
    // template argument.
    EXPECT_FALSE(IntentEnumeration::fromRaw<DialogType>("about"));
    // The raw values are joined with a comma and a blank, in the order of the WindowType rows in
    // the table above.
    EXPECT_EQ(IntentEnumeration::rawValues<WindowType>(), "releaseNotes, about, settings");
}

// The raw value of a window is a different text from that of its window type: "settings" names the
// type, "SettingsView" the window.
TEST(IntentEnumerations, WindowTypesOpenTheirSingleWindows) {
    EXPECT_EQ(AppWindows::rawValue(WindowTypes::window(WindowType::releaseNotes)), "ReleaseNotesView");
    EXPECT_EQ(AppWindows::rawValue(WindowTypes::window(WindowType::about)), "AboutView");
    EXPECT_EQ(AppWindows::rawValue(WindowTypes::window(WindowType::settings)), "SettingsView");
}

TEST(IntentEntities, URLEntityKeepsTheNameAndEncodesTheIdentifier) {
    const auto entity = URLEntity::make(std::filesystem::path("/data/Run 1 (b)%.pack"));
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->file, "Run 1 (b)%.pack");
    EXPECT_EQ(entity->title(), "Run 1 (b)%.pack");
    // The blanks become %20 and the percent sign %25, while slashes and parentheses stay. If the
    // percent sign were left alone, a name containing "%20" could not be told from one with a
    // blank.
    EXPECT_EQ(entity->identifier(), "/data/Run%201%20(b)%25.pack");
    // The accented letter takes two bytes in UTF-8, C3 and A9, and each is encoded by itself.
    EXPECT_EQ(URLEntity::make(std::filesystem::path("/data/Ré.pack"))->identifier(), "/data/R%C3%A9.pack");
    EXPECT_FALSE(URLEntity::make(std::nullopt));
    EXPECT_TRUE(ImportFileTypeQuery::suggestedEntities().empty());
    // Even the identifier of an entity made above finds nothing: this query does not turn
    // identifiers back into entities.
    EXPECT_TRUE(ImportFileTypeQuery::entities({entity->identifier()}).empty());
}

TEST(IntentEntities, ProjectEntityNamesTheProject) {
    auto project = std::make_shared<Project>();
    project->projectName.write("Run_2031_045");
    const auto entity = ProjectEntity::make(project);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->id, project->id.read());
    EXPECT_EQ(entity->description(), "Run_2031_045 (" + project->id.read().uuidString() + ")");
    EXPECT_TRUE(designates(entity, project->id.read()));
    EXPECT_FALSE(designates(entity, Support::UUID()));
    // An absent entity counts as no match, not as a wildcard for whichever project is asked about.
    EXPECT_FALSE(designates(std::nullopt, project->id.read()));
    EXPECT_FALSE(ProjectEntity::make(std::shared_ptr<Project>()));
    EXPECT_TRUE(ProjectQuery::suggestedEntities().empty());
}

// make gives each posting its own id, so equal intents still differ once wrapped. If they compared
// equal, setting the same request a second time would not look like a change.
TEST(IntentEntities, EachPostingIsANewValue) {
    const auto a = HandledIntent::make(OpenWindowIntent::make(WindowType::about));
    const auto b = HandledIntent::make(OpenWindowIntent::make(WindowType::about));
    EXPECT_NE(a, b);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(a.id.size(), 36u);
    // Parsing and printing again gives the canonical form, so lower-case digits would fail here
    // although they name the same UUID.
    EXPECT_EQ(a.id, Support::UUID::parse(a.id)->uuidString()) << "upper-case canonical text";
}

TEST(IntentEntities, DataViewerIntentCarriesTheLocatorOfItsProject) {
    auto project = std::make_shared<Project>();
    const auto intent = OpenDataViewerIntent::make(DataViewer::waveforms, project);
    // The locator is dereferenced below, so the test has to stop here if there is none.
    ASSERT_TRUE(intent.locator);
    EXPECT_EQ(WindowLocators::kind(*intent.locator), WindowLocatorKind::waveforms);
    EXPECT_EQ(WindowLocators::id(*intent.locator), project->id.read());
    const auto none = OpenDataViewerIntent::make(DataViewer::catalog, nullptr);
    // Without a project there is no identifier to build a locator or an entity from, yet the
    // chosen viewer is kept.
    EXPECT_FALSE(none.locator);
    EXPECT_FALSE(none.project);
    EXPECT_EQ(none.dataViewer, DataViewer::catalog);
}

} // namespace
