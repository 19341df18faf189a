/*
 * Checks how an Accelerator record is stored, copied, reset and described. The helper filledRecord
 * builds a record with distinctive values, and expectSameValues compares two records getter by
 * getter. The coding tests send records through JSON and property lists, let Python read the same
 * bytes, and edit the parsed JSON to find which keys may be absent. The other tests cover the
 * coding key tables, the independence of copies, what a reset clears, and the getters and setters
 * that pass through to the waveform. A record without a waveform is a valid state throughout and
 * answers with neutral values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AcceleratorTestSupport.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/accelerator/AcceleratorCodingKeys.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace DovArerevid;
namespace CU = CustomUnits;

namespace {

// Gives nearly every field a value unlike that of an empty record, so that a field dropped in
// coding or copying shows up as a difference. radiusQD and featureCharge are left unset, so they
// are compared at their defaults.
std::shared_ptr<Accelerator> filledRecord() {
    Accelerator::Values v;
    v.waveform = AcceleratorTest::waveform({1, 2, 3, 4}, 1e-6, 1e-8);
    v.speedQD = std::vector{CU::kilometersPerSecond(20), CU::kilometersPerSecond(3)};
    v.massQD = std::vector{CU::kilograms(5e-19), CU::kilograms(1e-19)};
    v.chargeQD = std::vector{CU::coulombs(1e-15), CU::coulombs(1e-16)};
    v.speedPSU = CU::kilometersPerSecond(19);
    v.massPSU = CU::kilograms(4e-19);
    // One micrometre, deliberately held in millimetres: the Python check expects the symbol "mm"
    // back, so a conversion to another length unit while storing would show.
    v.radiusPSU = CU::millimeters(0.001);
    v.chargePSU = CU::coulombs(2e-15);
    v.identifierPSU = "PSU-7";
    v.eventTime = 12.5;
    v.edgeTime = {CU::seconds(1e-6), CU::seconds(2e-6)};
    v.edgeS2N = {12.5f, 3};
    v.featureTimes = {CU::seconds(1e-6), CU::seconds(2e-6)};
    v.featureEdgeIndex = {10, 20};
    // The empty middle entry must come back as an empty entry; dropping it would move the third
    // segment to the second place.
    v.featureEdgeSegments = {{1, 0.5f}, {}, {2, 0.25f}};
    v.featureFit = {{1, 0, 0}, {2, 3, -4}, {5, 6, -7}};
    v.dataProcessingMethod = LabProcessingMethod::user;
    v.isIncomplete = true;
    return Accelerator::make(std::move(v));
}

// Compares through the getters so that a failure names the value that differs. The waveforms are
// compared by their raw amplitudes, because a decoded or copied record holds a waveform object of
// its own.
void expectSameValues(const Accelerator& a, const Accelerator& b) {
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.speedQD(), b.speedQD());
    EXPECT_EQ(a.massQD(), b.massQD());
    EXPECT_EQ(a.radiusQD(), b.radiusQD());
    EXPECT_EQ(a.chargeQD(), b.chargeQD());
    EXPECT_EQ(a.speedPSU(), b.speedPSU());
    EXPECT_EQ(a.massPSU(), b.massPSU());
    EXPECT_EQ(a.radiusPSU(), b.radiusPSU());
    // The symbol is checked apart from the value, so the same length returned in another unit
    // fails here however the measurements compare.
    EXPECT_EQ(a.radiusPSU().unit->symbol(), b.radiusPSU().unit->symbol());
    EXPECT_EQ(a.chargePSU(), b.chargePSU());
    EXPECT_EQ(a.identifierPSU(), b.identifierPSU());
    EXPECT_EQ(a.eventTime(), b.eventTime());
    EXPECT_EQ(a.edgeTime(), b.edgeTime());
    EXPECT_EQ(a.edgeS2N(), b.edgeS2N());
    EXPECT_EQ(a.featureTimes(), b.featureTimes());
    EXPECT_EQ(a.featureCharge(), b.featureCharge());
    EXPECT_EQ(a.featureEdgeIndex(), b.featureEdgeIndex());
    EXPECT_EQ(a.featureEdgeSegments(), b.featureEdgeSegments());
    EXPECT_EQ(a.featureFit(), b.featureFit());
    EXPECT_EQ(a.dataProcessingMethod(), b.dataProcessingMethod());
    EXPECT_EQ(a.isIncomplete(), b.isIncomplete());
    EXPECT_EQ(a.rawAmplitudes(), b.rawAmplitudes());
}

} // namespace

// Encodes one record both ways, decodes each form again, then has Python's own json and plistlib
// modules read the same bytes. The Python step catches a mistake that encoder and decoder share,
// which a round trip alone would hide.
TEST(Accelerator, KeyedFormRoundTripsAndIsReadByPython) {
    auto record = filledRecord();
    const std::string json = Support::JSONEncoder().encode(record);
    auto back = Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(json);
    expectSameValues(*back, *record);

    const auto plist = Support::PropertyListEncoder().encode(record);
    expectSameValues(*Support::PropertyListDecoder().decode<std::shared_ptr<Accelerator>>(plist), *record);

    // Both forms hold the 21 keys; measurements keep their units.
    const std::string script = "d={}\n"
                               "print(len(d), d['identifierPSU'], d['dataProcessingMethod'], d['isIncomplete'],\n"
                               "      d['radiusPSU']['unit']['symbol'], float(d['speedQD'][0]['value']),\n"
                               "      d['featureEdgeIndex'], d['id'] == '{}')";
    const auto id = record->id().uuidString();
    // Puts the load expression into the first {} and the record's identifier into the quoted one.
    // For JSON, "d={}" becomes "d=json.load(open(sys.argv[1]))". The first search finds the right
    // place only because "d={}" opens the script.
    auto fill = [&](const std::string& load) {
        std::string s = script;
        s.replace(s.find("{}"), 2, load);
        s.replace(s.find("'{}'"), 4, "'" + id + "'");
        return s;
    };
    // One text serves both formats: the method user is stored as the integer 2, and float() in the
    // script makes the speed print as 20.0 whether it was stored as 20 or 20.0.
    const std::string expected = "21 PSU-7 2 True mm 20.0 [10, 20] True\n";
    EXPECT_EQ(AcceleratorTest::python("import json,sys\n" + fill("json.load(open(sys.argv[1]))"),
                                      std::vector<uint8_t>(json.begin(), json.end())),
              expected);
    EXPECT_EQ(AcceleratorTest::python("import plistlib,sys\n" + fill("plistlib.load(open(sys.argv[1],'rb'))"), plist),
              expected);
}

TEST(Accelerator, KeyedFormReadingRules) {
    auto record = Accelerator::make(); // no waveform: written as null
    auto form = nlohmann::json::parse(Support::JSONEncoder().encode(record));
    ASSERT_TRUE(form.contains("waveform"));
    EXPECT_TRUE(form["waveform"].is_null());
    // A null waveform is read back as a null pointer, not as an empty waveform and not as an
    // error.
    EXPECT_EQ(Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(form.dump())->waveform(), nullptr);

    // The three optional keys may be missing.
    auto lean = form;
    lean.erase("id");
    lean.erase("massPSU");
    lean.erase("identifierPSU");
    // The waveform may be absent as well as null; the decode below succeeds without the key.
    lean.erase("waveform");
    auto read = Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(lean.dump());
    // A missing id gives the record a new identifier, so two reads of such a form are not the same
    // record.
    EXPECT_FALSE(read->id() == record->id());
    EXPECT_EQ(read->massPSU().value, 0);
    EXPECT_EQ(read->massPSU().unit->symbol(), "kg");
    EXPECT_EQ(read->identifierPSU(), "");
    EXPECT_EQ(read->progress()->totalUnitCount(), -1);

    // Every other key is required; a method outside 0 … 6 fails.
    for (const char* key : {"isIncomplete", "speedQD", "eventTime", "featureFit", "chargePSU"}) {
        // Starts from the full form on each pass, so the error can only come from the one key
        // removed.
        auto missing = form;
        missing.erase(key);
        EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(missing.dump()),
                     Support::DecodingError)
            << key;
    }
    // 4 to 6 are accepted and described as "N/A"; 7 and -1 lie just outside the two ends of the
    // range.
    for (int method : {4, 5, 6, 7, -1}) {
        auto stored = form;
        stored["dataProcessingMethod"] = method;
        if (method > 6 || method < 0) {
            EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(stored.dump()),
                         Support::DecodingError);
        } else {
            const auto m = Support::JSONDecoder().decode<std::shared_ptr<Accelerator>>(stored.dump())->dataProcessingMethod();
            EXPECT_EQ(description(m), "N/A");
        }
    }
}

TEST(Accelerator, CodingKeysAndMethods) {
    // Each row is checked in both directions, key to integer and name, then integer and name back
    // to key. The integers belong to the stored format, so renumbering a key would change what
    // existing integers mean.
    const struct {
        AcceleratorCodingKeys key;
        int64_t integer;
        std::string_view name;
    } keys[] = {{AcceleratorCodingKeys::id, 20, "id"},
                {AcceleratorCodingKeys::massPSU, 19, "massPSU"},
                {AcceleratorCodingKeys::identifierPSU, 18, "identifierPSU"},
                {AcceleratorCodingKeys::speedQD, 0, "speedQD"},
                {AcceleratorCodingKeys::waveform, 8, "waveform"},
                {AcceleratorCodingKeys::isIncomplete, 17, "isIncomplete"}};
    for (const auto& k : keys) {
        EXPECT_EQ(intValue(k.key), k.integer);
        EXPECT_EQ(stringValue(k.key), k.name);
        EXPECT_EQ(acceleratorCodingKey(k.integer), k.key);
        EXPECT_EQ(acceleratorCodingKey(k.name), k.key);
    }
    // The integers run up to 20, so 21 is the first without a key. Names are matched by case: "id"
    // is a key, "ID" is not.
    EXPECT_EQ(acceleratorCodingKey(21), std::nullopt);
    EXPECT_EQ(acceleratorCodingKey("ID"), std::nullopt);
    EXPECT_EQ(description(LabProcessingMethod::unprocessed), "Unprocessed");
    EXPECT_EQ(description(LabProcessingMethod::cunningEdge), "Cunning Edge");
    EXPECT_EQ(description(LabProcessingMethod::user), "User Defined");
    EXPECT_EQ(description(LabProcessingMethod::userParameters), "User Provided Projectile Parameters");
}

TEST(Accelerator, CopyResetAndDisplayRow) {
    auto record = filledRecord();
    const auto row = record->info();
    EXPECT_EQ(record->info(), row); // made once
    EXPECT_EQ(row->eventType, 0);
    EXPECT_FALSE(row->projectileSpeed || row->isClipped || row->needsUpdateInfo);

    // A copy equals its source and shares its id and hash, yet owns a separate waveform. Writing
    // four 9s into the copy must therefore leave 1, 2, 3, 4 in the source.
    auto copy = record->copy();
    expectSameValues(*copy, *record);
    EXPECT_TRUE(*copy == *record);
    // Equal records must hash alike, or a hashed container could hold both as different keys.
    EXPECT_EQ(std::hash<Accelerator>()(*copy), std::hash<Accelerator>()(*record));
    EXPECT_NE(copy->waveform(), record->waveform());
    EXPECT_NE(copy->info(), row); // a copy makes its own row
    copy->setRawAmplitudes({9, 9, 9, 9});
    EXPECT_EQ(record->rawAmplitudes(), (std::vector<float>{1, 2, 3, 4}));
    // Copying a record onto itself must not lose its values, as clearing the target before reading
    // the source would.
    record->copyFrom(*record);
    EXPECT_EQ(record->identifierPSU(), "PSU-7");

    // The reset zeroes the QD values and the feature charge, empties the edge and feature lists
    // and sets the method to unprocessed. The PSU values and the incomplete mark stay.
    record->resetProcessingResults();
    EXPECT_EQ(record->speedQD(), zeroSpeeds());
    EXPECT_EQ(record->massQD(), zeroMasses());
    EXPECT_EQ(record->radiusQD(), zeroLengths());
    EXPECT_EQ(record->chargeQD(), zeroCharges());
    EXPECT_EQ(record->featureCharge(), zeroCharges());
    EXPECT_TRUE(record->edgeTime().empty() && record->edgeS2N().empty() && record->featureTimes().empty());
    EXPECT_TRUE(record->featureEdgeIndex().empty() && record->featureEdgeSegments().empty());
    EXPECT_TRUE(record->featureFit().empty());
    EXPECT_EQ(record->dataProcessingMethod(), LabProcessingMethod::unprocessed);
    EXPECT_EQ(record->speedPSU(), CU::kilometersPerSecond(19));
    EXPECT_EQ(record->identifierPSU(), "PSU-7");
    EXPECT_TRUE(record->isIncomplete());
}

TEST(Accelerator, ReadThroughsToTheWaveform) {
    auto empty = Accelerator::make();
    EXPECT_TRUE(empty->hasNoAmplitudes());
    // Without a waveform the factor reads as 1, the start time as 0, and the size as no value
    // rather than 0.
    EXPECT_EQ(empty->inverseConversionFactor(), 1);
    EXPECT_EQ(empty->dataSize(), std::nullopt);
    EXPECT_EQ(empty->t0(), 0);
    empty->setT0(5); // ignored without a waveform
    EXPECT_EQ(empty->t0(), 0);

    auto w = AcceleratorTest::waveform({1, 2, 3}, 1e-6, 1e-8);
    w->setT0({1e-6, 2e-6, 3e-6});
    auto record = Accelerator::make(w);
    record->setT0(4e-6); // several first times become the one written
    EXPECT_EQ(w->t0(), std::vector<double>{4e-6});
    // Three samples of four bytes each.
    EXPECT_EQ(record->dataSize(), 12);
    record->setInverseConversionFactor(4);
    // The waveform stores the reciprocal: an inverse factor of 4 becomes 1 ÷ 4 = 0.25.
    EXPECT_EQ(w->conversionFactor(), 0.25f);
    record->setIsClipped(true);
    EXPECT_TRUE(w->isClipped());
    // The start is the 4e-6 s written above, shown in microseconds with one decimal; the 1e-8 s
    // step is shown as 10 ns.
    EXPECT_EQ(record->description(), "t0: 4.0µs  dt: 10ns  sample #: 3");
    EXPECT_EQ(empty->description(), "t0: 0.0µs  dt: 0ns  sample #: 0");
}
