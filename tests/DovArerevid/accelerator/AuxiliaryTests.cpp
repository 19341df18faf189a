/*
 * These tests pin down a record that keeps waveforms in order and finds them through a channel
 * derived from each waveform's id. They build records from small synthetic waveforms, then check
 * lookup, the JSON and property list forms, deep copies, the accessors that read one channel, and
 * progress reporting. The accessor test changes one shared waveform step by step, so its later
 * expectations depend on the values set before them. A separate test fixes the texts of the
 * processing errors and how other exceptions are turned into them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "AcceleratorTestSupport.hpp"

using namespace DovArerevid;
using Instruments::AuxiliaryChannel;
using Waveforms::Waveform;
using Error = AuxiliaryProcessingError;

namespace {

// The id alone decides which channel the waveform belongs to. The default three samples and the
// period of 1e-6 only matter to tests that read amplitudes or the sampling period.
std::shared_ptr<Waveform> channelWaveform(int64_t id, std::vector<float> samples = {1, 2, 3}) {
    return AcceleratorTest::waveform(std::move(samples), 0, 1e-6, id);
}

} // namespace

TEST(Auxiliary, FindsWaveformsByChannelNumber) {
    auto first = channelWaveform(0), second = channelWaveform(0);
    // Ids 0 and 7 belong to wf1 and wf8, one less than the channel's number, and 998 is the id of
    // the undefined channel. Ids 8 and -1 belong to no channel, so the list of channels has four
    // entries for six waveforms.
    auto record = Auxiliary::make({first, channelWaveform(7), channelWaveform(998), channelWaveform(8),
                                   channelWaveform(-1), second});
    EXPECT_EQ(record->channels(),
              (std::vector{AuxiliaryChannel::wf1, AuxiliaryChannel::wf8, AuxiliaryChannel::undefined,
                           AuxiliaryChannel::wf1}));
    EXPECT_EQ(record->waveform(AuxiliaryChannel::wf1), first); // the first of two
    EXPECT_EQ(record->index(AuxiliaryChannel::undefined), 2u);
    EXPECT_EQ(record->waveform(std::nullopt), nullptr);
    EXPECT_EQ(record->waveform(AuxiliaryChannel::wf2), nullptr);
    EXPECT_EQ(record->channel(*record->waveforms()[1]), AuxiliaryChannel::wf8);
    // Position 3 holds id 8, just past wf8. The waveform stays in the record although no channel
    // leads to it.
    EXPECT_EQ(record->channel(*record->waveforms()[3]), std::nullopt);

    // Creating lookups append once and then find.
    auto empty = Auxiliary::make();
    // The first call has nothing to find, so it appends and returns the new position 0. The second
    // call must return the same position, or every lookup would grow the record.
    EXPECT_EQ(empty->waveformIndex(AuxiliaryChannel::wf3), 0u);
    EXPECT_EQ(empty->waveformIndex(AuxiliaryChannel::wf3), 0u);
    ASSERT_EQ(empty->waveformCount(), 1u);
    const auto created = empty->waveforms()[0];
    // The new waveform needs id 2, because that is the id which leads back to wf3; with another id
    // the second lookup above would not have found it.
    EXPECT_EQ(created->id(), 2);
    EXPECT_EQ(created->rawDataConversionMethod(), Waveforms::RawDataConversionMethod::factor);
    EXPECT_EQ(created->gain(), 1.0f);
    // Without a channel there is no id to give a new waveform, so nothing is appended and the
    // count below stays at 1.
    EXPECT_EQ(empty->waveformIndex(std::nullopt), std::nullopt);
    EXPECT_EQ(empty->waveformCount(), 1u);
}

TEST(Auxiliary, KeyedFormHoldsOnlyTheWaveforms) {
    auto record = Auxiliary::make({channelWaveform(0, {1, 2}), channelWaveform(2, {4, 5, 6})});
    const std::string json = Support::JSONEncoder().encode(record);
    const auto parsed = nlohmann::json::parse(json);
    // One key means that the record's own id is not written, which is why each decoding further
    // down ends up with a different one.
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed["waveforms"].size(), 2u);

    auto back = Support::JSONDecoder().decode<std::shared_ptr<Auxiliary>>(json);
    ASSERT_EQ(back->waveformCount(), 2u);
    // Finding wf3 after the round trip shows that the waveform's id 2 is written with it, unlike
    // the id of the record.
    EXPECT_EQ(back->waveform(AuxiliaryChannel::wf3)->rawAmplitudes(), (std::vector<float>{4, 5, 6}));
    EXPECT_FALSE(back->id() == record->id());
    auto again = Support::JSONDecoder().decode<std::shared_ptr<Auxiliary>>(json);
    EXPECT_FALSE(again->id() == back->id()); // a new identity on every decoding

    // Written when empty, read as empty when missing; a wrong type fails.
    EXPECT_EQ(nlohmann::json::parse(Support::JSONEncoder().encode(Auxiliary::make())),
              nlohmann::json::parse(R"({"waveforms": []})"));
    EXPECT_TRUE(Support::JSONDecoder().decode<std::shared_ptr<Auxiliary>>("{}")->isEmpty());
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<Auxiliary>>(R"({"waveforms": 3})"),
                 Support::DecodingError);

    // Python reads both forms: one key, the waveforms with their samples.
    const auto plist = Support::PropertyListEncoder().encode(record);
    // The script opens the path in its first argument, so the encoded bytes reach Python as a
    // file. The expected text ends in a newline because print adds one.
    EXPECT_EQ(AcceleratorTest::python("import json,sys; d=json.load(open(sys.argv[1]))\n"
                                      "print(sorted(d), len(d['waveforms']))",
                                      std::vector<uint8_t>(json.begin(), json.end())),
              "['waveforms'] 2\n");
    EXPECT_EQ(AcceleratorTest::python("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                      "print(sorted(d), len(d['waveforms']))",
                                      plist),
              "['waveforms'] 2\n");
    auto fromPlist = Support::PropertyListDecoder().decode<std::shared_ptr<Auxiliary>>(plist);
    EXPECT_EQ(fromPlist->waveform(AuxiliaryChannel::wf1)->rawAmplitudes(), (std::vector<float>{1, 2}));
}

TEST(Auxiliary, CopiesAreDeepAndIdentityIsTheId) {
    auto record = Auxiliary::make({channelWaveform(1, {3, 4})});
    auto copy = record->copy();
    // Equality compares ids, and a copy gets its own, so it differs from its source even while the
    // contents are the same.
    EXPECT_FALSE(*copy == *record);
    EXPECT_TRUE(*record == *record);
    ASSERT_EQ(copy->waveformCount(), 1u);
    // These are shared pointers, so the comparison is about the objects and not their samples. The
    // write on the next line would otherwise show through in the source record.
    EXPECT_NE(copy->waveforms()[0], record->waveforms()[0]);
    copy->waveforms()[0]->setRawAmplitudes({9, 9});
    EXPECT_EQ(record->waveform(AuxiliaryChannel::wf2)->rawAmplitudes(), (std::vector<float>{3, 4}));
    // The pointer is kept to detect replacement: a self-assignment that made deep copies would
    // leave equal samples but a different object at position 0.
    const auto before = record->waveforms()[0];
    record->copyFrom(*record); // itself: nothing happens
    EXPECT_EQ(record->waveforms()[0], before);
    // The hash has to follow the id because equality does; hashing the contents would give equal
    // records different hashes once a waveform changed.
    EXPECT_EQ(std::hash<Auxiliary>()(*record), std::hash<Support::UUID>()(record->id()));
}

TEST(Auxiliary, PerChannelAccessors) {
    auto w = channelWaveform(0);
    w->setConversionFactor(2);
    w->setRmsNoise(0.01);
    auto record = Auxiliary::make({w});
    const auto wf1 = AuxiliaryChannel::wf1, none = AuxiliaryChannel::wf5;
    EXPECT_DOUBLE_EQ(*record->physicalNoise(wf1), 0.01); // 2 × 0.01 ÷ 2
    // The raw noise is the stored RMS value without the conversion factor. It equals the physical
    // noise here only because the factor 2 and the division by 2 cancel.
    EXPECT_DOUBLE_EQ(*record->rawNoise(wf1), 0.01);
    EXPECT_EQ(record->physicalNoise(none), std::nullopt);
    EXPECT_TRUE(record->isEmpty(none));
    EXPECT_FALSE(record->isEmpty(wf1));

    // Dust charge from the grid points: four points average the middle two,
    // three take the second, two give none; without grid the dust value.
    w->setPhysicalDustValue(std::vector<double>{1, 7});
    // The second number of each point is the value that counts. Of four points the middle two hold
    // 2 and 4, which average to 3.0; of three points the second holds 2.0.
    const struct {
        std::vector<std::vector<double>> points;
        std::optional<double> charge;
    } cases[] = {{{{0, 1}, {1, 2}, {2, 4}, {3, 5}}, 3.0}, {{{0, 1}, {1, 2}, {2, 4}}, 2.0}, {{{0, 1}, {1, 2}}, std::nullopt}};
    for (const auto& c : cases) {
        w->setFeaturePoints(Waveform::WaveformFeature::physicalGridsValue, c.points);
        EXPECT_EQ(record->dustCharge(wf1, true, true, true), c.charge);
        // With the last flag off, the charge is the second number of the dust value {1, 7},
        // whatever the grid points are. With it on, two grid points give no charge and do not fall
        // back to 7.
        EXPECT_EQ(record->dustCharge(wf1, true, true, false), 7.0);
        // With the first flag off there is no charge, even though both the grid points and the
        // dust value are set.
        EXPECT_EQ(record->dustCharge(wf1, false, true, true), std::nullopt);
    }
    // The waveform still carries the points of the last case, {0, 1} and {1, 2}, and their first
    // numbers are the times. Reordering the cases would change this expectation.
    EXPECT_EQ(record->gridFeatureTimes(wf1), (std::vector<double>{0, 1}));

    // The charge is the magnitude of the second number, so -5 from the maximum gives 5 and -4 from
    // the impact value gives 4; the last flag chooses between them. The 0.01 returned beside it
    // matches the noise checked above.
    w->setPhysicalMaximumAmplitude(std::vector<double>{2, -5});
    w->setPhysicalImpactValue(std::vector<double>{2, -4});
    EXPECT_EQ(record->impactCharge(wf1, true, true), (std::vector<double>{5, 0.01}));
    EXPECT_EQ(record->impactCharge(wf1, true, false), (std::vector<double>{4, 0.01}));
    EXPECT_EQ(record->impactCharge(wf1, false, true), std::nullopt);
    // The waveform was built with a period of 1e-6, so the doubled one is 2e-6.
    EXPECT_EQ(record->samplingPeriodDoubled(wf1)->value, 2e-6);

    // Each issue flag: read false, toggled on, read true; none without a waveform.
    using Read = bool (Auxiliary::*)(Auxiliary::Channel) const;
    using Toggle = std::optional<bool> (Auxiliary::*)(Auxiliary::Channel);
    // The number in each row is the bit that the flag occupies in the raw value of the waveform's
    // issues. Seven distinct powers of two keep the flags independent.
    const std::tuple<Read, Toggle, int64_t> flags[] = {
        {&Auxiliary::isClipped, &Auxiliary::toggleClipped, 1},
        {&Auxiliary::lacksMaximum, &Auxiliary::toggleLacksMaximum, 2},
        {&Auxiliary::lacksT90, &Auxiliary::toggleLacksT90, 4},
        {&Auxiliary::isLateTrigger, &Auxiliary::toggleLateTrigger, 8},
        {&Auxiliary::isNonMonotonic, &Auxiliary::toggleNonMonotonic, 16},
        {&Auxiliary::isNonImpact, &Auxiliary::toggleNonImpact, 32},
        {&Auxiliary::isLowResolution, &Auxiliary::toggleLowResolution, 64},
    };
    for (const auto& [read, toggle, raw] : flags) {
        // Clearing first makes the raw value below equal to a single bit; a flag left over from
        // the previous row would add to it.
        w->setIssues({});
        EXPECT_FALSE((*record.*read)(wf1));
        EXPECT_EQ((*record.*toggle)(wf1), true);
        EXPECT_EQ(w->issues().rawValue(), raw);
        EXPECT_TRUE((*record.*read)(wf1));
        // The empty optional tells a missing waveform apart from a flag that was toggled off, a
        // difference the plain bool of the read cannot express.
        EXPECT_EQ((*record.*toggle)(none), std::nullopt);
        EXPECT_FALSE((*record.*read)(none));
    }
}

TEST(AuxiliaryProcessingError, TextsAndConversions) {
    // The description usually joins a prefix and the message. Missing fit constraints give the
    // bare message as description, and a failed time shift has no message at all. Numbers are
    // printed with a decimal part, so 300 appears as 300.0.
    const struct {
        Error error;
        std::string description, title;
        std::optional<std::string> message;
    } cases[] = {
        {Error::insufficientData("few"), "Insufficient data: few", "Insufficient data", "few"},
        {Error::fitError("bad"), "Failed to perform fit: bad", "Failed to perform fit", "bad"},
        {Error::conversionTableError("T"), "Conversion table error: T", "Failed to load DN conversion table", "T"},
        {Error::dnConversionError("x"), "DN conversion failed: x", "DN conversion failed", "x"},
        {Error::somethingWentWrong("y"), "Something went wrong: y", "Something went wrong", "y"},
        {Error::fitConstraintsNotProvided(), "Fit constraints have not been provided", "Failed to perform fit",
         "Fit constraints have not been provided"},
        {Error::failedToShiftTimeFrame(), "Failed to shift time frame", "Failed to shift time frame", std::nullopt},
        {Error::valueOutOfBounds(300, "T1"), "DN conversion failed: 300.0 is out of bounds for conversion table T1",
         "DN conversion failed", "300.0 is out of bounds for conversion table T1"},
        {Error::valuesOutOfBounds(300, 12.5, "T1"),
         "DN conversion failed: [300.0, 12.5] are out of bounds for conversion table T1", "DN conversion failed",
         "[300.0, 12.5] are out of bounds for conversion table T1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_EQ(c.error.alertTitle(), c.title);
        EXPECT_EQ(c.error.alertMessage(), c.message);
    }

    using FitError = NumericalMethods::AsyncMPFit::MPFitError;
    // The same parameter goes into every fit error below, so whether it survives depends on the
    // case alone: only improper input parameters keep it.
    auto parameter = NumericalMethods::ParameterInfo::make();
    const struct {
        FitError::Case fitCase;
        std::string text;
        bool keepsParameter;
    } fits[] = {
        {FitError::Case::fatal, "Fatal MPFit error - m", false},
        {FitError::Case::failedInfiniteParameter, "Fit failed due to infinite parameter - m", false},
        {FitError::Case::failedError, "Fit method failed - m", false},
        {FitError::Case::failedImproperInputParameters, "Improper MPFit input parameters - m", true},
        {FitError::Case::canceled, "Canceled fit - m", false},
    };
    for (const auto& f : fits) {
        const auto e = Error::from(std::make_exception_ptr(FitError(f.fitCase, "m", parameter)));
        EXPECT_EQ(e.errorCase(), Error::Case::fitError);
        EXPECT_EQ(e.text(), f.text);
        EXPECT_EQ(e.parameter() != nullptr, f.keepsParameter);
    }
    // An error that already has the right type passes through with its text unchanged and gets no
    // second prefix.
    EXPECT_EQ(Error::from(std::make_exception_ptr(Error::insufficientData("a"))).text(), "a");
    // Any other standard exception becomes the general case, with its what() text kept after
    // "Unknown error: ".
    EXPECT_EQ(Error::from(std::make_exception_ptr(std::runtime_error("disk full"))).description(),
              "Something went wrong: Unknown error: disk full");
}

TEST(Auxiliary, ProgressUpdatesEndAtOneAndClearTheSubscription) {
    auto record = Auxiliary::make({channelWaveform(0), channelWaveform(1)});
    // The subscription has to exist before the resampling starts, since that call produces the
    // updates.
    auto updates = record->progressUpdates();
    EXPECT_TRUE(record->hasProgressSubscription());
    record->resample(AuxiliaryChannel::wf1, 1e-6); // total 10, then 10 done
    // The two values are the fractions 0/10 and 10/10. Reaching 1.0 ends the sequence and also
    // drops the subscription, as the next check shows.
    EXPECT_EQ(updates.collect(), (std::vector<double>{0.0, 1.0}));
    EXPECT_FALSE(record->hasProgressSubscription());
}
