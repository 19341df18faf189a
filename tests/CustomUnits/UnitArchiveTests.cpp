/*
 * Checks that units survive a keyed archive and that damaged ones are refused. Stored fixture
 * files show that archives written elsewhere can be read, and archived makes new ones in memory
 * for the round trips. Reading starts at the root object of a KeyedUnarchiver, from which
 * unarchiveUnit rebuilds the unit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CustomUnits/units/Dimension+KeyedArchive.hpp"
#include "Support/core/coding/DecodingError.hpp"

using namespace CustomUnits;

namespace {

// A file that cannot be opened gives an empty vector, not an exception, so a wrong path only shows
// up when the bytes are unarchived.
std::vector<uint8_t> fixture(const char* name) {
    std::ifstream file(std::filesystem::path(CORVALE_TEST_DATA) / "CustomUnits" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

template <typename Kind> std::vector<uint8_t> archived(const Kind& unit) {
    Support::KeyedArchiver archiver;
    archiver.setRootObject(archiveUnit(archiver, unit));
    return archiver.encodedData();
}

} // namespace

TEST(UnitArchive, ReadsArchivesInTheNSCodingLayout) {
    // Written by plistlib (make_unit_archives.py), laid out as NSCoding writes units.
    const auto speed = fixture("kilometers-per-second.archive");
    EXPECT_TRUE(sameUnit(unarchiveUnit<UnitSpeed>(Support::KeyedUnarchiver(speed).rootObject()),
                         UnitSpeed::kilometersPerSecond()));
    const auto density = fixture("grams-per-cubic-centimeter.archive");
    EXPECT_TRUE(sameUnit(unarchiveUnit<UnitDensity>(Support::KeyedUnarchiver(density).rootObject()),
                         UnitDensity::gramsPerCubicCentimeter()));
}

TEST(UnitArchive, RoundTripsUnitsOfEveryOrigin) {
    const auto speed = archived(*UnitSpeed::kilometersPerSecond());
    const auto root = Support::KeyedUnarchiver(speed).rootObject();
    EXPECT_EQ(root.className(), "NSUnitSpeed");
    // The class chain runs from the unit's own class up to NSObject and carries Foundation's
    // names. UnitNumber, by contrast, is stored under its own name.
    EXPECT_EQ(root.classes(), (std::vector<std::string>{"NSUnitSpeed", "NSDimension", "NSUnit", "NSObject"}));
    EXPECT_EQ(root.decodeObject("NS.converter").className(), "NSUnitConverterLinear");
    EXPECT_TRUE(sameUnit(unarchiveUnit<UnitSpeed>(root), UnitSpeed::kilometersPerSecond()));

    const auto count = archived(*UnitNumber::count()); // an empty symbol
    const auto number = unarchiveUnit<UnitNumber>(Support::KeyedUnarchiver(count).rootObject());
    EXPECT_EQ(Support::KeyedUnarchiver(count).rootObject().className(), "UnitNumber");
    EXPECT_TRUE(sameUnit(number, UnitNumber::count()));

    const UnitTemperature celsius("°C", {1, 273.15}); // a converter with a constant
    const auto temperature = archived(celsius);
    // Compared by content, as the unit was built here by hand and is not one of the shared
    // objects.
    EXPECT_EQ(*unarchiveUnit<UnitTemperature>(Support::KeyedUnarchiver(temperature).rootObject()), celsius);
}

TEST(UnitArchive, DamagedUnitsAreRefused) {
    const auto missing = fixture("no-converter.archive");
    EXPECT_THROW(unarchiveUnit<UnitSpeed>(Support::KeyedUnarchiver(missing).rootObject()), Support::DecodingError);
    // A unit with a zero coefficient can be built and archived without complaint; it is the
    // reading that has to refuse it.
    const UnitSpeed stuck("x", {0, 0});
    const auto zero = archived(stuck);
    EXPECT_THROW(unarchiveUnit<UnitSpeed>(Support::KeyedUnarchiver(zero).rootObject()), Support::DecodingError);
}
