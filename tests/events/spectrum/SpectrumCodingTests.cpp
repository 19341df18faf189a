/*
 * Checks how a Spectrum is written to and read from a binary property list. The tests work on two
 * paths: roundTrip goes through real bytes, while treeOf and decodeTree stop at the CodingValue
 * tree, so that without and withValue can remove or replace one key before reading. Two subjects
 * recur: the bare result of Spectrum::make() and the richly filled one from fullSpectrum. The name
 * lists at the top fix the saved order and tell which keys may hold null, and later tests sort the
 * remaining keys into those with a default and those that must be present.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/PythonReading.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TestLog/LogCapture.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "events/spectrum/SpectrumCodingKeys.hpp"

using Events::CalibrationState;
using Events::Spectrum;
using Events::SpectrumCodingKeys;
namespace Key = Events::SpectrumCodingKey;

namespace {

// The order matters here, because the writing test compares it with the saved keys as one text.
// The list has 53 names. The seven names that LegacyKeysAreRead feeds in, such as referenceLineID
// and dataBase, are not among them: they are accepted on reading but not written.
const std::vector<std::string> writtenOrder = {"isSyncedWithHalden",
                                               "nr",
                                               "eventCount",
                                               "isComplete",
                                               "uuid",
                                               "instrumentID",
                                               "dataSetID",
                                               "eventType",
                                               "calibrationState",
                                               "eventClassifier",
                                               "eventTime",
                                               "instrumentTime",
                                               "impactTime",
                                               "compositionTypeUUID",
                                               "calibrationRating",
                                               "impactTarget",
                                               "polarity",
                                               "accelerator",
                                               "auxiliary",
                                               "projectile",
                                               "metaDataSource",
                                               "projectileMaterialID",
                                               "targetMaterial",
                                               "waveform",
                                               "hasAdcNoise",
                                               "hasPreprocessedData",
                                               "instrumentTimeRange",
                                               "bulge",
                                               "tarFeatN",
                                               "background",
                                               "electrodeVoltage",
                                               "stretchParameter",
                                               "shiftParameter",
                                               "stretchParameterFit",
                                               "shiftParameterFit",
                                               "lines",
                                               "protectAssignedLineTypes",
                                               "triggerLineUUID",
                                               "referenceLineUUID",
                                               "wfIntegral",
                                               "spectrumArea",
                                               "isHdrWaveform",
                                               "gainStageWaveforms",
                                               "isDoubleSpectrum",
                                               "notes",
                                               "regionsOfInterest",
                                               "instrumentValues",
                                               "referenceTime",
                                               "packetIDs",
                                               "instrumentSpecific",
                                               "processingIssues",
                                               "processedEventUUID",
                                               "evaluation"};

// These 16 of the 53 written keys hold the null marker when the spectrum has no value for them.
// The other 37 are split between two later tests: 14 fall back to a default when missing and 23
// make reading fail. A new key therefore belongs in writtenOrder and in exactly one of these three
// groups.
const std::vector<std::string> optionalKeys = {"instrumentID",
                                               "dataSetID",
                                               "eventClassifier",
                                               "compositionTypeUUID",
                                               "accelerator",
                                               "auxiliary",
                                               "metaDataSource",
                                               "projectileMaterialID",
                                               "targetMaterial",
                                               "bulge",
                                               "triggerLineUUID",
                                               "referenceLineUUID",
                                               "notes",
                                               "regionsOfInterest",
                                               "processedEventUUID",
                                               "evaluation"};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts)
        all += text + "\n";
    return all;
}

// Prints each top-level key and whether it holds the property list's null marker.
const char* keysScript = R"(import plistlib, sys
with open(sys.argv[1], "rb") as f:
    d = plistlib.load(f, fmt=plistlib.FMT_BINARY)
for k, v in d.items():
    print(k, "null" if v == "$null" else "value")
)";

// Fills in each key of optionalKeys, so that a saved copy holds no null marker, and picks values
// that differ from those of a new spectrum where the reading test relies on it. The uuid, event
// time, background and calibration state are not set directly; tests compare the first two and the
// calibration state with this object rather than with literals.
std::shared_ptr<Spectrum> fullSpectrum() {
    auto s = Spectrum::make();
    s->setIsSyncedWithHalden(true);
    s->setNr(12);
    s->setEventCount(3);
    s->setIsComplete(false);
    s->setInstrumentID(Support::UUID());
    s->setDataSetID(Support::UUID());
    s->setEventType(DovArerevid::EventType::gridImpact);
    s->setEventClassifier(4);
    s->setInstrumentTime(5.5);
    s->setImpactTime(1.25e-6);
    s->setCompositionTypeUUID(Support::UUID());
    s->setCalibrationRating(DovArerevid::Quality::good);
    s->setImpactTarget(DovArerevid::ImpactTarget::cat);
    s->setPolarity(Support::Polarity::negative);
    s->setAccelerator(DovArerevid::Accelerator::make());
    s->setAuxiliary(DovArerevid::Auxiliary::make());
    s->projectile()->setSpeed(CustomUnits::kilometersPerSecond(4.5));
    s->setMetaDataSource(Support::UUID());
    s->setProjectileMaterialID(Support::UUID());
    s->setTargetMaterial(std::string("Ag"));
    s->waveform()->setRawAmplitudes({1.0f, 2.0f, 3.0f});
    s->waveform()->setT0({1e-6});
    s->waveform()->setDt({1e-9});
    s->setHasAdcNoise(true);
    s->setHasPreprocessedData(true);
    s->setInstrumentTimeRange({1e-6, 2e-6});
    s->setBulge(std::make_shared<DovArerevid::Bulge>());
    s->setTarFeatN(4);
    s->setElectrodeVoltage({1000.0, -50.0});
    s->setStretchParameter(1.5e-6);
    s->setShiftParameter(2e-7);
    s->setStretchParameterFit({1.5e-6, 1e-9});
    s->setShiftParameterFit({2e-7, 1e-10});
    auto first = DovArerevid::Line::make(), second = DovArerevid::Line::make();
    // The two lines get different peak times so that the reading test can tell them apart: the
    // line at index 1 has to come back with 4e-6, which also shows that the list order is kept.
    first->setTimeAtPeakValue(3e-6);
    second->setTimeAtPeakValue(4e-6);
    s->setLines({first, second});
    s->setProtectAssignedLineTypes(true);
    // Trigger and reference point to different lines, so reading one key into the other property
    // would be noticed.
    s->setTriggerLineUUID(first->id());
    s->setReferenceLineUUID(second->id());
    s->setWfIntegral(3.5);
    s->setSpectrumArea(2.5);
    s->setIsHdrWaveform(true);
    s->setGainStageWaveforms({Waveforms::Waveform::make()});
    s->setIsDoubleSpectrum(true);
    s->setNotes(std::vector<std::string>{"first", "second"});
    auto region = std::make_shared<Events::RegionOfInterest>();
    region->timeRange = {1.0, 2.0, 3.0};
    s->setRegionsOfInterest(std::vector{region});
    InstrumentValue::InstrumentValue reading;
    reading.rawName = "HV";
    reading.rawValue = 7;
    s->setInstrumentValues({reading});
    s->setReferenceTime(Instruments::ReferenceTime::triggerTime);
    s->setPacketIDs({Support::UUID(), Support::UUID()});
    s->setInstrumentSpecific({{"mode", "burst"}});
    s->setProcessingIssues({Events::ProcessingIssues(Events::ProcessingIssues::Case::incompleteEvent, "late")});
    s->setProcessedEventUUID(Support::UUID());
    s->setEvaluation(Events::Evaluation(Support::UUID(), 0.5, {}, true, std::nullopt));
    // These last three properties have no key in writtenOrder. They are set away from their
    // initial values so that the reading test can show they are dropped: 9 comes back as 0, the
    // identifier as absent and the MPCorrect list as empty.
    s->setMpCorrect({std::make_shared<Events::MPCorrect>()});
    s->setIdentifier(std::string("not stored"));
    s->setCompositionTypeIndex(9);
    return s;
}

// Passes through actual bytes with a new encoder and a new decoder, so nothing but the bytes links
// the result to the argument. The result is a separate object, which is why callers compare ids
// and values and not pointers.
std::shared_ptr<Spectrum> roundTrip(const Spectrum& spectrum) {
    const auto bytes = Support::PropertyListEncoder().encode(spectrum);
    return Support::PropertyListDecoder().decode<std::shared_ptr<Spectrum>>(bytes);
}

// The property-list tree of a spectrum with one key left out.
Support::CodingValue without(const Support::CodingValue& tree, std::string_view key) {
    // Rebuilds the dictionary entry by entry, which keeps the order of the remaining keys. A key
    // that is not in the tree removes nothing, so a misspelt name would give back an equal tree
    // and a test expecting a failure would not get one.
    Support::CodingValue::Dictionary kept;
    for (const auto& [name, value] : tree.dictionary())
        if (name != key) kept.append(name, value);
    return Support::CodingValue(std::move(kept));
}

// Changes a copy, so one tree can serve many cases in a loop. An existing key gets the new value
// and an unknown one is added, which is how the legacy keys get into a tree that was saved without
// them. A default-made CodingValue passed as the value stands for null.
Support::CodingValue withValue(const Support::CodingValue& tree, std::string_view key, Support::CodingValue value) {
    Support::CodingValue copy = tree;
    copy.dictionary().insertOrAssign(key, std::move(value));
    return copy;
}

// Reads directly from a tree, with the options of the property list decoder, so that values are
// interpreted by the same settings as in a read from bytes. Use it for input that the encoder
// would not produce, such as a missing key or a wrong type.
std::shared_ptr<Spectrum> decodeTree(const Support::CodingValue& tree) {
    const auto options = Support::PropertyListDecoder().codingOptions();
    return Support::decodeFromValue<std::shared_ptr<Spectrum>>(tree, options);
}

// The counterpart of decodeTree: it takes its options from the property list encoder, so the tree
// holds values in the form that decodeTree expects.
Support::CodingValue treeOf(const Spectrum& spectrum) {
    const auto options = Support::PropertyListEncoder().codingOptions();
    return Support::encodeToValue(spectrum, options);
}

} // namespace

// Keys have a text and an integer form, and both must lead back to the same key. The text has to
// match exactly: another capital letter or a trailing space gives no key rather than a near match.
TEST(SpectrumCodingKeys, TextsAndIntegerForms) {
    EXPECT_EQ(Key::entries.size(), 60u);
    EXPECT_EQ(Key::fromString("hasAdcNoise"), SpectrumCodingKeys::hasAdcNoise);
    EXPECT_EQ(Key::fromString("HasAdcNoise"), std::nullopt);
    EXPECT_EQ(Key::fromString("hasAdcNoise "), std::nullopt);
    // The integer forms are pinned by example because the loop below would still pass if the keys
    // were renumbered consistently. They do not follow the saved order: eventCount is third in
    // writtenOrder but has the number 58.
    EXPECT_EQ(Key::fromInt(58), SpectrumCodingKeys::eventCount);
    EXPECT_EQ(Key::fromInt(44), SpectrumCodingKeys::compositionTypeUUID);
    // With 60 entries, 60 and -1 lie just outside the accepted numbers and must give nullopt
    // instead of reaching past the table.
    EXPECT_EQ(Key::fromInt(60), std::nullopt);
    EXPECT_EQ(Key::fromInt(-1), std::nullopt);
    EXPECT_EQ(Key::intValue(SpectrumCodingKeys::calibrationState), 50);
    for (const auto& entry : Key::entries) {
        EXPECT_EQ(Key::fromInt(entry.intValue), entry.key);
        EXPECT_EQ(Key::fromString(entry.text), entry.key);
    }
}

// Absent optionals are still written, as null, so an empty and a full spectrum save the same 53
// keys in the same order. The expected texts differ only in 16 lines, for example "notes null"
// against "notes value".
TEST(SpectrumCoding, WritesEveryKeyInOrderWithNullsForAbsentOptionals) {
    const auto empty = Spectrum::make();
    std::string expectEmpty, expectFull;
    for (const auto& key : writtenOrder) {
        const bool optional = std::find(optionalKeys.begin(), optionalKeys.end(), key) != optionalKeys.end();
        expectEmpty += key + (optional ? " null\n" : " value\n");
        expectFull += key + " value\n";
    }
    // The bytes are read by Python's plistlib and not by the decoder of this project, so an error
    // shared by encoder and decoder cannot hide. Its dictionary keeps the stored order, which lets
    // one text comparison check names, order and null markers together.
    EXPECT_EQ(DovArerevid::Testing::pythonReading(Support::PropertyListEncoder().encode(*empty), keysScript),
              expectEmpty);
    EXPECT_EQ(DovArerevid::Testing::pythonReading(Support::PropertyListEncoder().encode(*fullSpectrum()), keysScript),
              expectFull);
}

// Compares property by property, with a literal where fullSpectrum sets one and with the source
// object where the value is generated, as for the UUIDs. For nested objects an id, a count or mere
// presence is enough here; their full content is not compared.
TEST(SpectrumCoding, ReadsBackEveryWrittenProperty) {
    const auto s = fullSpectrum();
    const auto back = roundTrip(*s);
    EXPECT_TRUE(back->isSyncedWithHalden());
    EXPECT_EQ(back->nr(), 12);
    EXPECT_EQ(back->eventCount(), 3);
    EXPECT_FALSE(back->isComplete());
    EXPECT_EQ(back->uuid(), s->uuid());
    EXPECT_EQ(back->instrumentID(), s->instrumentID());
    EXPECT_EQ(back->dataSetID(), s->dataSetID());
    EXPECT_EQ(back->eventType(), DovArerevid::EventType::gridImpact);
    EXPECT_EQ(back->eventClassifier(), 4);
    EXPECT_EQ(back->eventTime().dateStored, s->eventTime().dateStored);
    EXPECT_EQ(back->instrumentTime(), 5.5);
    EXPECT_EQ(back->impactTime(), 1.25e-6);
    EXPECT_EQ(back->compositionTypeUUID(), s->compositionTypeUUID());
    EXPECT_EQ(back->calibrationRating(), DovArerevid::Quality::good);
    EXPECT_EQ(back->calibrationState(), s->calibrationState());
    EXPECT_EQ(back->impactTarget(), DovArerevid::ImpactTarget::cat);
    EXPECT_EQ(back->polarity(), Support::Polarity::negative);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer: a failure has to
    // end the test here instead of crashing it. The same holds for the line count, the regions and
    // the evaluation further down.
    ASSERT_TRUE(back->accelerator());
    EXPECT_EQ(back->accelerator()->id(), s->accelerator()->id());
    EXPECT_TRUE(back->auxiliary());
    // The bare number is compared, so the speed has to come back in kilometres per second.
    // Expressed in metres per second, the same speed would read 4500.
    EXPECT_EQ(back->projectile()->speed().value, 4.5);
    EXPECT_EQ(back->metaDataSource(), s->metaDataSource());
    EXPECT_EQ(back->projectileMaterialID(), s->projectileMaterialID());
    EXPECT_EQ(back->targetMaterial(), "Ag");
    EXPECT_EQ(back->waveform()->uuid(), s->waveform()->uuid());
    EXPECT_EQ(back->waveform()->rawAmplitudes(), s->waveform()->rawAmplitudes());
    EXPECT_TRUE(back->hasAdcNoise());
    EXPECT_TRUE(back->hasPreprocessedData());
    EXPECT_EQ(back->instrumentTimeRange(), (std::vector<double>{1e-6, 2e-6}));
    EXPECT_TRUE(back->bulge());
    EXPECT_EQ(back->tarFeatN(), 4);
    EXPECT_EQ(back->electrodeVoltage(), (std::vector<double>{1000.0, -50.0}));
    EXPECT_EQ(back->stretchParameter(), 1.5e-6);
    EXPECT_EQ(back->shiftParameter(), 2e-7);
    EXPECT_EQ(back->stretchParameterFit(), (std::vector<double>{1.5e-6, 1e-9}));
    EXPECT_EQ(back->shiftParameterFit(), (std::vector<double>{2e-7, 1e-10}));
    ASSERT_EQ(back->lines().size(), 2u);
    EXPECT_EQ(back->lines()[1]->id(), s->lines()[1]->id());
    EXPECT_EQ(back->lines()[1]->timeAtPeak(), 4e-6);
    EXPECT_TRUE(back->protectAssignedLineTypes());
    EXPECT_EQ(back->triggerLineUUID(), s->lines()[0]->id());
    EXPECT_EQ(back->referenceLineUUID(), s->lines()[1]->id());
    EXPECT_EQ(back->wfIntegral(), 3.5);
    EXPECT_EQ(back->spectrumArea(), 2.5);
    EXPECT_TRUE(back->isHdrWaveform());
    EXPECT_EQ(back->gainStageWaveforms().size(), 1u);
    EXPECT_TRUE(back->isDoubleSpectrum());
    EXPECT_EQ(back->notes(), (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(back->regionsOfInterest());
    EXPECT_EQ((*back->regionsOfInterest())[0]->timeRange, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(back->instrumentValues(), s->instrumentValues());
    EXPECT_EQ(back->referenceTime(), Instruments::ReferenceTime::triggerTime);
    EXPECT_EQ(back->packetIDs(), s->packetIDs());
    EXPECT_EQ(back->instrumentSpecific(), s->instrumentSpecific());
    EXPECT_EQ(back->processingIssues().size(), 1u);
    EXPECT_EQ(back->processedEventUUID(), s->processedEventUUID());
    ASSERT_TRUE(back->evaluation());
    EXPECT_EQ(back->evaluation()->id(), s->evaluation()->id());
    // What the form does not carry comes back at its initial value.
    EXPECT_FALSE(back->identifier());
    EXPECT_EQ(back->compositionTypeIndex(), 0);
    EXPECT_EQ(back->compositionTypeID(), 0);
    EXPECT_TRUE(back->mpCorrect().empty());
    EXPECT_TRUE(back->isSelected());
}

TEST(SpectrumCoding, ResavesAReadSpectrumByteForByte) {
    // A read spectrum saves and reads back unchanged (reading only fixes the
    // lines' ion types to the polarity), extreme and non-finite numbers and a
    // short fit included.
    for (const auto& s : {fullSpectrum(), Spectrum::make()}) {
        // The limits of int64_t show that integers do not pass through a double on the way:
        // INT64_MAX is 9223372036854775807, and the nearest double is one higher.
        s->setNr(INT64_MAX);
        s->setEventClassifier(INT64_MIN);
        s->setInstrumentTimeRange({INFINITY, -INFINITY});
        s->storeShiftParameter(NAN);
        // One element, where fullSpectrum stores two. The reader must keep the short list as it
        // is, neither padding nor rejecting it.
        s->setShiftParameterFit({1.0});
        const auto read = roundTrip(*s);
        const auto bytes = Support::PropertyListEncoder().encode(*read);
        // Compares the save after one reading with the save after two. The first save of the
        // original is left out of the comparison because reading may adjust the ion types of the
        // lines, which can change the bytes once; after that they have to stay the same. Comparing
        // bytes also covers the NaN, which is unequal to itself as a number.
        EXPECT_EQ(Support::PropertyListEncoder().encode(*roundTrip(*read)), bytes);
        EXPECT_EQ(read->nr(), INT64_MAX);
        EXPECT_EQ(read->eventClassifier(), INT64_MIN);
        EXPECT_TRUE(std::isnan(read->shiftParameter()));
        EXPECT_EQ(read->shiftParameterFit(), std::vector<double>{1.0});
    }
}

// The null markers written for absent optionals must read back as absent and not as a zero, an
// empty list or a default object. The calibration state is no optional: it is saved as a value and
// comes back empty.
TEST(SpectrumCoding, ReadsBackASpectrumWithoutOptionals) {
    const auto s = Spectrum::make();
    const auto back = roundTrip(*s);
    EXPECT_EQ(back->uuid(), s->uuid());
    EXPECT_FALSE(back->instrumentID());
    EXPECT_FALSE(back->eventClassifier());
    EXPECT_FALSE(back->accelerator());
    EXPECT_FALSE(back->auxiliary());
    EXPECT_FALSE(back->bulge());
    EXPECT_FALSE(back->notes());
    EXPECT_FALSE(back->regionsOfInterest());
    EXPECT_FALSE(back->evaluation());
    EXPECT_FALSE(back->referenceLineUUID());
    EXPECT_TRUE(back->calibrationState().isEmpty());
}

TEST(SpectrumCoding, KeepsCalibrationFlagsOfStoredFitsAndReferenceLine) {
    const auto s = Spectrum::make();
    const auto line = DovArerevid::Line::make();
    // The line has to be in the list before it becomes the reference line, since the saved
    // reference is a UUID that is meant to name a line of this spectrum.
    s->setLines({line});
    s->setStretchParameterFit({3.2, 0.0});
    s->setShiftParameterFit({1e-7, 0.0});
    s->setReferenceLine(line);
    // Makes sure that setting the fit has raised the flag. Without it in the source, the checks
    // after the round trip would say nothing about keeping a flag.
    ASSERT_TRUE(s->calibrationState().contains(CalibrationState::stretchFitted));
    const auto back = roundTrip(*s);
    EXPECT_TRUE(back->calibrationState().contains(CalibrationState::stretchFitted));
    EXPECT_TRUE(back->calibrationState().contains(CalibrationState::shiftFitted));
    EXPECT_TRUE(back->calibrationState().contains(CalibrationState::referenceLineSet));
    // The subjects carry the loaded calibration, so the next save keeps it too.
    EXPECT_EQ(back->stretchParameterFitPublisher().value(), (std::vector<double>{3.2, 0.0}));
    EXPECT_TRUE(roundTrip(*back)->calibrationState().contains(CalibrationState::stretchFitted));
    // A stored flag without a fit behind it follows the fit.
    const auto unfitted =
        decodeTree(withValue(treeOf(*Spectrum::make()), "calibrationState", Support::CodingValue(int64_t(2048 | 8))));
    // The stored state is 2048 + 8 = 2056. A new spectrum has no fit to support the bit 2048, so
    // reading clears it, while the bit 8 passes through unchanged. Stored flags are thus not taken
    // over blindly, and only the unsupported one is dropped.
    EXPECT_EQ(unfitted->calibrationState().rawValue(), 8);
}

// Covers the 14 keys that a stored spectrum may lack although their properties are not optional.
// The source gives each of them a value other than its default, for example false for isComplete,
// whose default is true, so that falling back is visible.
TEST(SpectrumCoding, MissingOptionalKeysTakeTheirDefaults) {
    auto source = Spectrum::make();
    source->setEventCount(5);
    source->setIsComplete(false);
    source->setInstrumentTime(2.0);
    source->setIsSyncedWithHalden(true);
    source->setHasAdcNoise(true);
    source->setHasPreprocessedData(true);
    source->setReferenceTime(Instruments::ReferenceTime::spectrometer);
    source->setCalibrationState(CalibrationState{CalibrationState::userBackground});
    source->setGainStageWaveforms({Waveforms::Waveform::make()});
    source->setInstrumentValues({InstrumentValue::InstrumentValue()});
    source->setPacketIDs({Support::UUID()});
    source->setProcessingIssues({Events::ProcessingIssues(Events::ProcessingIssues::Case::incompleteEvent, "x")});
    source->setInstrumentTimeRange({1.0, 2.0});
    source->setInstrumentSpecific({{"a", "b"}});
    const auto tree = treeOf(*source);

    // Pairs a key with a test for the default of its property. The comparison is a function
    // because the properties have different types.
    struct Case {
        const char* key;
        std::function<bool(const Spectrum&)> isDefault;
    };
    const Case cases[] = {
        {"eventCount", [](const Spectrum& s) { return s.eventCount() == -1; }},
        {"isComplete", [](const Spectrum& s) { return s.isComplete(); }},
        {"instrumentTime", [](const Spectrum& s) { return s.instrumentTime() == -1.0; }},
        {"calibrationState", [](const Spectrum& s) { return s.calibrationState().isEmpty(); }},
        {"referenceTime", [](const Spectrum& s) { return s.referenceTime() == Instruments::ReferenceTime::spectrum; }},
        {"isSyncedWithHalden", [](const Spectrum& s) { return !s.isSyncedWithHalden(); }},
        {"hasAdcNoise", [](const Spectrum& s) { return !s.hasAdcNoise(); }},
        {"hasPreprocessedData", [](const Spectrum& s) { return !s.hasPreprocessedData(); }},
        {"gainStageWaveforms", [](const Spectrum& s) { return s.gainStageWaveforms().empty(); }},
        {"instrumentValues", [](const Spectrum& s) { return s.instrumentValues().empty(); }},
        {"packetIDs", [](const Spectrum& s) { return s.packetIDs().empty(); }},
        {"processingIssues", [](const Spectrum& s) { return s.processingIssues().empty(); }},
        {"instrumentTimeRange", [](const Spectrum& s) { return s.instrumentTimeRange().empty(); }},
        {"instrumentSpecific", [](const Spectrum& s) { return s.instrumentSpecific().empty(); }},
    };
    for (const auto& c : cases) {
        // The guard for the two checks below: the untouched tree must not already look like the
        // default. For eventCount the source holds 5, and only removing the key or setting it to
        // null may turn it into -1. A null is therefore treated like a missing key here.
        EXPECT_FALSE(c.isDefault(*decodeTree(tree))) << c.key;
        EXPECT_TRUE(c.isDefault(*decodeTree(without(tree, c.key)))) << c.key;
        EXPECT_TRUE(c.isDefault(*decodeTree(withValue(tree, c.key, Support::CodingValue())))) << c.key;
    }
}

// The opposite of the test above: for these keys there is no default, and a null is refused just
// like a missing key. Giving one of them a default means moving it to the cases of that test.
TEST(SpectrumCoding, MissingRequiredKeysFail) {
    const auto tree = treeOf(*Spectrum::make());
    const char* required[] = {"nr",
                              "uuid",
                              "eventType",
                              "eventTime",
                              "impactTime",
                              "calibrationRating",
                              "impactTarget",
                              "polarity",
                              "projectile",
                              "waveform",
                              "tarFeatN",
                              "background",
                              "electrodeVoltage",
                              "stretchParameter",
                              "shiftParameter",
                              "stretchParameterFit",
                              "shiftParameterFit",
                              "lines",
                              "protectAssignedLineTypes",
                              "wfIntegral",
                              "spectrumArea",
                              "isHdrWaveform",
                              "isDoubleSpectrum"};
    for (const char* key : required) {
        EXPECT_THROW(decodeTree(without(tree, key)), Support::DecodingError) << key;
        EXPECT_THROW(decodeTree(withValue(tree, key, Support::CodingValue())), Support::DecodingError) << key;
    }
    // A default covers absence only. eventCount may be missing or null, but text in place of the
    // number is an error and does not quietly become -1.
    EXPECT_THROW(decodeTree(withValue(tree, "eventCount", Support::CodingValue("many"))), Support::DecodingError);
}

// Older forms name the reference line by its index in the list instead of its UUID. The tree also
// holds the current key referenceLineUUID, set to the first line, so the cases show which of the
// two wins when both are present.
TEST(SpectrumCoding, LegacyKeysAreRead) {
    const auto s = Spectrum::make();
    const DovArerevid::LineList lines = {DovArerevid::Line::make(), DovArerevid::Line::make(),
                                         DovArerevid::Line::make()};
    s->setLines(lines);
    s->setReferenceLine(lines[0]);
    s->setCompositionTypeUUID(Support::UUID());
    const auto tree = treeOf(*s);
    struct Case {
        int64_t index;
        std::optional<Support::UUID> expected;
    };
    // Index 2 gives the third line although the stored UUID names the first, so the index takes
    // precedence. With three lines, 3 and -1 are out of range and leave no reference line at all:
    // reading does not go back to the stored UUID.
    const Case cases[] = {{2, lines[2]->id()}, {0, lines[0]->id()}, {3, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases) {
        const auto back = decodeTree(withValue(tree, "referenceLineID", Support::CodingValue(c.index)));
        EXPECT_EQ(back->referenceLineUUID(), c.expected) << c.index;
        // The flag has to follow the outcome. The tree was saved with a reference line, so its
        // stored state has the flag set, and an index out of range must clear it together with the
        // UUID.
        EXPECT_EQ(back->calibrationState().contains(CalibrationState::referenceLineSet), c.expected.has_value());
    }
    // With an empty list even index 0 is out of range, so the bounds check must come before the
    // access.
    const auto noLines = withValue(tree, "lines", Support::CodingValue(Support::CodingValue::Array{}));
    EXPECT_FALSE(decodeTree(withValue(noLines, "referenceLineID", Support::CodingValue(0)))->referenceLineUUID());

    // The legacy number goes into compositionTypeID and leaves the UUID alone; unlike the
    // reference line, the two forms exist side by side.
    const auto typed = decodeTree(withValue(tree, "compositionType", Support::CodingValue(7)));
    EXPECT_EQ(typed->compositionTypeID(), 7);
    EXPECT_EQ(typed->compositionTypeUUID(), s->compositionTypeUUID());
    // Declared keys that are never read are ignored whatever they hold.
    auto ignored = tree;
    // The loop adds to the same tree, so at the end the five keys are present together. The text
    // is deliberately a poor fit for keys of this kind: an attempt to decode one of them could
    // throw.
    for (const char* key : {"dataBase", "triggerLine", "triggerLineID", "diagnostics", "processedEvent"})
        ignored = withValue(ignored, key, Support::CodingValue("anything"));
    EXPECT_EQ(decodeTree(ignored)->uuid(), s->uuid());
}

// Reading is not a plain copy: it sets the ion type of each line from the polarity and replaces
// one background model. The first loop checks the lines, the second the model.
TEST(SpectrumCoding, ReadingFixesLinesAndBackground) {
    using Model = NumericalMethods::Background::BackgroundModel;
    struct Case {
        Support::Polarity polarity;
        Support::IonType ionType;
        size_t errors;
    };
    // Dual polarity has no ion type of its own, so the lines become anions and an error is logged
    // for each: three lines, three messages. The other two polarities must log none.
    const Case cases[] = {{Support::Polarity::dual, Support::IonType::anion, 3},
                          {Support::Polarity::negative, Support::IonType::anion, 0},
                          {Support::Polarity::positive, Support::IonType::cation, 0}};
    for (const auto& c : cases) {
        const auto s = Spectrum::make();
        s->setLines({DovArerevid::Line::make(), DovArerevid::Line::make(), DovArerevid::Line::make()});
        s->setPolarity(c.polarity);
        const auto tree = treeOf(*s);
        // The capture starts after the tree is made, so that only messages from reading are
        // counted and not those that setting the polarity or saving might cause.
        TestLog::LogCapture log("Event.Spectrum", spdlog::level::err);
        const auto back = decodeTree(tree);
        EXPECT_EQ(log.lines(), std::vector<std::string>(c.errors, "A spectrum cannot be of dual polarity!"));
        for (const auto& line : back->lines())
            EXPECT_EQ(line->ionType(), c.ionType);
    }
    // Only constrainedSplines changes, to flat, when read back. The other three models are listed
    // to show that they are left as stored.
    for (const auto [stored, read] : {std::pair{Model::constrainedSplines, Model::flat},
                                      {Model::none, Model::none},
                                      {Model::flat, Model::flat},
                                      {Model::userAssigned, Model::userAssigned}}) {
        const auto s = Spectrum::make();
        s->background()->setModel(stored);
        EXPECT_EQ(roundTrip(*s)->background()->model(), read);
    }
}

// A region is coded here without property list options, by its own four keys. The empty time range
// must still be written as a key and come back empty, while a missing massIntegral is an error and
// not zero.
TEST(RegionOfInterest, KeyedForm) {
    Events::RegionOfInterest region;
    region.timeRange = {};
    region.massRange = {1.0, 2.0, 3.0};
    region.timeIntegral = 0.5;
    region.massIntegral = 7.0;
    const auto tree = Support::encodeToValue(region);
    std::vector<std::string> keys;
    for (const auto& [key, value] : tree.dictionary())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"timeRange", "massRange", "timeIntegral", "massIntegral"}));
    const auto back = Support::decodeFromValue<std::shared_ptr<Events::RegionOfInterest>>(tree);
    EXPECT_TRUE(back->timeRange.empty());
    EXPECT_EQ(back->massRange, region.massRange);
    EXPECT_EQ(back->massIntegral, 7.0);
    EXPECT_THROW(Support::decodeFromValue<std::shared_ptr<Events::RegionOfInterest>>(without(tree, "massIntegral")),
                 Support::DecodingError);

    // Pins the initial values of a new MPCorrect record: iMP starts with four zeros and not as an
    // empty list, so code that indexes its first four elements may do so at once.
    const Events::MPCorrect record;
    EXPECT_EQ(record.iMP, (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(record.mpOffset, 0);
    EXPECT_TRUE(record.mpReplaced.empty());
}
