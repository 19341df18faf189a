/*
 * Checks the smoothing filters on short series whose results can be worked out by hand or compared
 * with stored references. NoiseFilter holds only the kind of filter and takes its settings with
 * each call, while DenoisingFilter carries its own parameter and wavelet type. The tests require
 * both to give the same output for the same settings. They also cover series too short to filter,
 * cancellation, the JSON forms and the logged warnings. Filters work in place through apply or
 * return a new series through applied.
 */
#include "NumericalMethods/signal/NoiseFilter.hpp"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "NumericalMethods/signal/DenoisingFilter.hpp"
#include "TestLog/LogCapture.hpp"
#include "Reference.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

namespace {
const std::vector<float> ramp{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8};

// Takes the series by value, so the caller's data stay unchanged and the filtered copy is
// returned. The wavelet settings are fixed; depth is the window width for the average and median
// but the half-width for the Lee filter.
std::vector<float> run(NoiseFilter f, std::vector<float> data, int depth, bool replicate = true,
                       const CancellationCheck& cancel = {}) {
    f.apply(data, depth, std::nullopt, replicate, 2, WlWaveletType::symlet, 8, WlThresholding::mad, cancel);
    return data;
}
} // namespace

TEST(NoiseFilter, MovingAverage) {
    EXPECT_EQ(run(NoiseFilter::smooth, ramp, 1), ramp);
    // An even width is raised to the next odd one, so 4 behaves as 5.
    EXPECT_EQ(run(NoiseFilter::smooth, ramp, 4), run(NoiseFilter::smooth, ramp, 5));
    auto kept = run(NoiseFilter::smooth, ramp, 5, false);
    // Without replication, the two samples at each end lack a full window of 5 and keep their
    // values.
    expectNear(std::vector<float>(kept.begin(), kept.begin() + 2), std::vector<float>{3, 1}, 1e-6);
    expectNear(std::vector<float>(kept.end() - 2, kept.end()), std::vector<float>{5, 8}, 1e-6);
    EXPECT_NEAR(kept[2], (3 + 1 + 4 + 1 + 5) / 5.0f, 1e-5);
    auto replicated = ramp;
    NoiseFilter::movingAverage(replicated, 5, true);
    // Two copies of the first sample fill the window: (3 + 3 + 3 + 1 + 4) / 5 = 2.8.
    EXPECT_NEAR(replicated[0], (3 * 3 + 1 + 4) / 5.0f, 1e-6);
    EXPECT_NEAR(replicated[11], (3 + 5 + 8 * 3) / 5.0f, 1e-6);
    // Shorter than the window: both ends repeated, nothing read past the end.
    std::vector<float> short3{1, 2, 6};
    NoiseFilter::movingAverage(short3, 7, true);
    // Width 7 reaches three samples each way. At index 0 it sees 1, 1, 1, 1, 2, 6, 6, which sum to
    // 18; at index 2 it sees 1, 1, 2, 6, 6, 6, 6, which sum to 28 and average 4.
    expectNear(short3, std::vector<float>{(4 * 1 + 2 + 6 * 2) / 7.0f, (3 * 1 + 2 + 6 * 3) / 7.0f,
                                          (1 * 2 + 2 + 6 * 4) / 7.0f}, 1e-6);
    std::vector<float> keptShort{1, 2, 6};
    // No sample has a full window of 7 here, so without replication nothing changes.
    NoiseFilter::movingAverage(keptShort, 7, false);
    EXPECT_EQ(keptShort, (std::vector<float>{1, 2, 6}));
    const std::vector<float> constant(20, 7.5f);
    EXPECT_EQ(run(NoiseFilter::smooth, constant, 5), constant);
}

TEST(NoiseFilter, LeeFilter) {
    const std::vector<float> constant(20, 4.0f);
    EXPECT_EQ(run(NoiseFilter::lee, constant, 2), constant);
    std::vector<float> noisy(40);
    // A fixed pattern between 8 and 12, so each run sees the same variation.
    for (int i = 0; i < 40; ++i) noisy[i] = 10 + ((i * 7) % 5) - 2;
    const auto filtered = run(NoiseFilter::lee, noisy, 3);
    ASSERT_EQ(filtered.size(), noisy.size());
    for (float v : filtered) EXPECT_TRUE(std::isfinite(v));
    // An invalid half-width falls back to 2 (window 5) and short data are handled.
    EXPECT_EQ(run(NoiseFilter::lee, noisy, 30), run(NoiseFilter::lee, noisy, 2));
    const auto tiny = run(NoiseFilter::lee, {1, 5, 2, 8}, 2);
    for (float v : tiny) EXPECT_TRUE(std::isfinite(v));
    // A flat stretch inside varying data: zero gain denominators give the local mean.
    std::vector<float> mixed{0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 7, 2, 9};
    NoiseFilter::leeFilter(mixed, 2);
    for (float v : mixed) EXPECT_TRUE(std::isfinite(v));
}

TEST(NoiseFilter, MedianFilterIsBuilt) {
    // The outlier 100 vanishes because a median of three picks the middle value: 3, 100, 4 gives
    // 4. The end values come out the same whether they are kept or repeated.
    EXPECT_EQ(run(NoiseFilter::median, {1, 9, 2, 3, 100, 4, 5}, 3), (std::vector<float>{1, 2, 3, 3, 4, 5, 5}));
    EXPECT_EQ(run(NoiseFilter::median, ramp, 1), ramp);
    EXPECT_EQ(run(NoiseFilter::none, ramp, 5), ramp);
}

TEST(NoiseFilter, WaveletCycleSpinning) {
    // A smooth pulse with noise: the filtered series lies closer to the clean one.
    std::vector<float> clean(250), x(250);
    unsigned seed = 11;
    for (int i = 0; i < 250; ++i) {
        // A linear congruential step with a fixed seed makes the noise repeatable. Unsigned
        // overflow wraps by definition, so the sequence is well defined.
        seed = seed * 1664525u + 1013904223u;
        clean[i] = 20 * std::exp(-0.5f * std::pow((i - 120) / 12.0f, 2));
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives a
        // value in [0, 1), and the shift and factor turn it into noise from -1.5 up to but not
        // including 1.5.
        x[i] = clean[i] + (float(seed >> 8) / float(1u << 24) - 0.5f) * 3;
    }
    std::vector<float> y = x;
    NoiseFilter(NoiseFilter::wavelet).apply(y, 0, {}, true, 5, WlWaveletType::symlet, 8, WlThresholding::mad);
    ASSERT_EQ(y.size(), x.size());
    double before = 0, after = 0;
    for (int i = 0; i < 250; ++i) {
        before += std::pow(x[i] - clean[i], 2);
        after += std::pow(y[i] - clean[i], 2);
    }
    // The filter must remove more than half of the squared error, so merely returning the input
    // fails.
    EXPECT_LT(after, 0.5 * before);
    x.resize(37);
    // Scale divides before and multiplies after.
    std::vector<float> scaled = x, unscaled = x;
    for (float& v : scaled) v *= 10;
    // The input is ten times larger and the scale is 10, so the filter works on the same numbers
    // as the unscaled call and the result is ten times that one.
    NoiseFilter(NoiseFilter::wavelet).apply(scaled, 0, {}, true, 2, WlWaveletType::symlet, 8, WlThresholding::mad, {}, 10);
    NoiseFilter(NoiseFilter::wavelet).apply(unscaled, 0, {}, true, 2, WlWaveletType::symlet, 8, WlThresholding::mad);
    for (int i = 0; i < 37; ++i) EXPECT_NEAR(scaled[i], 10 * unscaled[i], 1e-3);
    // Five samples pad to eight and come back as five; a level beyond the length does nothing.
    EXPECT_EQ(run(NoiseFilter::wavelet, {1, 2, 3, 4, 5}, 0).size(), 5u);
    std::vector<float> eight{1, 2, 3, 4, 5, 6, 7, 8};
    // Eight samples can be halved only three times, so level 9 cannot be carried out.
    NoiseFilter(NoiseFilter::wavelet).apply(eight, 0, {}, true, 9, WlWaveletType::haar, 0, WlThresholding::sure);
    expectNear(eight, std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}, 1e-5);
}

TEST(NoiseFilter, CancellationLeavesTheDataAsTheyWere) {
    for (auto f : {NoiseFilter::smooth, NoiseFilter::lee, NoiseFilter::wavelet}) {
        std::vector<float> data = ramp;
        int polls = 0;
        // The check reports cancellation at its first poll. apply must then return false and leave
        // no partial result in the data.
        const bool done = NoiseFilter(f).apply(data, 3, std::nullopt, true, 1, WlWaveletType::haar, 0,
                                               WlThresholding::mad, [&] { return ++polls >= 1; });
        EXPECT_FALSE(done);
        EXPECT_EQ(data, ramp) << NoiseFilter(f).description();
    }
    EXPECT_EQ(NoiseFilter(NoiseFilter::wavelet)
                  .applied(ramp, 3, {}, true, 1, WlWaveletType::haar, 0, WlThresholding::mad, [] { return true; }),
              ramp);
}

TEST(NoiseFilter, ShortArraysCasesAndCoding) {
    const std::vector<float> three{5, 1, 9};
    // Three samples are too few for any of the filters, so each returns the input even with a
    // width of 5.
    for (auto f : NoiseFilter::allCases())
        EXPECT_EQ(f.applied(three, 5, {}, true, 1, WlWaveletType::haar, 0, WlThresholding::mad), three);
    std::vector<float> empty;
    // An empty series counts as completed: true means not cancelled, not that something was
    // filtered.
    EXPECT_TRUE(NoiseFilter(NoiseFilter::lee).apply(empty, 2, {}, true, 1, WlWaveletType::haar, 0, WlThresholding::mad));
    EXPECT_EQ(NoiseFilter(NoiseFilter::lee).description(), "Lee Filter");
    EXPECT_EQ(NoiseFilter::allCases().size(), 5u);
    // Filters are stored as bare integers, so renumbering the cases would change the meaning of
    // saved data. Values run from 0 to 4, which is why 5 is rejected below.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<NoiseFilter>{NoiseFilter::wavelet, NoiseFilter::none}), "[4,0]");
    EXPECT_EQ(Support::JSONDecoder().decode<NoiseFilter>("3"), NoiseFilter(NoiseFilter::median));
    EXPECT_THROW(Support::JSONDecoder().decode<NoiseFilter>("5"), Support::DecodingError);
}

TEST(DenoisingFilter, CodingForms) {
    const Support::JSONEncoder encoder;
    const Support::JSONDecoder decoder;
    // The case name is the single key, and its values sit under positional keys "_0" and "_1". A
    // case without values still writes an empty object.
    EXPECT_EQ(encoder.encode(DenoisingFilter::lee(3)), R"({"lee":{"_0":3}})");
    EXPECT_EQ(encoder.encode(DenoisingFilter::none()), R"({"none":{}})");
    EXPECT_EQ(encoder.encode(DenoisingFilter::wavelet(WlWaveletType::symlet, 8)), R"({"wavelet":{"_0":4,"_1":8}})");
    EXPECT_EQ(decoder.decode<DenoisingFilter>(R"({"smooth":{"_0":5}})"), DenoisingFilter::smooth(5));
    EXPECT_EQ(decoder.decode<DenoisingFilter>(R"({"none":{}})"), DenoisingFilter::none());
    // Unrecognised keys are ignored as long as exactly one known case remains. The bad inputs
    // below leave none or two, and all give the same error.
    EXPECT_EQ(decoder.decode<DenoisingFilter>(R"({"other":1,"median":{"_0":4}})"), DenoisingFilter::median(4));
    for (const char* bad : {"{}", R"({"smooth":{"_0":5},"lee":{"_0":2}})", R"({"unknown":{"_0":5}})"}) {
        try {
            decoder.decode<DenoisingFilter>(bad);
            FAIL() << bad;
        } catch (const Support::DecodingError& e) {
            EXPECT_EQ(e.kind(), Support::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // The wavelet case needs both its type and its parameter.
    EXPECT_THROW(decoder.decode<DenoisingFilter>(R"({"wavelet":{"_0":4}})"), Support::DecodingError);
    EXPECT_THROW(decoder.decode<DenoisingFilter>(R"({"wavelet":{"_0":9,"_1":2}})"), Support::DecodingError);
}

TEST(DenoisingFilter, ValuesAndApplication) {
    EXPECT_EQ(DenoisingFilter::smooth(2), DenoisingFilter::smooth(2));
    EXPECT_FALSE(DenoisingFilter::smooth(2) == DenoisingFilter::lee(2));
    // Equality takes in the parameter as well as the case and wavelet type.
    EXPECT_FALSE(DenoisingFilter::wavelet(WlWaveletType::symlet, 8) == DenoisingFilter::wavelet(WlWaveletType::symlet, 6));
    std::hash<DenoisingFilter> hash;
    EXPECT_EQ(hash(DenoisingFilter::lee(2)), hash(DenoisingFilter::lee(2)));
    const auto all = DenoisingFilter::allCases();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[4], DenoisingFilter::wavelet(WlWaveletType::symlet, 8));
    EXPECT_EQ(all[1].parameter(), 2);
    EXPECT_EQ(all[2].description(), "Lee Filter");
    const auto d = DenoisingFilter::wavelet(WlWaveletType::daubechies, 4);
    EXPECT_EQ(d.parameter(), 4);
    EXPECT_EQ(d.waveletType(), WlWaveletType::daubechies);
    // A filter without settings returns empty optionals rather than zero or a default type.
    EXPECT_FALSE(DenoisingFilter::none().parameter());
    EXPECT_FALSE(DenoisingFilter::none().waveletType());

    const std::vector<float> three{5, 1, 9};
    for (const auto& f : all) EXPECT_EQ(f.applied(three, {}, true, 1, WlThresholding::mad, 1), three);
    EXPECT_EQ(DenoisingFilter::none().applied(ramp, {}, true, 1, WlThresholding::mad, 1), ramp);
    EXPECT_EQ(DenoisingFilter::median(3).applied({1, 9, 2, 3, 100, 4, 5}, {}, true, 1, WlThresholding::mad, 1),
              (std::vector<float>{1, 2, 3, 3, 4, 5, 5}));
    // The two calls pass different wavelet levels, 1 here and 2 in run, which the moving average
    // does not use.
    EXPECT_EQ(DenoisingFilter::smooth(5).applied(ramp, {}, true, 1, WlThresholding::mad, 1), run(NoiseFilter::smooth, ramp, 5));
}

// An invalid Lee half-width is logged under the filter that was asked for.
TEST(NoiseFilter, LeeWarningsNameTheirFilter) {
    const std::string warning =
        "error|Filter width 2n+1 must be > 2 and smaller than array dimensions. Will use n = 2\n";
    {
        // The inner block ends this capture before the next one starts, so each sees only its own
        // filter's messages.
        TestLog::LogCapture log("NumericalMethods.NoiseFilter", spdlog::level::info);
        run(NoiseFilter::lee, ramp, 30);
        EXPECT_EQ(log.text(), warning);
    }
    TestLog::LogCapture log("NumericalMethods.DenoisingFilter", spdlog::level::info);
    // Only the left side asks for an invalid half-width. The right side uses 2, whose window of 5
    // fits the twelve samples, so exactly one warning is expected.
    EXPECT_EQ(DenoisingFilter::lee(30).applied(ramp, std::nullopt, true, 1, WlThresholding::mad, 1),
              run(NoiseFilter::lee, ramp, 2));
    EXPECT_EQ(log.text(), warning);
}

// Eight samples are not padded; passes 8 … 15 rotate by a full turn or more and
// work on the unrotated series. Against PyWavelets' Haar transforms.
TEST(NoiseFilter, WaveletFilterOnEightSamples) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/toolbox-reference.json");
    const auto reference = nlohmann::json::parse(file)["waveletFilterOnEight"];
    const auto series = vec<float>(reference["series"]);
    const std::pair<const char*, WlThresholding> rules[] = {
        {"visuallyAdaptive", WlThresholding::visuallyAdaptive}, {"sure", WlThresholding::sure},
        {"hybrid", WlThresholding::hybrid}, {"mad", WlThresholding::mad}};
    for (const auto& [name, rule] : rules) {
        // apply overwrites its input, so each thresholding rule starts from a fresh copy of the
        // series.
        std::vector<float> data = series;
        NoiseFilter(NoiseFilter::wavelet).apply(data, 0, {}, true, reference["level"].get<int>(),
                                                WlWaveletType::haar, 0, rule);
        // Adds the rule's name to failures, which the shared loop body would otherwise not tell
        // apart.
        SCOPED_TRACE(name);
        expectNear(data, vec<double>(reference["filtered"][name]), 2e-6);
    }
}
