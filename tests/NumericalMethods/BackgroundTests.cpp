/*
 * Checks the baseline model that is subtracted from sampled data: flat level, user curve, stored
 * or fitted spline, and none. The tests build a Background, apply or edit it, and compare exact
 * samples where the arithmetic is exact and tolerances where a fit is involved. Failure cases run
 * through a small helper that turns the thrown error into its case, and an adapter lets the JSON
 * coders handle a shared pointer. The spline test also reads the debug log of the fit and repeats
 * the choice of penalty from the printed criteria. The last tests send models through JSON and
 * keyed archives, including older archive layouts.
 */
#include <algorithm>
#include <bit>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;
using Model = Background::BackgroundModel;
using Error = Background::BackgroundError;

// The JSON coders look up Coding for the exact type they are given, so this specialization has to
// be declared before a test encodes or decodes a shared pointer. It forwards to Background's own
// coding.
template <>
struct Support::Coding<std::shared_ptr<Background>> {
    // The pointer is dereferenced without a check, so it must not be null.
    static void encode(Encoder& encoder, const std::shared_ptr<Background>& b) { b->encode(encoder); }
    static std::shared_ptr<Background> decode(const Decoder& decoder) { return Background::decode(decoder); }
};

namespace {
// Runs the body and returns the case of the Background error it throws. Without a throw the
// failure is recorded first, so the case returned afterwards, which is only a filler, cannot make
// a test pass even where indexOutOfBounds is expected. Exceptions of other types are not caught
// here.
Error::Case errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no error";
    return Error::Case::indexOutOfBounds;
}
} // namespace

TEST(Background, ModelsAndTexts) {
    EXPECT_EQ(Support::text(Model::userAssigned), "User Model");
    EXPECT_EQ(Support::text(Model::constrainedSplines), "Splines");
    EXPECT_EQ(Support::rawValue(Model::none), 0);
    Background b;
    EXPECT_EQ(b.model(), Model::flat);
    EXPECT_EQ(b.flatModel(), 0);
    EXPECT_EQ(b.tolvarTau(), 0.001f);
    // The literal is the float nearest to 0.9995 written out as a double. Comparing with plain
    // 0.9995 would fail, because the float is widened before the comparison.
    EXPECT_EQ(b.tolvarLambda(), 0.9994999766349792f);
}

TEST(Background, Subtraction) {
    const std::vector<double> times{0, 1};
    Background flat;
    flat.setFlatModel(2);
    // The level 2 is taken from each sample: 3 - 2 = 1 and 4 - 2 = 2.
    EXPECT_EQ(flat.subtracted({3, 4}, times), (std::vector<float>{1, 2}));
    EXPECT_EQ(flat.value(5), 2);
    Background none;
    none.setModel(Model::none);
    EXPECT_EQ(none.subtracted({3, 4}, times), (std::vector<float>{3, 4}));
    // The constructor with two optional arrays and two floats makes a spline model. With no
    // amplitudes stored there is nothing to subtract, so the data come back unchanged instead of
    // raising an error.
    Background splinesWithout(std::nullopt, std::nullopt, 0.001f, 0.9995f);
    EXPECT_EQ(splinesWithout.subtracted({3, 4}, times), (std::vector<float>{3, 4}));

    // A user curve: quadratic through three samples, linear through two.
    Background user(std::vector<float>{0, 1, 2}, std::vector<float>{0, 1, 4});
    std::vector<float> data{5, 5, 5, 5};
    // The samples (0, 0), (1, 1) and (2, 4) lie on t * t. At 0.5 the curve gives 0.25, and at 3,
    // beyond the last sample, it continues to 9, which leaves 5 - 9 = -4.
    user.subtract(data, {0.5, 1, 1.5, 3});
    EXPECT_FLOAT_EQ(data[0], 5 - 0.25f);
    EXPECT_FLOAT_EQ(data[1], 4);
    EXPECT_FLOAT_EQ(data[3], 5 - 9);
    EXPECT_FLOAT_EQ(user.value(1.5), 2.25f);
    Background two(std::vector<float>{0, 2}, std::vector<float>{1, 3});
    // The line through (0, 1) and (2, 3) is t + 1, so 3 gives 4 although the samples end at 2.
    EXPECT_FLOAT_EQ(two.value(3), 4);

    // Amplitudes without times are not a usable curve. Both ways of subtracting report that, while
    // value() answers 0 without an error.
    Background missing(std::nullopt, std::vector<float>{1});
    EXPECT_EQ(errorOf([&] { missing.subtracted({1}, {0}); }), Error::Case::undefinedUserModel);
    EXPECT_EQ(errorOf([&] { std::vector<float> d{1}; missing.subtract(d, {0}); }), Error::Case::undefinedUserModel);
    // Data and times must pair up: three samples against two times are refused.
    EXPECT_EQ(errorOf([&] { user.subtracted({1, 2, 3}, {0, 1}); }), Error::Case::indexOutOfBounds);
    EXPECT_EQ(missing.value(0), 0);
}

// A stored spline model is subtracted only where it covers the data.
TEST(Background, SplineModelNeverReadsPastItsEnd) {
    // One stored value cannot cover three samples, so the whole subtraction is skipped and not
    // even the first sample changes.
    Background legacy(std::nullopt, std::vector<float>{0}, 0.001f, 0.9995f);
    EXPECT_EQ(legacy.subtracted({3, 4, 5}, {0, 1, 2}), (std::vector<float>{3, 4, 5}));
    // Four values cover three samples and the surplus one is ignored: 3 - 1, 4 - 2 and 5 - 3 each
    // give 2.
    Background covering(std::nullopt, std::vector<float>{1, 2, 3, 4}, 0.001f, 0.9995f);
    EXPECT_EQ(covering.subtracted({3, 4, 5}, {0, 1, 2}), (std::vector<float>{2, 2, 2}));
}

TEST(Background, EditingTheUserCurve) {
    // Empty arrays are a defined curve without points, which can be edited. That differs from
    // absent arrays, which the end of this test shows to be an error for the same calls.
    Background b(std::vector<float>{}, std::vector<float>{});
    EXPECT_EQ(b.nearestUserModelIndex(1), std::nullopt);
    // A point is given as time, then amplitude. The result is the index at which it was inserted,
    // and the times stay in ascending order with the amplitudes moved along.
    EXPECT_EQ(b.addUserModelPoint({2, 20}), 0);
    EXPECT_EQ(*b.userModelTime(), (std::vector<float>{2}));
    EXPECT_EQ(*b.userModelAmplitude(), (std::vector<float>{20}));
    EXPECT_EQ(b.addUserModelPoint({1, 10}), 0); // before the first sample
    EXPECT_EQ(b.addUserModelPoint({4, 40}), 2); // after the last
    // Time 3 belongs between 2 and 4 in {1, 2, 4}, so it takes index 2 and moves 4 to index 3.
    EXPECT_EQ(b.addUserModelPoint({3, 30}), 2);
    EXPECT_EQ(*b.userModelTime(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(*b.userModelAmplitude(), (std::vector<float>{10, 20, 30, 40}));
    EXPECT_EQ(b.userModelCount(), 4);

    EXPECT_EQ(b.nearestUserModelIndex(2.5), 1); // halfway: the earlier sample
    EXPECT_EQ(b.nearestUserModelIndex(2.6), 2);
    EXPECT_EQ(b.nearestUserModelIndex(-5), 0);
    EXPECT_EQ(b.nearestUserModelIndex(50), 3);
    // A time before the first sample gives -1 here, whereas nearestUserModelIndex answers 0 for
    // such a time.
    EXPECT_EQ(b.userModelIndex(0.5), -1);

    // The time need not match exactly: 2.9 is closest to 3, so that point goes, from both arrays.
    b.removeUserModelPoint(2.9);
    EXPECT_EQ(*b.userModelTime(), (std::vector<float>{1, 2, 4}));
    b.replaceUserModelPoint(0, {0.5, 5});
    EXPECT_EQ(*b.userModelAmplitude(), (std::vector<float>{5, 20, 40}));
    // Three points are left, so 2 is the last valid index and 3 is refused.
    EXPECT_EQ(errorOf([&] { b.replaceUserModelPoint(3, {1, 1}); }), Error::Case::indexOutOfBounds);
    // A lone time without an amplitude is not a point.
    EXPECT_EQ(errorOf([&] { b.addUserModelPoint({1}); }), Error::Case::indexOutOfBounds);

    Background undefined;
    // Counting is the one query here that accepts an undefined curve; it answers 0, while the
    // editing calls and the nearest lookup throw.
    EXPECT_EQ(undefined.userModelCount(), 0);
    EXPECT_EQ(errorOf([&] { undefined.nearestUserModelIndex(1); }), Error::Case::undefinedUserModel);
    EXPECT_EQ(errorOf([&] { undefined.addUserModelPoint({1, 1}); }), Error::Case::undefinedUserModel);
    EXPECT_EQ(errorOf([&] { undefined.replaceUserModelPoint(0, {1, 1}); }), Error::Case::undefinedUserModel);
}

// The fitted spline follows the low quantile of the data under its peaks and
// covers every sample; its criteria are printed for each penalty.
TEST(Background, ConstrainedSplinesFitTheBaseline) {
    const size_t n = 256;
    std::vector<float> data(n);
    // t runs from 0 to 1 inclusive. The peak at t = 0.4 with height 20 falls on sample 0.4 * 255 =
    // 102, and the small sine acts as repeatable noise, so the test needs no random numbers.
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double baseline = 5 + 3 * t - 2 * t * t;
        const double peak = 20 * std::exp(-0.5 * std::pow((t - 0.4) / 0.01, 2));
        data[i] = static_cast<float>(baseline + peak + 0.05 * std::sin(37.0 * static_cast<double>(i)));
    }
    Background b;
    b.setTolvarModelKnots(std::vector<float>{0.25f, 0.75f});
    // The capture has to exist before the fit and at debug level, because the criteria counted
    // below are printed as debug lines.
    TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
    b.fitConstrainedSplines(data, WlWaveletType::symlet, 8, WlThresholding::mad, 5, 1, 0.05f, 0.5f);
    const std::string printed = log.text();
    EXPECT_EQ(b.model(), Model::constrainedSplines);
    EXPECT_EQ(b.tolvarTau(), 0.05f);
    ASSERT_TRUE(b.tolvarModelAmplitude());
    ASSERT_EQ(b.tolvarModelAmplitude()->size(), n);
    // The caller's knots stay; the fit's own design does not replace them.
    EXPECT_EQ(*b.tolvarModelKnots(), (std::vector<float>{0.25f, 0.75f}));
    // Each search resumes one character after the previous match; without that step the same match
    // would be found forever.
    size_t lines = 0, from = 0;
    while ((from = printed.find("lambda: ", from)) != std::string::npos) {
        ++lines;
        ++from;
    }
    EXPECT_EQ(lines, 11u);
    EXPECT_NE(printed.find("debug|lambda: 1e-10 gacv: "), std::string::npos);
    EXPECT_NE(printed.find("lambda: 1.0 gacv: "), std::string::npos);
    const auto background = *b.tolvarModelAmplitude();
    // These samples lie well away from the peak at 102, so the fit can be held closely to the true
    // baseline there.
    for (size_t i : {10u, 60u, 160u, 240u}) {
        const double t = static_cast<double>(i) / (n - 1);
        EXPECT_NEAR(background[i], 5 + 3 * t - 2 * t * t, 0.3) << i;
    }
    // Under the peak the background stays near the baseline.
    EXPECT_LT(background[102], 8);
    // The spline is matched to the data by position, so times that are all zero do no harm here.
    // Taking less than 8 from about 25.9 leaves more than 15.
    const auto cleaned = b.subtracted(data, std::vector<double>(n, 0));
    EXPECT_GT(cleaned[102], 15);

    // The penalty kept beside the curve is the one whose Schwarz criterion was
    // the smallest of the printed ones, whatever lambda the caller passed.
    double smallestSic = std::numeric_limits<double>::infinity();
    std::optional<double> chosen;
    std::istringstream logged(printed);
    for (std::string line; std::getline(logged, line);) {
        // Other captured lines are skipped. The prefix is 14 characters long, which is the offset
        // used below to reach the penalty.
        if (line.rfind("debug|lambda: ", 0) != 0) continue;
        const auto number = [](std::string_view text) {
            // from_chars stops at the first character that is not part of the number, so the rest
            // of the line may follow. If nothing can be parsed the value stays NaN, which never
            // compares smaller and so is never chosen.
            double value = std::numeric_limits<double>::quiet_NaN();
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        };
        const double penalty = number(std::string_view(line).substr(14));
        const std::string sic = line.substr(line.find(" sic: ") + 6);
        // A penalty whose criterion is printed as none cannot win.
        if (sic == "none") continue;
        // The comparison is strict, so of two equal criteria the one printed first is kept.
        if (const double value = number(sic); value < smallestSic) {
            smallestSic = value;
            chosen = penalty;
        }
    }
    ASSERT_TRUE(chosen);
    // The model stores the penalty as a float, so the parsed double is narrowed before comparing.
    EXPECT_EQ(b.tolvarLambda(), static_cast<float>(*chosen));
    Background other;
    // Only the last argument differs from the first fit, 0.001 instead of 0.5, and both curve and
    // penalty must come out identical.
    other.fitConstrainedSplines(data, WlWaveletType::symlet, 8, WlThresholding::mad, 5, 1, 0.05f, 0.001f);
    EXPECT_EQ(*other.tolvarModelAmplitude(), background);
    EXPECT_EQ(other.tolvarLambda(), b.tolvarLambda());
}

TEST(Background, JSONForm) {
    const auto b = std::make_shared<Background>();
    const std::string json = Support::JSONEncoder().encode(b);
    // Absent arrays are written as null instead of being left out, and the floats appear in their
    // short form, 0.001 and not the digits of the widened double.
    EXPECT_EQ(json, "{\"model\":1,\"flatModel\":0,\"userModelTime\":null,\"userModelAmplitude\":null,"
                    "\"tolvarModelAmplitude\":null,\"tolvarModelKnots\":null,\"tolvarTau\":0.001,"
                    "\"tolvarLambda\":0.9995}");
    auto user = std::make_shared<Background>(std::vector<float>{0.5f, 1}, std::vector<float>{2, 3});
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<Background>>(Support::JSONEncoder().encode(user));
    EXPECT_EQ(back->model(), Model::userAssigned);
    EXPECT_EQ(*back->userModelTime(), (std::vector<float>{0.5f, 1}));
    EXPECT_FALSE(back->tolvarModelKnots());
    // Both texts must be refused: the first has 7 as its model, which is not a known value, and
    // the second has no flatModel.
    EXPECT_ANY_THROW(Support::JSONDecoder().decode<std::shared_ptr<Background>>(
        R"({"model":7,"flatModel":0,"tolvarTau":0.001,"tolvarLambda":0.9995})"));
    EXPECT_ANY_THROW(Support::JSONDecoder().decode<std::shared_ptr<Background>>(
        R"({"model":1,"tolvarTau":0.001,"tolvarLambda":0.9995})"));
}

TEST(Background, KeyedArchive) {
    Background splines(std::vector<float>{0.25f, 0.75f}, std::vector<float>{1, 2, 3}, 0.01f, 0.5f);
    // Setting the flat level does not switch the model; it stays with the splines and the level is
    // archived beside them.
    splines.setFlatModel(1.5f);
    const auto back = Background::fromKeyedArchive(splines.keyedArchive());
    EXPECT_EQ(back->model(), Model::constrainedSplines);
    EXPECT_EQ(back->flatModel(), 1.5f);
    EXPECT_EQ(*back->tolvarModelKnots(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(*back->tolvarModelAmplitude(), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(back->userModelTime());
    EXPECT_EQ(back->tolvarTau(), 0.01f);
    EXPECT_EQ(back->tolvarLambda(), 0.5f);
    // The three levels are stored as 32-bit reals (marker 0x22, big-endian bits).
    const auto bytes = splines.keyedArchive();
    // Looks for the marker followed by the four bytes of the float, highest byte first. For 1.5
    // the bits are 0x3FC00000, so the pattern is 22 3F C0 00 00.
    const auto holdsSingle = [&bytes](float value) {
        const auto bits = std::bit_cast<uint32_t>(value);
        const std::vector<uint8_t> pattern{0x22, uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8),
                                           uint8_t(bits)};
        return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
    };
    EXPECT_TRUE(holdsSingle(1.5f));
    EXPECT_TRUE(holdsSingle(0.01f));
    EXPECT_TRUE(holdsSingle(0.5f));
    // Older archives with 64-bit reals read the same.
    Support::KeyedArchiver older;
    auto object = older.makeObject("NumericalMethods.Background");
    object.encode("model1", int64_t(1));
    object.encode("flatModel", 2.5);
    object.encode("tolvarTau", 0.001);
    // Widening the float is exact, so narrowing it on reading restores the same bits.
    object.encode("tolvarLambda", double(0.9995f));
    older.setRootObject(object);
    const auto wide = Background::fromKeyedArchive(older.encodedData());
    EXPECT_EQ(wide->flatModel(), 2.5f);
    EXPECT_EQ(wide->tolvarTau(), 0.001f);
    EXPECT_EQ(wide->tolvarLambda(), 0.9995f);

    // Builds an archive whose model1 value, 7, is unknown, so reading has to fall back to the
    // single byte stored under model. Byte 2 selects the user curve; without that byte the model
    // becomes flat.
    const auto legacy = [](std::optional<uint8_t> modelByte) {
        Support::KeyedArchiver archiver;
        auto object = archiver.makeObject("NumericalMethods.Background");
        object.encode("model1", int64_t(7));
        if (modelByte) object.encodeObject("model", Support::CodingValue(Support::Data(std::vector<uint8_t>{*modelByte})));
        archiver.setRootObject(object);
        return Background::fromKeyedArchive(archiver.encodedData());
    };
    EXPECT_EQ(legacy(2)->model(), Model::userAssigned);
    EXPECT_EQ(legacy(std::nullopt)->model(), Model::flat);
    EXPECT_EQ(legacy(std::nullopt)->tolvarTau(), 0); // absent floats read as 0
}
