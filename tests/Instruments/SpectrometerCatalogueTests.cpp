/*
 * Tests how spectrometers are built from catalogue entries, which are dictionaries of loosely
 * typed values, and the texts of the spectrometer errors. A missing or unusable value does not
 * fail the build but falls back to a default, so the tests feed empty and odd entries and check
 * the fallbacks. The shipped catalogue is then read from its property list and built by number,
 * where an unknown number gives a placeholder spectrometer.
 */
#include <gtest/gtest.h>

#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/SpectrometerError.hpp"

using namespace Instruments;
using Support::CodingValue;

namespace {

// Lets a test write an entry as a braced list. A key given twice keeps its last value.
CodingValue::Dictionary entry(std::initializer_list<std::pair<std::string, CodingValue>> values) {
    CodingValue::Dictionary d;
    for (const auto& [key, value] : values) d.insertOrAssign(key, value);
    return d;
}

} // namespace

TEST(SpectrometerCatalogue, EmptyEntryGivesTheMissingKeyValues) {
    const auto a = spectrometerFromCatalogEntry({}), b = spectrometerFromCatalogEntry({});
    // Without a uuid in the entry each build makes a new one, so two spectrometers from the same
    // entry are not the same instrument.
    EXPECT_NE(a->uuid.read(), b->uuid.read());
    EXPECT_EQ(a->name.read(), "?");
    EXPECT_EQ(a->family.read(), "?");
    EXPECT_EQ(a->sensorIdentifier.read(), "?");
    EXPECT_EQ(a->targetMaterial.read(), "?");
    EXPECT_EQ(a->version.read(), 0);
    EXPECT_EQ(a->impactTarget.read(), 0);
    EXPECT_EQ(a->polarity.read(), Support::Polarity::positive);
    EXPECT_EQ(a->spectrometerType.read(), SpectrometerType::unknown);
    EXPECT_EQ(a->stretchParameter.read(), 0);
    EXPECT_EQ(a->spiceSC.read().rawValue(), -82);
    EXPECT_EQ(a->spiceOrigin.read().rawValue(), 699);
    EXPECT_TRUE(a->auxiliaryDefinitions.read().empty());
    EXPECT_TRUE(a->adcNoise.read().empty());
}

TEST(SpectrometerCatalogue, EntryCases) {
    const auto s = spectrometerFromCatalogEntry(entry({
        {"polarity", CodingValue("Negative")},
        {"spectrometerType", CodingValue("Linear")},
        {"stretchParameterType", CodingValue("script")},
        {"variableStretchParameter", CodingValue(true)},
        {"dynodeChannels", CodingValue(int64_t(4))},
        {"spiceSC", CodingValue(int64_t(123456789))},
        {"version", CodingValue("3")},
        {"uuid", CodingValue("d521cb3f-b505")},
    }));
    // Values that are not recognised fall back without an error: "Negative" reads as positive,
    // "Linear" as unknown, the text "3" as version 0 and the spacecraft number 123456789 as -82.
    EXPECT_EQ(s->polarity.read(), Support::Polarity::positive);
    EXPECT_EQ(s->spectrometerType.read(), SpectrometerType::unknown);
    // The entry asks for "script" but also sets the variable flag, and the flag wins.
    EXPECT_EQ(s->stretchParameterType.read(), StretchParameterType::variable);
    const auto stages = s->dynodesDefinition.read();
    ASSERT_EQ(stages.size(), 4u);
    // Four channels give four stages numbered from 1, with the loop index 0 matching number 1.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stages[i].nr, int64_t(i + 1));
    EXPECT_NE(stages[0].uuid(), stages[1].uuid());
    EXPECT_EQ(s->spiceSC.read().rawValue(), -82);
    EXPECT_EQ(s->version.read(), 0);
    // A single channel gives an empty list, not a list of one stage.
    EXPECT_TRUE(spectrometerFromCatalogEntry(entry({{"dynodeChannels", CodingValue(int64_t(1))}}))
                    ->dynodesDefinition.read()
                    .empty());
}

TEST(SpectrometerCatalogue, ShippedCatalogueBuildsEveryEntry) {
    const auto& location = spectrometersCatalogURL();
    // Has to stop the test, because the location is dereferenced next.
    ASSERT_TRUE(location) << "resources/Instruments/Spectrometers.plist";
    const auto entries = catalogEntries(*location);
    ASSERT_EQ(entries.size(), 3u);
    const std::pair<int64_t, Support::UUID> expected[] = {
        {1, BuiltInIdentifier::tavo()}, {2, BuiltInIdentifier::qor()}, {3, BuiltInIdentifier::ruma()}};
    for (const auto& [id, uuid] : expected) {
        const auto s = spectrometerFromCatalog(id);
        EXPECT_EQ(s->uuid.read(), uuid) << id;
        EXPECT_EQ(s->numberOfGainStages(), 3u);
        EXPECT_FALSE(s->auxiliaryDefinitions.read().empty());
        EXPECT_EQ(s->electrodeIdentifier(ElectrodeType::accelerationV), 1);
    }
    EXPECT_TRUE(spectrometerFromCatalog(2)->hasAnyGridSensor());
    // Neither an unknown number nor an unreadable catalogue throws or gives null. Callers get a
    // spectrometer named "Unknown" and have to recognise it by that.
    const auto none = spectrometerFromCatalog(99);
    EXPECT_EQ(none->name.read(), "Unknown");
    EXPECT_EQ(spectrometerFromCatalog(1, "/nonexistent/Spectrometers.plist")->name.read(), "Unknown");
}

TEST(SpectrometerError, Descriptions) {
    EXPECT_STREQ(SpectrometerError::notUnique("Tavo", 3).what(), "Spectromter Tavo:3 is not unique!");
    // The argument does not show up in what(); the detailed message is read through text(), as the
    // archive tests do.
    EXPECT_STREQ(SpectrometerError::archiveError("x").what(), "Archive error");
    EXPECT_STREQ(SpectrometerError::unarchiveError("x").what(), "Unarchive error");
    EXPECT_STREQ(SpectrometerError::directoryDoesNotExist("/x").what(), "Catalog directory does mot exist");
    const auto db = Support::ReferenceDatabaseError::notFound("Electrode missing");
    // A wrapped database error keeps its own description instead of getting a general one.
    EXPECT_STREQ(SpectrometerError::referenceDatabaseError(db).what(), db.what());
    EXPECT_STREQ(SpectrometerError::noReferenceDatabase().what(), "No reference database has been provided!");
}
