/*
 * Checks the texts the instrument inspector takes from a project: the flight software's name, the
 * spectrometer definition and the clock epoch. The model makes its texts when it is constructed,
 * so the fields have to be written first. Whether there is a clock epoch is instead asked of the
 * project at each call, and one test keeps an early model alive to show the difference.
 */
#include <gtest/gtest.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/inspectors/InstrumentInspectorViewModel.hpp"
#include "app/project/Project.hpp"

using namespace Corvale;

// The family decides how the stored number is read. For TAVO, 4 is version 4, but 0, 12 and no
// number give 9. For QOR, 1 means 7.0 and 12 gives 10.0. RUMA shows 9 even with a stored 3, and
// other families are unknown whatever the number.
TEST(InstrumentInspectorViewModel, NamesTheFlightSoftware) {
    const struct {
        std::string family;
        std::optional<int64_t> stored;
        std::string text;
    } cases[] = {
        {"TAVO", 4, "FSW version 4"}, {"TAVO", std::nullopt, "FSW version 9"}, {"TAVO", 0, "FSW version 9"},
        {"TAVO", 12, "FSW version 9"}, {"TAVO", 1, "FSW version 1"},     {"QOR", 10, "FSW 10.0"},
        {"QOR", 1, "FSW 7.0"},        {"QOR", std::nullopt, "FSW 10.0"}, {"QOR", 12, "FSW 10.0"},
        {"RUMA", 3, "FSW version 9"}, {"RUMA", std::nullopt, "FSW version 9"}, {"HEK", 4, "Unknown"},
        {"XYZ", 4, "Unknown"},
    };
    for (const auto& c : cases) {
        auto project = std::make_shared<Project>();
        project->spectrometerFamily.write(c.family);
        project->fswVersion.write(c.stored);
        EXPECT_EQ(InstrumentInspectorViewModel(project).fswVersion, c.text)
            << c.family << " " << c.stored.value_or(-1);
    }
}

TEST(InstrumentInspectorViewModel, DescribesTheDefinitionAndTheClockEpoch) {
    auto project = std::make_shared<Project>();
    auto spectrometer = std::make_shared<Instruments::Spectrometer>();
    spectrometer->family.write("TAVO");
    spectrometer->version.write(3);
    spectrometer->spectrometerType.write(Instruments::SpectrometerType::reflectron);
    project->spectrometer.write(spectrometer);
    // Made before any epoch is written and used again at the end of the test.
    InstrumentInspectorViewModel none(project);
    EXPECT_EQ(none.family, "TAVO");
    EXPECT_EQ(none.version, "3");
    EXPECT_EQ(none.spectrometerType, "Reflectron");
    EXPECT_EQ(none.clockEpoch, "");
    EXPECT_FALSE(none.hasClockEpoch());

    // 2024-05-02T18:00:00Z is noon of day 123 in Denver's summer time (UTC-6).
    const auto epoch = Support::Date::fromTimeIntervalSince1970(1714672800);
    const struct {
        InstrumentTimezone zone;
        std::string text;
    } zones[] = {{InstrumentTimezone::mt, "2024-123/12:00:00.000"},
                 {InstrumentTimezone::utc, "2024-123/18:00:00.000"}};
    for (const auto& z : zones) {
        project->instrumentClockEpoch.write(epoch);
        // The same instant is shown in the project's zone: 18:00 in UTC and 12:00 in Denver, both
        // on day 123 (31 + 29 + 31 + 30 + 2).
        project->projectTimeZone.write(z.zone);
        const InstrumentInspectorViewModel model(project);
        EXPECT_EQ(model.clockEpoch, z.text);
        EXPECT_TRUE(model.hasClockEpoch());
    }
    // The line follows the project; the texts stay as they were made.
    project->instrumentClockEpoch.write(std::nullopt);
    EXPECT_FALSE(none.hasClockEpoch());
}

TEST(InstrumentInspectorViewModel, AProjectWithoutADefinitionShowsNoDefinitionTexts) {
    auto project = std::make_shared<Project>();
    // A null definition must be survived: its texts are empty, while the flight software, which
    // depends on the project's own fields, is still named.
    project->spectrometer.write(nullptr);
    const InstrumentInspectorViewModel model(project);
    EXPECT_EQ(model.family, "");
    EXPECT_EQ(model.version, "");
    EXPECT_EQ(model.fswVersion, "FSW version 9");
}
