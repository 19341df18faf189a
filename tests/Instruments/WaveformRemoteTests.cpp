/*
 * Turns stored waveform records back into Waveform objects and checks the result, including for
 * incomplete or damaged records. Most tests build a waveform with recorded(), encode it with
 * Waveforms::remoteRecord and decode it with waveform() or plainWaveform(); the others fill a
 * HaldenWaveformDTO by hand. The definition given to the decoder supplies the conversion, the
 * channel and the gain mode, so a round trip needs the same definition on both sides. A sample
 * block that can't be decompressed is reported to a Collector and decoding goes on, while a
 * missing required property or malformed JSON throws.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Instruments/definitions/Waveform+Remote.hpp"
#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Waveforms/waveform/WaveformRemoteRecord.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace Instruments;
using HaldenModels::CompressionAlgorithm;
using Waveforms::RawDataConversionMethod;
using Waveforms::RawDataSource;
using Waveforms::Waveform;
using Waveforms::WaveformModel;

namespace {

// Keeps the reports in order of arrival, so that tests can check their number, their uuid and
// their text. The lock allows reports from several threads; the tests read the list without it,
// after the decoding calls have returned.
struct Collector : InstrumentImportIssues {
    std::mutex mutex;
    std::vector<std::pair<Support::UUID, std::string>> reports;
    void addDamagedWaveform(const Support::UUID& definitionID, const std::string& message) override {
        std::lock_guard lock(mutex);
        reports.emplace_back(definitionID, message);
    }
};

// The table name and the conversion are filled in for each method, even where the method has no
// use for them. The round trip can then show that a decoder ignores the values that don't belong
// to the method.
WaveformDefinition definition(RawDataConversionMethod method, float conversion) {
    WaveformDefinition d;
    d.shortName = "QT";
    d.channel = AuxiliaryChannel::wf3;
    d.rawDataConversionMethod = method;
    d.conversion = conversion;
    d.conversionTable = "CSA table";
    return d;
}

// A waveform as event processing leaves it, described by `d`.
std::shared_ptr<Waveform> recorded(const WaveformDefinition& d) {
    const bool table = d.rawDataConversionMethod == RawDataConversionMethod::table;
    // The waveform's factor is the reciprocal of the definition's conversion, so a conversion of 4
    // gives 0.25. The other methods keep 1, whatever conversion the definition names.
    const float factor = d.rawDataConversionMethod == RawDataConversionMethod::factor ? 1.0f / d.conversion : 1.0f;
    // The sample magnitudes are powers of two, so scaling by 1/4 or 1/2 is exact in float and the
    // tests can compare with EXPECT_EQ.
    auto w = Waveform::make(std::vector<float>{1, 2, 4, 8, -2}, std::nullopt, {2e-6}, {1e-7}, Support::UUID(), 0, "",
                            RawDataSource::waveform, d.rawDataConversionMethod, factor,
                            table ? d.conversionTable : std::string());
    w->setIsInverted(true);
    // A record that says nothing about selection decodes as selected, so only false proves that
    // the flag travelled with the record.
    w->setIsSelected(false);
    w->setIsNonImpact(true);
    // Matches the samples: the value 8 is at index 3, and 2e-6 + 3 * 1e-7 = 2.3e-6.
    w->setPhysicalMaximumAmplitude(Waveform::Pair{2.3e-6, 8});
    w->setPhysicalImpactValue(Waveform::Pair{2.1e-6, 4});
    w->setTrendingModel(Waveforms::TrendingModel::sine);
    w->setTrendingModelParameters(std::vector<float>{0.5f, 1.25f});
    return w;
}

} // namespace

// Crosses four codecs with three conversion methods, which makes twelve round trips. The
// conversion is 4 each time, so the none and table cases also show that the definition's number is
// applied for the factor method alone.
TEST(WaveformFromRecord, DescribedWaveformRoundTripsThroughEveryCodec) {
    const struct {
        RawDataConversionMethod method;
        float conversion;
    } methods[] = {{RawDataConversionMethod::factor, 4},
                   {RawDataConversionMethod::none, 4},
                   {RawDataConversionMethod::table, 4}};
    for (const auto algorithm : {CompressionAlgorithm::none, CompressionAlgorithm::zlib, CompressionAlgorithm::lz4,
                                 CompressionAlgorithm::lzma}) {
        for (const auto& m : methods) {
            // The expectations below run for each combination; the trace tells which one failed.
            SCOPED_TRACE(std::string(HaldenModels::description(algorithm)) + " method " +
                         std::to_string(int(m.method)));
            const auto d = definition(m.method, m.conversion);
            const auto original = recorded(d);
            const auto record = Waveforms::remoteRecord(*original, Support::UUID(), d.uuid, std::nullopt, algorithm);
            Collector issues;
            // The 3 and the nullopt are the denoising and shrinking values, which the caller
            // passes in. The false keeps the waveform's id from being taken from the definition's
            // channel.
            const auto back = waveform(record, d, 3, std::nullopt, false, issues);
            EXPECT_TRUE(issues.reports.empty());
            EXPECT_EQ(back->uuid(), original->uuid());
            EXPECT_EQ(back->amplitudes(), original->amplitudes());
            EXPECT_EQ(back->rawAmplitudes(), original->rawAmplitudes());
            EXPECT_EQ(back->conversionFactor(), original->conversionFactor());
            EXPECT_EQ(back->conversionTable(), original->conversionTable());
            EXPECT_EQ(back->rawDataConversionMethod(), m.method);
            EXPECT_EQ(back->t0(), original->t0());
            EXPECT_EQ(back->dt(), original->dt());
            EXPECT_EQ(back->issues().rawValue(), original->issues().rawValue());
            EXPECT_TRUE(back->isInverted());
            EXPECT_FALSE(back->isSelected());
            // The id stays at -1 although the definition names wf3. The next test passes true and
            // gets 2 for the same channel.
            EXPECT_EQ(back->id(), -1);
            EXPECT_EQ(back->preProcessingDenoising(), 3);
            EXPECT_EQ(back->preProcessingShrinking(), std::nullopt);
            EXPECT_EQ(back->physicalMaximumAmplitude(), original->physicalMaximumAmplitude());
            EXPECT_EQ(back->physicalImpactValue(), original->physicalImpactValue());
            // recorded() sets no dust feature, and the decoder must keep it absent instead of
            // making a pair of zeros.
            EXPECT_FALSE(back->physicalDustValue());
            EXPECT_EQ(back->trendingModel(), Waveforms::TrendingModel::sine);
            EXPECT_EQ(back->trendingModelParameters(), original->trendingModelParameters());
            EXPECT_TRUE(back->isEquidistant());
            EXPECT_FALSE(back->isFitted());
        }
    }
}

// Encodes a waveform with its own sample times, then edits the record to add a fit and a rise
// time. The later steps go on with the same record, so their order matters: the malformed
// parameters have to be cleared before the times block is tried, or that call would throw as well.
TEST(WaveformFromRecord, SampleTimesFitAndAuxiliaryChannel) {
    auto d = definition(RawDataConversionMethod::factor, 2);
    auto original = recorded(d);
    // One time for each of the five samples, with steps of 1e-7 and 2e-7 in turn, so no single dt
    // could describe them.
    original->setSampleTimes(std::vector<double>{0, 1e-7, 3e-7, 4e-7, 6e-7});
    auto record = Waveforms::remoteRecord(*original, Support::UUID(), d.uuid, std::nullopt, CompressionAlgorithm::zlib);
    record.fitModel = HaldenModels::WaveformModel::userModel;
    NumericalMethods::ParameterInfo::Arguments arguments;
    arguments.value = 1.5;
    record.fitParametersInfo =
        Support::JSONEncoder().encode(Waveforms::WaveformModel::Parameters{NumericalMethods::ParameterInfo::make(arguments)});
    record.riseTime = 4e-7;
    Collector issues;
    // Decoding the same record twice separates what is read from it from what is created anew on
    // each call.
    auto a = waveform(record, d, std::nullopt, std::nullopt, true, issues);
    auto b = waveform(record, d, std::nullopt, std::nullopt, true, issues);
    EXPECT_FALSE(a->isEquidistant());
    EXPECT_EQ(a->times(), original->times());
    EXPECT_EQ(a->id(), 2); // wf3
    EXPECT_EQ(a->storedRiseTime(), 4e-7);
    // A user model comes back under a fresh identifier each time.
    EXPECT_EQ(a->fitModel().caseName(), "userModel");
    EXPECT_FALSE(a->fitModel() == b->fitModel());
    // These two checks are assertions because the lines after them dereference the optional and
    // read its first element.
    ASSERT_TRUE(a->fitParametersInfo());
    ASSERT_EQ(a->fitParametersInfo()->size(), 1u);
    EXPECT_EQ((*a->fitParametersInfo())[0]->value(), 1.5);
    // A model with parameters isn't enough to make the waveform count as fitted.
    EXPECT_FALSE(a->isFitted());

    // The object is never closed, so this isn't valid JSON. It ends the whole call with an
    // exception and, as the last line of the test confirms, leaves no report in issues.
    record.fitParametersInfo = "[{]";
    EXPECT_THROW(waveform(record, d, std::nullopt, std::nullopt, true, issues), Support::DecodingError);
    // A times block of one value leaves the waveform equidistant.
    record.fitParametersInfo.reset();
    // Eight bytes are one double. They are compressed with zlib because that is the codec the
    // record was encoded with.
    record.times = HaldenModels::compress(CompressionAlgorithm::zlib, Support::Data(std::vector<uint8_t>(8, 0)));
    EXPECT_TRUE(waveform(record, d, std::nullopt, std::nullopt, true, issues)->isEquidistant());
    EXPECT_TRUE(issues.reports.empty());
}

// Decodes one record filled by hand under two states of the definition: first with fixed gain and
// a conversion factor, then with gain changes allowed and a DN signal. Record and definition are
// edited between the calls, so each group of expectations depends on the edits above it.
TEST(WaveformFromRecord, FeaturesAndChangedGain) {
    auto d = definition(RawDataConversionMethod::factor, 2);
    HaldenModels::HaldenWaveformDTO r;
    r.id = Support::UUID();
    r.startTime = std::vector<double>{0};
    r.samplingTime = std::vector<double>{1e-7};
    r.amplitudes = Support::Data(std::vector<uint8_t>(10, 0)); // two floats and two stray bytes
    // Two little-endian 16-bit values and a stray byte: 1, 0 gives 1 and 2, 0 gives 2, while the 9
    // has no partner and is dropped.
    r.amplitudesDN = Support::Data(std::vector<uint8_t>{1, 0, 2, 0, 9});
    r.maximumAmplitude = 3;
    r.maximumAmplitudeTime = 1e-6;
    r.baseline = 0.5;
    r.dustFeatureAmplitude = 1; // no time: the group is skipped
    r.changedGain = R"({"qorGainSwitchTimes":[1e-6,2e-6],"qorGainSwitchIndices":[10,20],"qorStagnatedSwitch":true})";
    r.isClipped = true;
    Collector issues;
    auto w = waveform(r, d, std::nullopt, std::nullopt, false, issues);
    EXPECT_EQ(w->rawAmplitudes().size(), 2u);
    EXPECT_EQ(w->amplitudeDN(), (std::vector<uint16_t>{1, 2}));
    EXPECT_TRUE(w->isSelected());
    EXPECT_TRUE(w->issues().isEmpty()); // the record's issues are absent; isClipped is not read here
    EXPECT_EQ(w->physicalMaximumAmplitude(), (Waveform::Pair{1e-6, 3}));
    // The raw value is worked out from the physical one by adding the baseline and multiplying by
    // the conversion: (3 + 0.5) * 2 = 7.
    EXPECT_EQ(w->rawMaximumAmplitude(), (Waveform::Pair{1e-6, (3 + 0.5) * 2}));
    EXPECT_FALSE(w->physicalDustValue());
    EXPECT_EQ(w->physicalBaseline(), 0.5f);
    // Definitions with fixed-gain recording ignore the gain change.
    EXPECT_FALSE(w->changedGain());

    // The first change lets the gain switch data through. The second ties the raw features to DN
    // values, so they are no longer worked out from baseline and conversion.
    d.fixedGainRecording = false;
    d.rawDataSource = RawDataSource::dnSignal;
    w = waveform(r, d, std::nullopt, std::nullopt, false, issues);
    EXPECT_TRUE(w->changedGain());
    EXPECT_EQ(w->featureIndices(Waveform::WaveformFeature::qorGainSwitchIndices), (std::vector<int64_t>{10, 20}));
    EXPECT_TRUE(w->qorStagnatedSwitch());
    // A DN-signal channel without the DN value has the physical feature only.
    EXPECT_TRUE(w->physicalMaximumAmplitude());
    EXPECT_FALSE(w->rawMaximumAmplitude());
    // Adding the DN value is enough to bring the raw feature back, at the same time as the
    // physical one.
    r.maximumAmplitudeDN = 7;
    EXPECT_EQ(waveform(r, d, std::nullopt, std::nullopt, false, issues)->rawMaximumAmplitude(),
              (Waveform::Pair{1e-6, 7}));

    // Three bytes are less than one float, so no sample comes out. Like the stray bytes above,
    // this isn't reported as damage.
    r.amplitudes = Support::Data(std::vector<uint8_t>(3, 0));
    EXPECT_TRUE(waveform(r, d, std::nullopt, std::nullopt, false, issues)->values().rawAmplitudesUnsafe.empty());
    // Being valid JSON isn't enough: once the definition lets gain changes through, an object
    // without the expected keys throws.
    r.changedGain = "{}";
    EXPECT_THROW(waveform(r, d, std::nullopt, std::nullopt, false, issues), Support::DecodingError);
    EXPECT_TRUE(issues.reports.empty());
}

// Covers the other two ways to decode, the overload that takes a gain stage and plainWaveform(),
// with the same record for both. The first keeps the DN samples and the raw conversion; the second
// yields physical amplitudes with no conversion left to do.
TEST(WaveformFromRecord, GainStageAndPlainWaveforms) {
    auto d = definition(RawDataConversionMethod::factor, 4);
    d.rawDataSource = RawDataSource::dnSignal;
    auto original = recorded(d);
    original->setRawDataSource(RawDataSource::dnSignal);
    original->setAmplitudeDN(std::vector<uint16_t>{10, 20, 30, 40, 50});
    original->setBaseLine(12);
    original->setRmsNoise(3);
    for (const auto algorithm : {CompressionAlgorithm::none, CompressionAlgorithm::zlib, CompressionAlgorithm::lz4,
                                 CompressionAlgorithm::lzma}) {
        SCOPED_TRACE(std::string(HaldenModels::description(algorithm)));
        auto record = Waveforms::remoteRecord(*original, Support::UUID(), d.uuid, std::nullopt, algorithm);
        // With the issues gone, both decoders below derive the clipped mark from isClipped. The
        // waveform() overload without a stage doesn't read that field.
        record.issues.reset();
        record.isClipped = true;
        GainStageDefinition stage;
        // The number ends up in the waveform twice, as its id 3 and in its name "stage3".
        stage.nr = 3;
        stage.gain = 25;
        Collector issues;
        const auto b = waveform(record, stage, d, issues);
        EXPECT_EQ(b->name(), "stage3");
        EXPECT_EQ(b->id(), 3);
        EXPECT_EQ(b->identifier(), stage.identifier());
        EXPECT_EQ(b->gain(), 25.0f);
        EXPECT_EQ(b->issues().rawValue(), Waveforms::WaveformIssues::clipped.rawValue());
        EXPECT_EQ(b->amplitudeDN(), original->amplitudeDN());
        EXPECT_EQ(b->rawDataConversionMethod(), RawDataConversionMethod::factor);
        // The definition's conversion of 4 gives 1 / 4, the same factor that recorded() computes.
        EXPECT_EQ(b->conversionFactor(), 0.25f);
        EXPECT_EQ(b->baseLine(), 12);
        EXPECT_EQ(b->rmsNoise(), 3);
        EXPECT_TRUE(b->isInverted());

        const auto c = plainWaveform(record, issues, d);
        EXPECT_EQ(c->issues().rawValue(), Waveforms::WaveformIssues::clipped.rawValue());
        EXPECT_EQ(c->rawDataSource(), RawDataSource::waveform);
        EXPECT_EQ(c->conversionFactor(), 1.0f);
        EXPECT_FALSE(c->amplitudeDN());
        // The original's converted amplitudes are the raw data here. That is why the factor has to
        // be 1: applying 0.25 again would scale the samples twice.
        EXPECT_EQ(c->rawAmplitudes(), original->amplitudes());
        EXPECT_TRUE(c->isEquidistant());
        EXPECT_TRUE(issues.reports.empty());
    }
}

// Fills in the required properties one at a time, and each one moves the error on to the next,
// which pins the order startTime, samplingTime, id. The amplitudes are damaged from the start, so
// the empty report list shows that these checks come before any block is decompressed.
TEST(WaveformFromRecord, MissingValuesAndDamagedBlocks) {
    const auto d = definition(RawDataConversionMethod::factor, 1);
    HaldenModels::HaldenWaveformDTO r;
    r.compression = CompressionAlgorithm::zlib;
    // These bytes can't be a zlib stream: the low four bits of the first byte name the method and
    // must be 8, but here they are 15.
    r.amplitudes = Support::Data(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Collector issues;
    // Gives the error text, or an empty string if nothing was thrown. It captures the record by
    // reference, so edits made between the calls take effect; an exception of another type would
    // pass through and fail the test.
    const auto missing = [&] {
        try {
            plainWaveform(r, issues, d);
        } catch (const HaldenInstrumentError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(missing(), "Undefined property: startTime");
    r.startTime = std::vector<double>{0};
    EXPECT_EQ(missing(), "Undefined property: samplingTime");
    r.samplingTime = std::vector<double>{1e-7};
    EXPECT_EQ(missing(), "Undefined property: id");
    EXPECT_TRUE(issues.reports.empty());

    r.id = Support::UUID();
    // Both blocks now hold the same damaged bytes, so two reports are expected, one for each
    // block.
    r.amplitudesDN = r.amplitudes;
    const auto w = waveform(r, d, std::nullopt, std::nullopt, false, issues);
    // Damage costs the block and not the waveform, which is still returned with empty samples and
    // no DN values.
    EXPECT_TRUE(w->rawAmplitudes().empty());
    EXPECT_FALSE(w->amplitudeDN());
    ASSERT_EQ(issues.reports.size(), 2u);
    EXPECT_EQ(issues.reports[0].first, d.uuid);
    // rfind with position 0 can only match at the very start, so this is a prefix test. The text
    // after the prefix depends on the cause and is left open.
    EXPECT_EQ(issues.reports[0].second.rfind(
                  "QT: Waveform uncompression failed ZLIB applied to Data(5 bytes) caused error: ", 0),
              0u)
        << issues.reports[0].second;
    // decompressedData() takes no collector, so a failure surfaces as an exception. A block that
    // is absent isn't a failure and gives an empty result.
    EXPECT_THROW(decompressedData(Support::Data(std::vector<uint8_t>{1, 2}), CompressionAlgorithm::lzfse),
                 HaldenInstrumentError);
    EXPECT_FALSE(decompressedData(std::nullopt, CompressionAlgorithm::zlib));
}
