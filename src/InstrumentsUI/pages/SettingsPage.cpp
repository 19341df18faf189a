/*
 * Keeps one fixed table with a row for each page and answers the lookups by name from it. The page
 * list is built from the same table on first use, with one setting entry per keyword. A sidebar
 * search walks that list in table order, asks each entry for its rows and joins the results. Texts
 * are compared in lower case and match anywhere inside a name.
 */
#include "InstrumentsUI/pages/SettingsPage.hpp"

#include <array>

#include "Support/formatting/Collation.hpp"

namespace InstrumentsUI {

namespace {

using Name = SettingsPage::Name;
using ViewKit::SystemColor;

// One row per page, in the order of the page list.
struct PageRow {
    Name name;
    // Views of string literals, so the views handed out by rawValue() and symbolName() stay valid
    // for the whole run.
    std::string_view rawValue;
    SystemColor color;
    std::string_view symbolName;
    // Serve both as the setting names of the entries and as the texts that are searched; their
    // order is the order of the rows found.
    std::vector<std::string> keywords;
};

// The table is made on the first call, so code that runs during static initialization can use it
// too, and references to its rows stay valid.
const std::vector<PageRow>& pageRows() {
    static const std::vector<PageRow> rows{
        {Name::instrument, "Instrument", SystemColor::gray, "house", {"Family", "Version"}},
        {Name::spectrometer,
         "Spectrometer",
         SystemColor::green,
         "loupe",
         {"Name", "Notes", "Spectrometer Type", "Stretch Dependence", "Stretch Script", "Stretch Range",
          "Instrument Polarity", "Sensitive Area", "Material", "Articulatable", "Data Source"}},
        {Name::electrodes,
         "Electrodes",
         SystemColor::green,
         "bolt",
         {"Electrode Definition", "Electrode ID", "Electrode Type", "Electrode Name", "Electrode Short Name",
          "Electrode Symbol", "Electrode Unit"}},
        {Name::ionSensor,
         "Ion Sensor",
         SystemColor::blue,
         "atom",
         {"Ion Sensor Type", "Sensor Brand", "Response Time", "Dynodes #", "Raw Gain Stage Signal", "Maximum DN",
          "Uses Gain Stage", "Gain Stage Merge", "Gain Stage Time Offset", "Clipping Voltage of Gain Stage",
          "Gain Stage is Anode", "Gain Stage is Converter", "Gain Stage Scale", "Gain Stage Voltage"}},
        {Name::spectrumData,
         "Spectrum Data",
         SystemColor::blue,
         "waveform.path.ecg",
         {"Raw Spectrum Signal", "Raw Spectrum Conversion", "Factor", "Conversion Table", "Preprocessed Waveform",
          "Has ADC Noise", "ADC Noise Model", "Instrument Time Range", "Reference Time"}},
        {Name::auxData,
         "Auxiliary Data",
         SystemColor::blue,
         "wrench.adjustable",
         {"aux. definition",
          "aux. raw data",
          "aux. raw conversion",
          "aux. raw conversion factor",
          "aux. single gain waveform",
          "aux. electrode type",
          "aux. reference signal waveform",
          "distance to target at aux. electrode",
          "beam strength at aux. electrode",
          "transmission at aux. grid electrode",
          "aux. has impact charge feature",
          "aux. has dust charge feature",
          "aux. has baseline bulge",
          "grid senor",
          "grid sensor feature type",
          "grid name",
          "grid position",
          "grid orientation",
          "grid transmission",
          "grid is grounded",
          "grid time constant",
          "aux. waveform model",
          "aux. trend model"}},
        {Name::observations,
         "Observations",
         SystemColor::yellow,
         "binoculars",
         {"Needs Spice Data", "Needs Accelerator Data", "Spacecraft", "Frame Origin", "Observation Parameter",
          "Observable Name", "Observable Type", "Observable Symbol", "Observable Unit", "Observable Format",
          "Observable Unit Factor", "Observable Target", "Observable Observer", "Observable Primary Body",
          "Observable Frame"}},
        {Name::developer, "Developer", SystemColor::red, "gear", {}},
    };
    return rows;
}

// A name without a row falls back to the first one, Instrument. Each present name has a row; a
// page added to the enumeration but not to the table would appear with Instrument's name, symbol
// and keywords.
const PageRow& row(Name name) {
    for (const auto& r : pageRows())
        if (r.name == name) return r;
    return pageRows().front();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

std::string_view SettingsPage::rawValue(Name name) { return row(name).rawValue; }

std::optional<SettingsPage::Name> SettingsPage::fromRawValue(std::string_view text) {
    for (const auto& r : pageRows())
        if (r.rawValue == text) return r.name;
    return std::nullopt;
}

std::string_view SettingsPage::symbolName(Name name) { return row(name).symbolName; }

std::vector<std::string> searchKeywords(SettingsPage::Name name) { return row(name).keywords; }

std::vector<SettingsPage> settingEntries(const SettingsPage& page) {
    std::vector<SettingsPage> entries;
    // searchKeywords() returns a copy that lives as long as the loop, so moving the strings out
    // leaves the table intact.
    for (auto& keyword : searchKeywords(page.name)) {
        // The page's colour is not copied, so a setting entry has an empty baseColor.
        SettingsPage setting;
        setting.name = page.name;
        setting.isSetting = true;
        setting.settingName = std::move(keyword);
        entries.push_back(std::move(setting));
    }
    return entries;
}

const std::vector<PageAndSettings>& pageList() {
    // The function runs once, so each caller gets the same entries with the same ids.
    static const std::vector<PageAndSettings> pages = [] {
        std::vector<PageAndSettings> made;
        for (const auto& r : pageRows()) {
            PageAndSettings entry;
            entry.page.name = r.name;
            entry.page.baseColor = r.color;
            // settingEntries() reads the page's name, which therefore has to be set before this
            // call.
            entry.settings = settingEntries(entry.page);
            made.push_back(std::move(entry));
        }
        return made;
    }();
    return pages;
}

// An empty search text is contained in every name and would return all settings of the page;
// sidebarRows() handles that case before it calls this.
InstrumentPageSearchResult searchPage(const SettingsPage& page, const std::vector<SettingsPage>& settings,
                                      std::string_view searchText) {
    const std::string query = Support::lowercased(searchText);
    InstrumentPageSearchResult result;
    for (const auto& setting : settings)
        if (setting.name == page.name && setting.isSetting && contains(Support::lowercased(setting.settingName), query))
            result.pages.push_back(setting);
    return result;
}

std::vector<SettingsPage> sidebarRows(const PageAndSettings& entry, std::string_view searchText,
                                      bool showDeveloperSettings) {
    const auto& page = entry.page;
    if (searchText.empty()) {
        // The flag is looked at just for an empty search text; the search below does not use it.
        if (page.name == Name::developer && !showDeveloperSettings) return {};
        return {page};
    }
    auto found = searchPage(page, entry.settings, searchText);
    if (!found.pages.empty()) {
        // The page row leads its matches. For "gain" Ion Sensor gives ten rows, the page and nine
        // settings, and Auxiliary Data gives two.
        found.pages.insert(found.pages.begin(), page);
        return found.pages;
    }
    // Reached when no setting matches. "auxil" is in none of the keywords but in "Auxiliary Data",
    // which gives that page row alone. Developer has no keywords, so a search can find it just
    // here.
    if (contains(Support::lowercased(SettingsPage::rawValue(page.name)), Support::lowercased(searchText)))
        return {page};
    return {};
}

// Pages without a match add nothing, so the result can be empty.
std::vector<SettingsPage> sidebarRows(std::string_view searchText, bool showDeveloperSettings) {
    std::vector<SettingsPage> rows;
    for (const auto& entry : pageList()) {
        auto some = sidebarRows(entry, searchText, showDeveloperSettings);
        rows.insert(rows.end(), some.begin(), some.end());
    }
    return rows;
}

} // namespace InstrumentsUI
