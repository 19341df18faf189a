/*
 * Checks that a Waveform keeps its contents when it is written and read back, and that older or
 * damaged data is handled in a defined way. fullWaveform() fills in many fields, the encoders turn
 * the result into JSON or a property list, and expectSameValues() compares the decoded copy with
 * the original. Records with older keys start from minimalRecord(), are altered key by key and go
 * through read(). Older keyed archives are built by hand and read with
 * Waveform::fromArchivedObject. The last test feeds truncated and altered bytes to both readers
 * and accepts either a waveform or a standard exception.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Waveforms/waveform/Waveform.hpp"

using namespace Waveforms;

namespace {

// Gives the fields distinctive values so that a key lost in storage shows up as a difference.
// Start times, steps and the conversion method sit beside the values in Contents, not inside them.
// When a new stored field is added, set it here and compare it in expectSameValues().
std::shared_ptr<Waveform> fullWaveform() {
    Waveform::Contents c;
    auto& v = c.values;
    v.identifier = "QT-1";
    v.id = 7;
    v.name = "Target";
    v.shortName = "QT";
    v.gain = 2.5f;
    // 65535 uses both bytes of a sample in full, which the byte check in the round-trip test
    // relies on.
    v.amplitudeDN = std::vector<uint16_t>{1, 2, 65535};
    v.maximumDNvalue = 4095;
    v.rawAmplitudesUnsafe = {0.5f, -1.25f, 3};
    v.physicalAmplitudesUnsafe = std::vector<float>{1e-15f, 2e-15f, 3e-15f};
    v.physicalAmplitudeParametersUnsafe = {{Waveform::Parameter::baseline, 0.5f}, {Waveform::Parameter::rmsNoise, 0.1f}};
    v.rawCompressionFactor = 1.5;
    v.isInverted = true;
    v.changedGain = true;
    v.diffT0 = 1;
    v.diffDt = 2;
    v.diffAmplitude = {3, 4};
    v.alpha = 0.3;
    v.issues = WaveformIssues(9);
    v.method = 4;
    v.preProcessingShrinking = 2;
    v.scopeFileHigh = URL{"file:///data/high.trc"};
    v.minLowGainAmplitude = 5;
    v.scopeStartOffset = 1e-6;
    // Set on purpose although it is not stored: the round-trip test expects it to be missing from
    // both the tree and the decoded waveform.
    v.scopeChannel = 3;
    v.creationTime = Support::Date(700000000.5);
    v.baseLine = 12.5;
    v.rmsNoise = 0.75;
    v.noiseModel = WaveformNoise::poisson;
    v.physicalAmplitude2ions = 1e12;
    v.trendingModel = TrendingModel::linear;
    v.trendingModelParameters = std::vector<float>{0, 2};
    v.artifacts = {std::make_shared<ArtefactDefinition>(Support::UUID(), "ring", 1e-6, 2e-6, 0.5f)};
    // "Qgs" is a point-list feature: its time and amplitude are NaN and its data are in the lists
    // {1} and {2}. The NaN is what makes JSON encoding throw.
    v.features = {{"Q", Feature(1e-6, 2e-15, {}, {}, "Q", "")}, {"Qgs", Feature(NAN, NAN, {1}, {2}, "Qgs", "")}};
    v.fitModel = WaveformModel(WaveformModel::Case::shielding);
    auto info = NumericalMethods::ParameterInfo::make();
    info->setValue(3);
    v.fitParametersInfo = Waveform::ParameterList{info};
    v.fitParameters = std::vector<double>{1, 2, 3, 4, 5};
    v.fitParameterUncertainties = std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5};
    v.fitChi2 = 1.25;
    v.isFitted = true;
    v.gridFeatureParameters = std::map<std::string, double>{{"speed", 4.5}};
    v.isSelected = false;
    v.rawDataSource = RawDataSource::dnSignal;
    v.conversionFactor = 0.25f;
    v.conversionTable = "M1.C2";
    c.t0 = {0, 4e-6};
    c.dt = {1e-7, 2e-7};
    c.rawDataConversionMethod = RawDataConversionMethod::table;
    return Waveform::make(c);
}

// Compares two snapshots field by field. An ASSERT in here leaves only this helper, not the
// calling test, so later checks in the caller still run.
void expectSameValues(const Waveform& a, const Waveform& b) {
    const auto x = a.values(), y = b.values();
    EXPECT_EQ(x.uuid, y.uuid);
    EXPECT_EQ(x.identifier, y.identifier);
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.gain, y.gain);
    EXPECT_EQ(x.amplitudeDN, y.amplitudeDN);
    EXPECT_EQ(x.maximumDNvalue, y.maximumDNvalue);
    EXPECT_EQ(x.rawAmplitudesUnsafe, y.rawAmplitudesUnsafe);
    EXPECT_EQ(x.physicalAmplitudesUnsafe, y.physicalAmplitudesUnsafe);
    EXPECT_EQ(x.physicalAmplitudeParametersUnsafe, y.physicalAmplitudeParametersUnsafe);
    EXPECT_EQ(x.rawCompressionFactor, y.rawCompressionFactor);
    EXPECT_EQ(x.isInverted, y.isInverted);
    EXPECT_EQ(x.changedGain, y.changedGain);
    EXPECT_EQ(x.diffAmplitude, y.diffAmplitude);
    EXPECT_EQ(x.alpha, y.alpha);
    EXPECT_EQ(x.issues, y.issues);
    EXPECT_EQ(x.method, y.method);
    EXPECT_EQ(x.preProcessingShrinking, y.preProcessingShrinking);
    EXPECT_EQ(x.preProcessingDenoising, y.preProcessingDenoising);
    EXPECT_EQ(x.scopeFileHigh, y.scopeFileHigh);
    EXPECT_EQ(x.scopeFileLow, y.scopeFileLow);
    EXPECT_EQ(x.minLowGainAmplitude, y.minLowGainAmplitude);
    EXPECT_EQ(x.scopeStartOffset, y.scopeStartOffset);
    // Dates may differ by up to a millisecond after storage, so presence is compared first and the
    // time only within that tolerance.
    EXPECT_EQ(x.creationTime.has_value(), y.creationTime.has_value());
    if (x.creationTime && y.creationTime)
        EXPECT_NEAR(x.creationTime->timeIntervalSinceReferenceDate(), y.creationTime->timeIntervalSinceReferenceDate(),
                    1e-3);
    EXPECT_EQ(x.baseLine, y.baseLine);
    EXPECT_EQ(x.rmsNoise, y.rmsNoise);
    EXPECT_EQ(x.noiseModel, y.noiseModel);
    EXPECT_EQ(x.physicalAmplitude2ions, y.physicalAmplitude2ions);
    EXPECT_EQ(x.trendingModel, y.trendingModel);
    EXPECT_EQ(x.trendingModelParameters, y.trendingModelParameters);
    // The sizes must match before the loop indexes both lists. The elements are dereferenced
    // because the decoded artefacts are new objects at other addresses.
    ASSERT_EQ(x.artifacts.size(), y.artifacts.size());
    for (size_t i = 0; i < x.artifacts.size(); ++i) EXPECT_EQ(*x.artifacts[i], *y.artifacts[i]);
    ASSERT_EQ(x.features.size(), y.features.size());
    // Only the point times and the name are compared. The single time of a point-list feature is
    // NaN, which is unequal even to itself and would fail any EXPECT_EQ.
    for (const auto& [key, f] : x.features) {
        EXPECT_EQ(y.features.at(key).times, f.times);
        EXPECT_EQ(y.features.at(key).name, f.name);
    }
    EXPECT_EQ(x.fitModel, y.fitModel);
    EXPECT_EQ(x.fitParametersInfo.has_value(), y.fitParametersInfo.has_value());
    // The list holds pointers, so the value behind the first entry is compared, not the pointer.
    if (x.fitParametersInfo) EXPECT_EQ((*y.fitParametersInfo)[0]->value(), (*x.fitParametersInfo)[0]->value());
    EXPECT_EQ(x.fitParameters, y.fitParameters);
    EXPECT_EQ(x.fitParameterUncertainties, y.fitParameterUncertainties);
    EXPECT_EQ(x.fitChi2, y.fitChi2);
    EXPECT_EQ(x.isFitted, y.isFitted);
    EXPECT_EQ(x.gridFeatureParameters, y.gridFeatureParameters);
    EXPECT_EQ(x.isSelected, y.isSelected);
    EXPECT_EQ(x.rawDataSource, y.rawDataSource);
    EXPECT_EQ(x.conversionFactor, y.conversionFactor);
    EXPECT_EQ(x.conversionTable, y.conversionTable);
    EXPECT_EQ(x.isEquidistant, y.isEquidistant);
    EXPECT_EQ(x.sampleTimes, y.sampleTimes);
    // Times and conversion method are read through the accessors, since the snapshot does not
    // carry them.
    EXPECT_EQ(a.t0(), b.t0());
    EXPECT_EQ(a.dt(), b.dt());
    EXPECT_EQ(a.rawDataConversionMethod(), b.rawDataConversionMethod());
}

// A record that decodes without further keys. It has no uuid, isSelected or maximumDNvalue, so the
// decoder's defaults can be seen. A model is stored as a dictionary whose single key names the
// case, here "none". Returned as a dictionary so that each test can add or replace keys.
Support::CodingValue::Dictionary minimalRecord() {
    auto tree = Support::JSONDecoder::parse(R"({"id":1,"name":"n","shortName":"s","t0":[0],"dt":[1],"gain":1,
        "method":0,"baseLine":0,"rmsNoise":0,"features":{},"trendingModel":0,"minLowGainAmplitude":1,
        "scopeStartOffset":0,"fitModelWithUser":{"none":{}},"isFitted":false,"diffT0":0,"diffDt":0,"alpha":0.2,
        "diffAmplitude":[]})");
    return tree.dictionary();
}

// Writes the record out as JSON first and then decodes that, so altered records take the same path
// as stored ones.
std::shared_ptr<Waveform> read(const Support::CodingValue::Dictionary& record) {
    return Support::JSONDecoder().decode<std::shared_ptr<Waveform>>(
        Support::JSONEncoder().write(Support::CodingValue(record)));
}

} // namespace

TEST(WaveformStoredForm, RoundTripsThroughJSONAndPropertyLists) {
    const auto original = fullWaveform();
    // JSON has no NaN: a point-list feature (NaN time) only travels in property lists.
    EXPECT_THROW(Support::JSONEncoder().encode(original), Support::EncodingError);
    // The point-list feature is kept aside, removed by setting its points to nullopt so that JSON
    // can encode the waveform, and put back under its key before the property list is written.
    const auto pointList = original->featureNamed("Qgs");
    original->setFeaturePoints(Waveform::WaveformFeature::physicalGridsValue, std::nullopt);
    const auto json = Support::JSONEncoder().encode(original);
    const auto fromJSON = Support::JSONDecoder().decode<std::shared_ptr<Waveform>>(json);
    expectSameValues(*original, *fromJSON);
    EXPECT_EQ(fromJSON->scopeChannel(), std::nullopt);
    original->modify([&](Waveform::Values& v) { v.features["Qgs"] = *pointList; });
    const auto plist = Support::PropertyListEncoder().encode(original);
    const auto fromPlist = Support::PropertyListDecoder().decode<std::shared_ptr<Waveform>>(plist);
    expectSameValues(*original, *fromPlist);

    // Byte blocks: little-endian samples without a header.
    const auto tree = Support::encodeToValue(original, Support::PropertyListEncoder().codingOptions());
    EXPECT_EQ(tree.find("amplitudeDN")->data(), (Support::Data(std::vector<uint8_t>{1, 0, 2, 0, 0xFF, 0xFF})));
    // The parameter map is stored flat, key and value in turn: two parameters give four elements.
    EXPECT_EQ(tree.find("physicalAmplitudeParameters")->array().size(), 4u);
    EXPECT_EQ(tree.find("scopeFileHigh")->find("relative")->string(), "file:///data/high.trc");
    // The first key of the dictionary is the name of the model's case, the same form as "none" in
    // minimalRecord().
    EXPECT_EQ(tree.find("fitModelWithUser")->dictionary().entries().front().first, "shielding");
    EXPECT_EQ(tree.find("scopeChannel"), nullptr);
    EXPECT_EQ(tree.dictionary().size(), 51u); // the 58 keys less the seven read-only legacy ones
}

// Tells three states apart: a key left out, a key written as null, and an array that is present
// but empty.
TEST(WaveformStoredForm, AbsentSamplesAndOptionalKeys) {
    const auto bare = Waveform::make();
    const auto tree = Support::encodeToValue(bare);
    for (const char* key : {"amplitudeDN", "amplitude", "physicalAmplitudes", "rawCompressionFactor"})
        EXPECT_EQ(tree.find(key), nullptr) << key;
    // Not every missing optional is left out: fitChi2 is written as an explicit null.
    EXPECT_TRUE(tree.find("fitChi2")->isNull());
    const auto back = Support::decodeFromValue<std::shared_ptr<Waveform>>(tree);
    EXPECT_FALSE(back->amplitudeDN());
    EXPECT_TRUE(back->rawAmplitudesUnsafe().empty());
    EXPECT_FALSE(back->physicalAmplitudesUnsafe());
    EXPECT_FALSE(back->rawCompressionFactor());

    // An empty DN array must come back as empty, not as absent, because the waveform treats the
    // two differently.
    bare->setAmplitudeDN(std::vector<uint16_t>{});
    const auto emptyDN = Support::decodeFromValue<std::shared_ptr<Waveform>>(Support::encodeToValue(bare));
    EXPECT_EQ(emptyDN->amplitudeDN(), std::vector<uint16_t>{});
}

TEST(WaveformStoredForm, ReadsLegacyKeysAndPartialBlocks) {
    auto record = minimalRecord();
    // The record has no uuid, so each read makes a new one and two reads of the same record
    // differ.
    const auto a = read(record), b = read(record);
    EXPECT_NE(a->uuid(), b->uuid());
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(a->maximumDNvalue(), 65535);

    // Five bytes hold two 16-bit samples and one byte over, which is dropped. The three bytes of
    // "amplitude" below are less than one 4-byte float and give no samples at all.
    record.insertOrAssign("amplitudeDN", Support::CodingValue(Support::Data(std::vector<uint8_t>{1, 0, 2, 0, 9})));
    record.insertOrAssign("amplitude", Support::CodingValue(Support::Data(std::vector<uint8_t>{1, 2, 3})));
    // With no issues recorded, an older "saturated" flag that is true becomes the clipped issue.
    record.insertOrAssign("saturated", true);
    record.insertOrAssign("issues", 0);
    // The older key holds the inverse of the factor and wins over "conversionFactor": the result
    // is 1 / 2 = 0.5, not 3.
    record.insertOrAssign("convert2physicalUnit", 2.0);
    record.insertOrAssign("conversionFactor", 3.0);
    // The numeric "fitModel" takes precedence over "fitModelWithUser", which still says "none" in
    // this record.
    record.insertOrAssign("fitModel", 3);
    const auto legacy = read(record);
    EXPECT_EQ(legacy->amplitudeDN(), (std::vector<uint16_t>{1, 2}));
    EXPECT_TRUE(legacy->rawAmplitudesUnsafe().empty());
    EXPECT_EQ(legacy->issues(), WaveformIssues::clipped);
    EXPECT_EQ(legacy->conversionFactor(), 0.5f);
    EXPECT_EQ(legacy->fitModel(), WaveformModel(WaveformModel::Case::shielding));

    // A false flag adds nothing, and the recorded issue value 4 is kept as it is.
    record.insertOrAssign("saturated", false);
    record.insertOrAssign("issues", 4);
    EXPECT_EQ(read(record)->issues().rawValue(), 4);

    // A number without a matching model is an error and does not fall back to "none". The same
    // holds when both model keys are null, as tested next.
    record.insertOrAssign("fitModel", 12);
    EXPECT_THROW(read(record), Support::DecodingError);
    record.insertOrAssign("fitModel", Support::CodingValue());
    record.insertOrAssign("fitModelWithUser", Support::CodingValue());
    EXPECT_THROW(read(record), Support::DecodingError);
    auto missing = minimalRecord();
    // The record is copied without "name" to show that this key is required.
    auto without = Support::CodingValue::Dictionary();
    for (const auto& [key, value] : missing)
        if (key != "name") without.insertOrAssign(key, value);
    EXPECT_THROW(read(without), Support::DecodingError);
}

// Builds an archive by hand with older class names and keys, because its layout differs from the
// encoder's: features are a list of object references, not a dictionary by name.
TEST(WaveformArchive, ReadsOlderArchivedWaveforms) {
    Support::KeyedArchiver archiver;
    auto feature = [&](const char* name, double time) {
        auto f = archiver.makeObject("Waveform.Feature");
        f.encodeObject("name", Support::CodingValue(name));
        f.encodeObject("symbol", Support::CodingValue("s"));
        f.encode("time", time);
        f.encode("amplitude", 2.0);
        return f;
    };
    // Both features are called "Q". The reader files them by name, so the later one replaces the
    // first and its time 5 remains.
    auto first = feature("Q", 1.0), second = feature("Q", 5.0);
    auto waveform = archiver.makeObject("Waveform.Waveform");
    waveform.encodeObject("name", Support::CodingValue("QT"));
    waveform.encode("id", int64_t(5));
    waveform.encodeObject("t0", Support::CodingValue::Array{0.0});
    waveform.encodeObject("dt", Support::CodingValue::Array{1e-7});
    // As in the keyed records, the odd fifth byte is dropped. The four bytes of "amplitude" are
    // the little-endian form of the float 1.0.
    waveform.encodeObject("amplitudeDN", Support::CodingValue(Support::Data(std::vector<uint8_t>{1, 0, 2, 0, 3})));
    waveform.encodeObject("amplitude", Support::CodingValue(Support::Data(std::vector<uint8_t>{0, 0, 0x80, 0x3F})));
    waveform.encode("saturated", true);
    // A trending model number of 7 is read as none and raises no error, unlike an unknown
    // "fitModel" in a keyed record.
    waveform.encode("detrendingModel", int64_t(7));
    waveform.encode("fitModel", int64_t(0));
    // The list holds the uids of the two feature objects, which the unarchiver has to resolve.
    waveform.encodeObject("features", Support::CodingValue::Array{first.uid(), second.uid()});
    archiver.setRootObject(waveform);
    const auto bytes = archiver.encodedData();
    const auto decoded = Waveform::fromArchivedObject(Support::KeyedUnarchiver(bytes).rootObject());
    EXPECT_EQ(decoded->name(), "QT");
    EXPECT_EQ(decoded->id(), 5);
    EXPECT_EQ(decoded->amplitudeDN(), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(decoded->rawAmplitudesUnsafe(), (std::vector<float>{1.0f}));
    EXPECT_EQ(decoded->issues(), WaveformIssues::clipped);
    EXPECT_EQ(decoded->trendingModel(), TrendingModel::none);
    EXPECT_TRUE(decoded->fitModel().isNone());
    // Neither the selection nor the raw data source was archived, so these two checks show the
    // defaults.
    EXPECT_TRUE(decoded->isSelected());
    EXPECT_EQ(decoded->rawDataSource(), RawDataSource::waveform);
    // Without "convert2physicalUnit" the default conversion stays.
    EXPECT_EQ(decoded->conversionFactor(), 1.0f);
    ASSERT_EQ(decoded->features().size(), 1u);
    EXPECT_EQ(decoded->features().at("Q").time, 5.0);
    EXPECT_TRUE(decoded->features().at("Q").times.empty());

    Support::KeyedArchiver withFactor;
    // A second class name must be accepted as well. With a single key present, everything else has
    // to come from defaults, and the factor is again the inverse, 1 / 2 = 0.5.
    auto w = withFactor.makeObject("Spectrum.Waveform");
    w.encode("convert2physicalUnit", 2.0);
    withFactor.setRootObject(w);
    const auto bytes2 = withFactor.encodedData();
    EXPECT_EQ(Waveform::fromArchivedObject(Support::KeyedUnarchiver(bytes2).rootObject())->conversionFactor(), 0.5f);
}

// The exact text is compared only for a waveform without data, where each missing maximum or
// feature prints as nil. The later checks search for fragments.
TEST(WaveformDescription, SummarisesSamplesAndFeatures) {
    const auto w = Waveform::make();
    w->setName("QT");
    EXPECT_EQ(w->description(),
              "Waveform (QT) amplitude: [0] dt: [[]] t0: [[]]\n raw: max: nil 10%: nil 50%: nil 90%: nil imp: nil "
              "dust: nil grid: nil bulge: nil\n phys: max: nil 10%: nil 50%: nil 90%: nil imp: nil dust: nil grid: nil"
              " tRise: nil");
    w->setRawDataSource(RawDataSource::dnSignal);
    // Only DN samples are set, yet the text reports 512 for "amplitude" too, since raw amplitudes
    // are derived from the counts.
    w->setAmplitudeDN(std::vector<uint16_t>(512, 1));
    w->setT0({0.0});
    w->setDt({1e-8});
    // A pair is time, then value. 1.25e-6 prints as 1.250µs and 2.5e-15 as 2.5fC, while the raw
    // maximum is printed as a plain number.
    w->setPhysicalMaximumAmplitude(Waveform::Pair{1.25e-6, 2.5e-15});
    w->setRawMaximumAmplitude(Waveform::Pair{1.25e-6, 812});
    w->addFeature(Waveform::WaveformFeature::riseTime, 3e-7, 0, "");
    const auto text = w->description();
    EXPECT_NE(text.find("Waveform (QT) amplitudeDN: [512] amplitude: [512] dt: [[1e-08]] t0: [[0.0]]"),
              std::string::npos);
    EXPECT_NE(text.find("raw: max: 812.000000 @ 1.250µs"), std::string::npos);
    EXPECT_NE(text.find("phys: max: 2.5fC @ 1.250µs"), std::string::npos);
    EXPECT_NE(text.find(" tRise: 0.3µs"), std::string::npos);
    // Explicit sample times mark the waveform as not equidistant, even though 0 and 1 would fit an
    // even grid.
    w->setSampleTimes(std::vector<double>{0, 1});
    EXPECT_NE(w->description().find(" not equidistant"), std::string::npos);
}

#include <random>

// The generator has a fixed seed, so each run damages the same positions as long as the encoded
// bytes stay the same.
TEST(WaveformStoredForm, DamagedRecordsThrowAndNeverCrash) {
    const auto original = fullWaveform();
    const auto plist = Support::PropertyListEncoder().encode(original);
    std::mt19937 generator(3);
    int decoded = 0, refused = 0;
    // Tries both readers on the same bytes. A waveform that decodes is also asked for its
    // description and times, because odd contents may cause trouble only on use. Each call adds
    // exactly one to decoded or refused.
    auto attempt = [&](const std::vector<uint8_t>& bytes) {
        try {
            const auto w = Support::PropertyListDecoder().decode<std::shared_ptr<Waveform>>(bytes);
            (void)w->description();
            (void)w->times();
            ++decoded;
        } catch (const std::exception&) {
            ++refused;
        }
        // Kept in its own try block so that the archive reader also runs when the property list
        // was refused. Its result is not counted.
        try {
            (void)Waveform::fromArchivedObject(Support::KeyedUnarchiver(bytes).rootObject());
        } catch (const std::exception&) {
        }
    };
    // Cuts the data at about 64 evenly spaced lengths, starting with no bytes at all. The step is
    // at least 1, otherwise short data would loop forever.
    for (size_t cut = 0; cut < plist.size(); cut += std::max<size_t>(1, plist.size() / 64))
        attempt(std::vector<uint8_t>(plist.begin(), plist.begin() + long(cut)));
    for (int i = 0; i < 300; ++i) {
        // Starts again from the intact bytes in each round, so damage does not add up beyond three
        // overwritten bytes.
        auto bytes = plist;
        for (int k = 0; k < 3; ++k) bytes[generator() % bytes.size()] = uint8_t(generator());
        attempt(bytes);
    }
    EXPECT_GT(refused, 0);
    // The 300 altered copies alone reach this bound; the truncated ones come on top.
    EXPECT_GE(decoded + refused, 300);
}
