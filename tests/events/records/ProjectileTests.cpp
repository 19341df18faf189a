/*
 * Exercises the projectile record from its grouped setters through derived energies, copying and
 * the reset of non-finite values to its JSON and property list forms. A group is a value, its
 * uncertainty and the method it came from; one list setter fills all three, while the energies are
 * worked out from mass, speed and radius on request. filled() supplies the sample for the copy,
 * reset and coding tests. Its numbers reappear as literals there and in the fixture checks, so
 * they have to change together.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "EventRecordFiles.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "events/records/Projectile.hpp"
#include "events/records/ProjectileCodingKeys.hpp"

namespace {

using namespace CustomUnits;
using Events::Projectile;
using Method = Events::ProjectileDataMethod;
using Key = Events::ProjectileCodingKeys;

static_assert(Instruments::Copy<Projectile>);

const double inf = INFINITY;

// Value and uncertainty may carry different units, as radius (µm and m) and charge (fC and C) do
// here. bulkMass and both bulk radius values stay unset while deltaBulkMass is set, so the encoded
// sample has absent optionals as well as a present one.
std::shared_ptr<Projectile> filled() {
    auto p = std::make_shared<Projectile>();
    p->setMass({{kilograms(1e-15), kilograms(1e-16)}}, Method::instrumentSensor);
    p->setSpeed({{kilometersPerSecond(5), kilometersPerSecond(0.1)}}, Method::acceleratorPSU);
    p->setRadius({{Projectile::Length(1, UnitLength::micrometers()), meters(0)}}, Method::model);
    p->setCharge({{Projectile::Charge(-3, UnitElectricCharge::femtocoulombs()), coulombs(5e-16)}},
                 Method::instrumentSensor);
    p->setDeltaBulkMass(kilograms(2e-16));
    p->setDensity(density(2400));
    p->setImpactCharge(coulombs(7e-15));
    p->setImpactLocation(meters(0.25));
    p->setOrigin(DovArerevid::DustOrigin::saturnERing);
    return p;
}

TEST(ProjectileDataMethod, RawValuesAndTexts) {
    EXPECT_EQ(Support::text(Method::instrumentSpectrum), "Impact Spectrum");
    EXPECT_EQ(Support::text(Method::orbitalMechanics), "Orbit");
    EXPECT_EQ(Support::text(Method::acceleratorQD), "QD");
    // Methods are stored as these raw numbers (the Python text below has massMethod=3), so
    // renumbering them would change what existing files mean. 9 is the last number accepted; 10
    // gives an empty optional.
    EXPECT_EQ(Support::fromRaw<Method>(int64_t(9)), Method::other);
    EXPECT_FALSE(Support::fromRaw<Method>(int64_t(10)));
    EXPECT_EQ(Support::rawValue(Key::massMethod), 18);
    EXPECT_EQ(Support::rawValue(Key::chargeMethod), 21);
    EXPECT_EQ(Support::rawValue(Key::bulkMass), 2);
    EXPECT_EQ(Support::fromText<Key>("massMethod"), Key::massMethod);
    EXPECT_EQ(Support::fromText<Key>("bulkMass"), Key::bulkMass);
    EXPECT_EQ(Support::fromRaw<Key>(int64_t(17)), Key::origin);
    EXPECT_FALSE(Support::fromRaw<Key>(int64_t(22)));
    // Key lookup by text is exact, including upper and lower case.
    EXPECT_FALSE(Support::fromText<Key>("Mass"));
}

TEST(Projectile, SettingAGroupFromAList) {
    Projectile p;
    int announced = 0;
    auto seen = p.speedPublisher()->sink([&](const Projectile::Speed& s) {
        // Announced before it is stored: the old value is still held.
        EXPECT_EQ(p.speed().value, 0);
        EXPECT_EQ(s.value, 5);
        // The method is still the old one too, so a subscriber that needs the matching method
        // can't read it from the projectile inside the callback.
        EXPECT_EQ(p.speedMethod(), Method::none);
        ++announced;
    });
    p.setSpeed({{kilometersPerSecond(5), kilometersPerSecond(0.1)}}, Method::acceleratorPSU);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(p.speed(), kilometersPerSecond(5));
    EXPECT_EQ(p.deltaSpeed(), kilometersPerSecond(0.1));
    EXPECT_EQ(p.speedMethod(), Method::acceleratorPSU);
    // The callback expects a stored speed of 0 and a new one of 5, which the assignments below
    // would break.
    seen.cancel();

    // A group needs both value and uncertainty, so a list of one entry and no list at all clear it
    // alike. A complete group is set first in each round to make the clearing visible, and the
    // method passed along with the incomplete list is dropped.
    for (const auto& list : {std::optional<std::vector<Projectile::Speed>>{{metersPerSecond(5000)}},
                             std::optional<std::vector<Projectile::Speed>>{}}) {
        p.setSpeed({{metersPerSecond(5), metersPerSecond(1)}}, Method::model);
        p.setSpeed(list, Method::acceleratorPSU);
        EXPECT_EQ(p.speed().value, 0);
        EXPECT_EQ(p.speed().unit->symbol(), "m/s"); // the unit it had
        EXPECT_EQ(p.deltaSpeed().value, 0);
        EXPECT_EQ(p.speedMethod(), Method::none);
    }
}

TEST(Projectile, ImpactEnergyAndDensityInSIUnits) {
    struct Case {
        Projectile::Mass mass;
        Projectile::Speed speed;
        Projectile::Length radius;
        std::optional<double> energy, density;
    };
    // Energy is half the mass times the speed squared: 0.5 · 1e-15 kg · (5000 m/s)² = 1.25e-8 J.
    // The first three rows state the same projectile in different units and must agree, for
    // example 1e-12 g for 1e-15 kg. A mass of zero, or a speed of zero or below, gives no energy
    // and therefore no density; a radius of zero or below removes the density alone.
    const Case cases[] = {
        {kilograms(1e-15), kilometersPerSecond(5), meters(1e-6), 1.25e-8, 1.989e-3},
        {kilograms(1e-15), metersPerSecond(5000), meters(1e-6), 1.25e-8, 1.989e-3},
        {Projectile::Mass(1e-12, UnitMass::grams()), kilometersPerSecond(5),
         Projectile::Length(1, UnitLength::micrometers()), 1.25e-8, 1.989e-3},
        {kilograms(1e-15), kilometersPerSecond(5), meters(0), 1.25e-8, std::nullopt}, // no radius
        {kilograms(1e-15), kilometersPerSecond(5), meters(-1e-6), 1.25e-8, std::nullopt},
        {kilograms(0), kilometersPerSecond(5), meters(1e-6), std::nullopt, std::nullopt},
        {kilograms(1e-15), kilometersPerSecond(0), meters(1e-6), std::nullopt, std::nullopt},
        {kilograms(1e-15), kilometersPerSecond(-1), meters(1e-6), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Projectile p;
        p.setMass(c.mass);
        p.setSpeed(c.speed);
        p.setRadius(c.radius);
        SCOPED_TRACE(std::to_string(c.mass.value) + " " + std::to_string(c.speed.value));
        // ASSERT ends the test on a mismatch, since the optional is dereferenced right after.
        ASSERT_EQ(p.impactEnergy().has_value(), c.energy.has_value());
        if (c.energy) {
            EXPECT_NEAR(p.impactEnergy()->value, *c.energy, 1e-12 * *c.energy);
            EXPECT_EQ(p.impactEnergy()->unit->symbol(), "J");
        }
        ASSERT_EQ(p.impactEnergyDensity().has_value(), c.density.has_value());
        if (c.density) {
            EXPECT_NEAR(p.impactEnergyDensity()->value, *c.density, 1e-3 * *c.density);
            EXPECT_EQ(p.impactEnergyDensity()->unit->symbol(), "J/m²");
        }
    }
}

TEST(Projectile, UncertaintiesOfEnergyAndDensity) {
    Projectile p;
    p.setMass({{kilograms(1e-15), kilograms(1e-16)}}, Method::model);
    // The uncertainty is in m/s and the value in km/s, so both have to be converted before their
    // ratio, 100 / 5000 = 0.02, is formed.
    p.setSpeed({{kilometersPerSecond(5), metersPerSecond(100)}}, Method::model);
    ASSERT_TRUE(p.deltaImpactEnergy());
    // Speed enters squared, so its relative error counts twice: √((2·0.02)² + 0.1²) ≈ 0.1077, and
    // 0.1077 · 1.25e-8 J ≈ 1.346e-9 J.
    EXPECT_NEAR(p.deltaImpactEnergy()->value, 1.346e-9, 1e-12);
    EXPECT_FALSE(p.deltaImpactEnergyDensity()); // no radius
    p.setRadius({{meters(1e-6), meters(1e-7)}}, Method::model);
    const double density = p.impactEnergyDensity()->value;
    // √((2·0.02)² + 0.1² + 0.1²)
    EXPECT_NEAR(p.deltaImpactEnergyDensity()->value, density * std::sqrt(0.0016 + 0.01 + 0.01), 1e-9 * density);
}

TEST(Projectile, CopiesEveryValue) {
    const auto source = filled();
    const auto copied = source->copy();
    // Comparing the encoded texts covers every coded value at once, units included.
    EXPECT_EQ(Support::JSONEncoder().encode(*copied), Support::JSONEncoder().encode(*source));
    EXPECT_NE(copied.get(), source.get());

    int announced = 0;
    auto seen = source->massPublisher()->sink([&](const Projectile::Mass&) { ++announced; });
    // Copying a projectile onto itself is a no-op, so its subscribers hear nothing.
    source->copyFrom(*source);
    EXPECT_EQ(announced, 0);
    Projectile other;
    auto heard = other.massPublisher()->sink([&](const Projectile::Mass&) { ++announced; });
    other.copyFrom(*source);
    // Copying into another projectile goes through its publishers, and mass is announced exactly
    // once.
    EXPECT_EQ(announced, 1);
}

TEST(Projectile, ResetsGroupsHoldingNonFiniteValues) {
    auto p = filled();
    // The radius itself stays finite; a bad uncertainty is enough to reset the whole group.
    p->setDeltaRadius(meters(inf));
    p->resetInvalidValues();
    EXPECT_EQ(p->radius().value, 0);
    EXPECT_EQ(p->radiusMethod(), Method::none);
    // The reset gives the bulk values a zero where filled() had left them unset, so having a value
    // afterwards doesn't mean that one was measured.
    ASSERT_TRUE(p->bulkRadius());
    EXPECT_EQ(p->bulkRadius()->value, 0);
    EXPECT_EQ(p->mass().value, 0); // reset with the radius although finite
    ASSERT_TRUE(p->bulkMass());
    EXPECT_EQ(p->massMethod(), Method::none);
    EXPECT_EQ(p->speed(), kilometersPerSecond(5)); // untouched
    EXPECT_EQ(p->charge().value, -3);

    auto q = filled();
    // A bad speed or impact charge stays within its own group: mass keeps its value and bulkRadius
    // stays unset, unlike after the radius reset above.
    q->setSpeed(metersPerSecond(NAN));
    q->setImpactCharge(coulombs(-inf));
    q->resetInvalidValues();
    EXPECT_EQ(q->speed(), kilometersPerSecond(0));
    EXPECT_EQ(q->speedMethod(), Method::none);
    EXPECT_EQ(q->impactCharge().value, 0);
    EXPECT_EQ(q->mass(), kilograms(1e-15));
    EXPECT_FALSE(q->bulkRadius());
}

TEST(Projectile, NewProjectileWritesAllKeysWithNullBulkValues) {
    const Projectile p;
    const auto json = Support::JSONEncoder().encode(p);
    const auto value = Support::JSONDecoder().decode<Support::CodingValue>(json);
    const auto& entries = value.dictionary().entries();
    // Keys are compared position by position, so the encoder has to write them in the order of the
    // enum table, and a new key changes this count.
    ASSERT_EQ(entries.size(), 22u);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].first, Support::EnumTable<Key>::entries[i].text);
    // Unset optionals are written as null instead of being left out, which keeps all keys present.
    EXPECT_NE(json.find("\"bulkMass\":null"), std::string::npos);
    // The unit is written with its converter, so 1000 is the factor from km/s to m/s. The slash in
    // the symbol is escaped in the JSON text.
    EXPECT_NE(json.find(R"("speed":{"value":0,"unit":{"symbol":"km\/s","converter":{"coefficient":1000,)"),
              std::string::npos)
        << json;
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<Projectile>>(json);
    EXPECT_FALSE(back->bulkMass());
    EXPECT_FALSE(back->deltaBulkRadius());
}

TEST(Projectile, DecodingFailuresAndOptionalKeys) {
    const auto full = Support::JSONDecoder().decode<Support::CodingValue>(Support::JSONEncoder().encode(*filled()));
    struct Case {
        std::string removed;     // a key left out
        std::string replacement; // or a new value for it (JSON)
        bool decodes;
    };
    // Methods and bulk values may be missing or null and then read as none or unset; density, mass
    // and origin are required. A method that is present but invalid, such as the unknown number 10
    // or a string, fails instead of falling back to none.
    const Case cases[] = {
        {"massMethod", "", true},        {"speedMethod", "null", true}, {"bulkMass", "", true},
        {"deltaBulkMass", "null", true}, {"density", "", false},        {"mass", "", false},
        {"origin", "", false},           {"massMethod", "10", false},   {"chargeMethod", "\"3\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed + " " + c.replacement);
        Support::CodingValue::Dictionary dictionary;
        // Rebuilds the full record with one change: an empty replacement drops the key, any other
        // text is parsed as JSON and takes its place.
        for (const auto& [key, value] : full.dictionary().entries()) {
            if (key != c.removed)
                dictionary.insertOrAssign(key, value);
            else if (!c.replacement.empty())
                dictionary.insertOrAssign(key, Support::JSONDecoder().decode<Support::CodingValue>(c.replacement));
        }
        const auto json = Support::JSONEncoder().encode(Support::CodingValue(std::move(dictionary)));
        if (!c.decodes) {
            EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Projectile>>(json), Support::DecodingError);
            continue;
        }
        const auto p = Support::JSONDecoder().decode<std::shared_ptr<Projectile>>(json);
        if (c.removed == "massMethod") EXPECT_EQ(p->massMethod(), Method::none);
        if (c.removed == "speedMethod") EXPECT_EQ(p->speedMethod(), Method::none);
        if (c.removed == "bulkMass") EXPECT_FALSE(p->bulkMass());
        if (c.removed == "deltaBulkMass") EXPECT_FALSE(p->deltaBulkMass());
    }
}

TEST(Projectile, ReadsAndWritesPythonsJsonAndPropertyLists) {
    const auto fromJson = Support::JSONDecoder().decode<std::shared_ptr<Projectile>>(
        EventRecordFiles::readText(EventRecordFiles::fixture("projectile.json")));
    const auto fromPlist = Support::PropertyListDecoder().decode<std::shared_ptr<Projectile>>(
        EventRecordFiles::readBytes(EventRecordFiles::fixture("projectile.plist")));
    // Both fixtures describe the projectile that filled() builds, so one set of checks serves the
    // two formats.
    for (const auto& p : {fromJson, fromPlist}) {
        EXPECT_EQ(p->mass(), kilograms(1e-15));
        EXPECT_EQ(p->massMethod(), Method::instrumentSensor);
        EXPECT_FALSE(p->bulkMass());
        ASSERT_TRUE(p->deltaBulkMass());
        EXPECT_EQ(p->speed().unit->symbol(), "km/s");
        EXPECT_EQ(p->radius().unit->symbol(), "µm");
        EXPECT_EQ(p->charge().converted(UnitElectricCharge::femtocoulombs()).value, -3);
        EXPECT_EQ(p->origin(), DovArerevid::DustOrigin::saturnERing);
        ASSERT_TRUE(p->impactEnergy());
        EXPECT_NEAR(p->impactEnergy()->value, 1.25e-8, 1e-20);
    }
    // The fixtures above are checked without Python; only reading back what the encoders write
    // needs the interpreter.
    if (!EventRecordFiles::hasPython()) GTEST_SKIP() << "no /usr/bin/python3";
    // Quantities appear as value, unit symbol and factor to the base unit, as in "5.0 km/s
    // 1000.0"; methods and origin appear as raw numbers.
    const std::string expected =
        "mass=1e-15 kg 1.0\ndeltaMass=1e-16 kg 1.0\nmassMethod=3\nbulkMass=None\ndeltaBulkMass=2e-16 kg 1.0\n"
        "speed=5.0 km/s 1000.0\ndeltaSpeed=0.1 km/s 1000.0\nspeedMethod=2\nradius=1.0 µm 1e-06\n"
        "deltaRadius=0.0 m 1.0\nradiusMethod=7\nbulkRadius=None\ndeltaBulkRadius=None\ncharge=-3.0 fC 1e-15\n"
        "deltaCharge=5e-16 C 1.0\nchargeMethod=3\ndensity=2400.0 kg/m³ 1.0\nimpactCharge=7e-15 C 1.0\n"
        "deltaImpactCharge=0.0 C 1.0\nimpactLocation=0.25 m 1.0\ndeltaImpactLocation=0.0 m 1.0\norigin=7\n";
    EXPECT_EQ(EventRecordFiles::readWithPython("json", Support::JSONEncoder().encode(*filled())), expected);
    const auto plist = Support::PropertyListEncoder().encode(*filled());
    const std::string plistExpected = [&] {
        std::string text = expected;
        // Python shows an unset value in the property list as '$null' where JSON gives None. The
        // search is case-sensitive, so "bulkRadius=None" doesn't match inside
        // "deltaBulkRadius=None". A key missing from the text makes replace throw
        // std::out_of_range, because find then returns npos.
        for (const auto* key : {"bulkMass=None", "bulkRadius=None", "deltaBulkRadius=None"}) {
            const auto at = text.find(key);
            text.replace(at, std::string(key).size(),
                         std::string(key).replace(std::string(key).find("None"), 4, "'$null'"));
        }
        return text;
    }();
    EXPECT_EQ(EventRecordFiles::readWithPython("plist", std::string(plist.begin(), plist.end())), plistExpected);
}

} // namespace
