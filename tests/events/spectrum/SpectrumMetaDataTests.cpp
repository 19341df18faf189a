/*
 * Checks how a spectrum takes over metadata from another one and gives it up again, and how its
 * composition type and its info row are brought up to date. The receiver stores the uuid of its
 * source, and update acts only if that uuid matches. The receiver's own methods then decide which
 * projectile values are taken, while the accelerator is copied regardless of them. Unlinking
 * resets most of these values but leaves some in place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SpectrumOperationsSupport.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "events/spectrum/SpectrumInfo.hpp"

using Events::Spectrum;
using Events::Testing::richSpectrum;
using Method = Events::ProjectileDataMethod;

namespace {

// Values are given in the base unit, so the checks can read them back through value without
// conversion.
CustomUnits::Measurement<CustomUnits::UnitLength> metres(double value) {
    return {value, CustomUnits::UnitLength::baseUnit()};
}

// A source with QD speed and radius values and an accelerator of its own.
std::shared_ptr<Spectrum> source() {
    auto spectrum = richSpectrum();
    auto& grain = *spectrum->projectile();
    grain.setSpeed(CustomUnits::kilometersPerSecond(5));
    grain.setDeltaSpeed(CustomUnits::kilometersPerSecond(1));
    grain.setRadius(metres(2e-6));
    grain.setDeltaBulkRadius(metres(1e-7));
    // This radius and the impact location are set so that the update test can show they are not
    // taken over.
    grain.setBulkRadius(metres(3e-6));
    grain.setImpactLocation(metres(0.1));
    spectrum->accelerator()->setIdentifierPSU("psu");
    return spectrum;
}

} // namespace

TEST(SpectrumMetaData, UpdateFollowsOnlyTheLinkedSourceAndTheReceiversMethods) {
    struct Case {
        const char* name;
        bool linked;
        Method method;
        bool sourceAccelerator;
        double speed;
        bool acceleratorCopied;
    };
    // Speed 0 means that the projectile values were not taken. The last two cases separate the
    // conditions: other methods block the speed but not the accelerator, and a source without an
    // accelerator still passes on its speed of 5.
    const Case cases[] = {
        {"not linked", false, Method::acceleratorQD, true, 0.0, false},
        {"linked, QD methods", true, Method::acceleratorQD, true, 5.0, true},
        {"linked, other methods", true, Method::instrumentSensor, true, 0.0, true},
        {"linked, source without accelerator", true, Method::acceleratorQD, false, 5.0, false},
    };
    for (const auto& c : cases) {
        const auto from = source();
        if (!c.sourceAccelerator) from->setAccelerator(nullptr);
        const auto to = Spectrum::make();
        if (c.linked) to->setMetaDataSource(from->uuid());
        // The checks below read through this reference, so update has to change the projectile in
        // place.
        auto& grain = *to->projectile();
        grain.setSpeedMethod(c.method);
        grain.setRadiusMethod(c.method);
        // Differs from the source's 3e-6, so an overwrite would show.
        grain.setBulkRadius(metres(7e-6));
        to->update(*from);
        EXPECT_EQ(grain.speed().value, c.speed) << c.name;
        EXPECT_EQ(grain.speedMethod(), c.method) << c.name;
        EXPECT_EQ(grain.bulkRadius()->value, 7e-6) << c.name;
        // The uncertainty of the bulk radius is taken together with the speed; a nonzero expected
        // speed stands for both.
        EXPECT_EQ(grain.deltaBulkRadius().has_value(), c.speed != 0.0) << c.name;
        EXPECT_EQ(grain.impactLocation().value, 0.0) << c.name;
        EXPECT_EQ(to->accelerator() != nullptr, c.acceleratorCopied) << c.name;
        if (c.acceleratorCopied) {
            EXPECT_EQ(to->accelerator()->identifierPSU(), "psu") << c.name;
            EXPECT_EQ(to->accelerator()->speedPSU().value, 3.0) << c.name;
            // The copied accelerator keeps its identifier and speed but comes without a waveform.
            EXPECT_FALSE(to->accelerator()->waveform()) << c.name;
        }
    }
    // Another source than the linked one changes nothing.
    const auto linked = Spectrum::make();
    // Linked, but to a uuid that is not the one of the source passed in.
    linked->setMetaDataSource(Support::UUID());
    linked->update(*source());
    EXPECT_FALSE(linked->accelerator());
}

TEST(SpectrumMetaData, UnlinkResetsWhatLinkingFilledIn) {
    const auto spectrum = richSpectrum();
    spectrum->link(*source(), true);
    auto& grain = *spectrum->projectile();
    // These three values are set after linking, and unlinking must leave them as they are.
    grain.setBulkRadius(metres(3e-6));
    grain.setSpeedMethod(Method::acceleratorQD);
    grain.setDeltaImpactLocation(metres(0.2));
    spectrum->unlinkMetaData();
    EXPECT_EQ(spectrum->eventType(), DovArerevid::EventType::targetImpact);
    EXPECT_EQ(grain.speed().value, 0.0);
    EXPECT_EQ(grain.mass().value, 0.0);
    // The bulk mass must be present with the value 0, not absent. The assertion also guards the
    // access that follows.
    ASSERT_TRUE(grain.bulkMass());
    EXPECT_EQ(grain.bulkMass()->value, 0.0);
    ASSERT_TRUE(grain.deltaBulkMass());
    ASSERT_TRUE(grain.deltaBulkRadius());
    EXPECT_EQ(grain.deltaBulkRadius()->value, 0.0);
    EXPECT_EQ(grain.bulkRadius()->value, 3e-6);
    EXPECT_EQ(grain.deltaImpactLocation().value, 0.2);
    EXPECT_EQ(grain.impactLocation().value, 0.0);
    EXPECT_EQ(grain.speedMethod(), Method::acceleratorQD);
    EXPECT_EQ(grain.origin(), DovArerevid::DustOrigin::unknown);
    EXPECT_FALSE(spectrum->accelerator());
    EXPECT_FALSE(spectrum->metaDataSource());
}

TEST(SpectrumMetaData, CompositionTypeFromItsNumber) {
    Chemistry::CompositionType metal;
    metal.uuid = Support::UUID();
    metal.typeId = 5;
    Chemistry::CompositionType::addToCache(metal);
    Chemistry::CompositionTypeLibrary library;
    library.setCatalogItems({metal});
    struct Case {
        int64_t id;
        bool found;
    };
    // Only 5 is in the library. A negative number, 0 and an unknown number find nothing.
    for (const auto& c : {Case{5, true}, Case{-1, false}, Case{0, false}, Case{9, false}}) {
        const auto spectrum = Spectrum::make();
        // Starts with an unrelated uuid, so the empty result shows that a failed lookup clears the
        // old value.
        spectrum->setCompositionTypeUUID(Support::UUID());
        spectrum->setCompositionTypeID(c.id);
        spectrum->migrateCompositionType(library);
        EXPECT_EQ(spectrum->compositionTypeUUID(), c.found ? std::optional(metal.uuid) : std::nullopt) << c.id;
    }
}

TEST(SpectrumMetaData, RowIsRefreshedOnTheMainQueue) {
    std::vector<std::function<void()>> queued;
    // Tasks for the main queue are collected instead of run, so the test decides when the refresh
    // happens. The vector is declared first and so outlives the override that writes to it.
    Support::MainQueue::Override mainQueue([&](std::function<void()> task) { queued.push_back(std::move(task)); });
    const auto spectrum = Spectrum::make();
    spectrum->setNr(42);
    spectrum->invalidateInfo();
    ASSERT_EQ(queued.size(), 1u);
    // Invalidating only queues the refresh. The row still has no id until the task runs, and then
    // takes the number 42.
    EXPECT_FALSE(spectrum->info()->id);
    queued[0]();
    EXPECT_EQ(spectrum->info()->id, 42);
}
