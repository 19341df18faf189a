/*
 * Checks the orthogonal wavelet filters, the transforms built on them and the rules that shrink
 * their coefficients. makeONFilter() supplies the filter that the forward and inverse transforms
 * share, and both must be given the same coarsest level L. A transformed signal holds 2^L smooth
 * coefficients first, followed by the details from coarse to fine; thresholding works on the
 * details alone. Results are compared with hand calculations, published filter tables and another
 * wavelet library.
 */
#include "NumericalMethods/signal/WaveLab.hpp"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TestLog/LogCapture.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(WaveLab, FiltersHaveUnitNormAndFallBackToDefaults) {
    for (auto type : Support::allCases<WlWaveletType>()) {
        const auto pars = parameters(type);
        // Families without a parameter still get one pass, with 0 as a placeholder.
        for (int par : pars.empty() ? std::vector<int>{0} : pars) {
            const auto f = WaveLab::makeONFilter(par, type);
            ASSERT_FALSE(f.empty());
            double sum = 0;
            for (float v : f) sum += double(v) * v;
            EXPECT_NEAR(sum, 1.0, 1e-6) << Support::text(type) << par;
        }
    }
    // Haar has a single filter, so the parameter is ignored.
    expectNear(WaveLab::makeONFilter(7, WlWaveletType::haar), std::vector<float>{0.70710677f, 0.70710677f}, 1e-7);
    // 5 is not a valid Daubechies parameter and is replaced by 8 instead of being refused.
    EXPECT_EQ(WaveLab::makeONFilter(5, WlWaveletType::daubechies), WaveLab::makeONFilter(8, WlWaveletType::daubechies));
    EXPECT_EQ(WaveLab::makeONFilter(5, WlWaveletType::daubechies).size(), 8u);
    const auto battle = WaveLab::makeONFilter(1, WlWaveletType::battle);
    ASSERT_EQ(battle.size(), 23u);
    // The 23 taps are symmetric about index 11.
    for (int k = 0; k < 11; ++k) EXPECT_EQ(battle[k], battle[22 - k]);
    EXPECT_EQ(WaveLab::makeONFilter(9, WlWaveletType::coiflet).size(), 18u);
    EXPECT_EQ(WaveLab::makeONFilter(8, WlWaveletType::symlet).size(), 16u);
}

TEST(WaveLab, HaarTransforms) {
    const auto haar = WaveLab::makeONFilter(0, WlWaveletType::haar);
    // Each Haar level scales a constant by √2: 1 becomes √2 and then 2, and the details vanish.
    expectNear(WaveLab::forwardWaveletTransform({1, 1, 1, 1}, haar, 0), std::vector<float>{2, 0, 0, 0}, 1e-6);
    // The finest level gives smooth values (0.707, 0) and details (0.707, 0). The next level turns
    // the smooth pair into 0.5 and the detail -0.5, stored in front of the finest details.
    expectNear(WaveLab::forwardWaveletTransform({0, 1, 0, 0}, haar, 0),
               std::vector<float>{0.5f, -0.5f, 0.70710677f, 0}, 1e-6);
    expectNear(WaveLab::inverseWaveletTransform({2, 0, 0, 0}, haar, 0), std::vector<float>{1, 1, 1, 1}, 1e-6);
    const std::vector<float> x{3, -1, 4, 1};
    // 2^2 = 4 is already the whole length, so no level is left to transform and the input comes
    // back as it is.
    EXPECT_EQ(WaveLab::forwardWaveletTransform(x, haar, 2), x);
    EXPECT_EQ(WaveLab::inverseWaveletTransform(x, haar, 2), x);
    // The length has to be a power of two, and L may not exceed its logarithm, which is 2 for four
    // values.
    EXPECT_THROW(WaveLab::forwardWaveletTransform({1, 2, 3}, haar, 0), NumericsError);
    EXPECT_THROW(WaveLab::forwardWaveletTransform(x, haar, 3), NumericsError);
}

TEST(WaveLab, RoundTripsForEveryFamily) {
    std::vector<float> x(64);
    for (int i = 0; i < 64; ++i) x[i] = std::sin(0.3f * i) + 0.1f * float((i * 37) % 11);
    for (auto type : Support::allCases<WlWaveletType>()) {
        const auto qmf = WaveLab::makeONFilter(type == WlWaveletType::battle ? 3 : 8, type);
        // For 64 values L = 0 runs six levels, L = 2 four, and L = 5 just one.
        for (int L : {0, 2, 5}) {
            const auto back = WaveLab::inverseWaveletTransform(WaveLab::forwardWaveletTransform(x, qmf, L), qmf, L);
            // Apart from Haar, no finite symmetric filter is exactly orthogonal, so the battle
            // family reconstructs only approximately and gets a wider tolerance.
            expectNear(back, x, type == WlWaveletType::battle ? 1e-2 : 1e-4);
        }
    }
}

TEST(WaveLab, ShrinkageRules) {
    // Soft thresholding moves values towards zero by the threshold: -3 becomes -2, 2 becomes 1,
    // and whatever does not exceed 1 in magnitude becomes 0.
    EXPECT_EQ(WaveLab::softThreshold({-3, -1, 0.5f, 2}, 1), (std::vector<float>{-2, 0, 0, 1}));
    // Hard thresholding leaves the survivors unchanged. The comparison is strict, so values
    // exactly at the threshold are removed too.
    EXPECT_EQ(WaveLab::hardThreshold({-3, -1, 1, 2}, 1), (std::vector<float>{-3, 0, 0, 2}));
    EXPECT_EQ(WaveLab::valSUREThreshold({1, 1, 1, 1}), 1.0f);
    std::vector<float> section(32, 0.5f);
    // A section of 32 values passes through unshrunk.
    EXPECT_EQ(WaveLab::minMaxThreshold(section), section);
    std::vector<float> wider(64, 1.2f);
    EXPECT_EQ(WaveLab::minMaxThreshold(wider), std::vector<float>(64, 0.0f));
    try {
        // 65536 is 2^16, and j = 16 lies past the end of the threshold table; it must be refused
        // instead of read.
        WaveLab::minMaxThreshold(std::vector<float>(65536, 1.0f));
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.message(), "j(16) >= lengths of lamlist");
    }
    const std::vector<float> wc{5, 4, 0.1f, -3, 0.2f, -0.1f, 0.05f, 7};
    for (auto rule : Support::allCases<WlThresholding>()) {
        // L = 1 makes the first two values smooth coefficients, which each rule has to leave
        // alone.
        const auto shrunk = WaveLab::thresholdWaveletCoefficients(wc, 1, rule);
        EXPECT_EQ(shrunk[0], 5) << Support::text(rule);
        EXPECT_EQ(shrunk[1], 4) << Support::text(rule);
        if (rule != WlThresholding::minMax) {
            // L = 3 makes all eight values smooth, so there are no details to shrink. minMax is
            // not held to this here.
            EXPECT_EQ(WaveLab::thresholdWaveletCoefficients(wc, 3, rule), wc);
        }
    }
    // visually adaptive: √(2 ln 6) ≈ 1.893 soft threshold on the six details.
    const auto visual = WaveLab::thresholdWaveletCoefficients(wc, 1, WlThresholding::visuallyAdaptive);
    EXPECT_NEAR(visual[3], -3 + std::sqrt(2 * std::log(6.0f)), 1e-6);
    EXPECT_EQ(visual[4], 0.0f);
    // mad: a level whose median magnitude is 0 stays as it is.
    const std::vector<float> sparse{1, 0, 0, 0, 0, 0, 0, 9};
    // L = 2 leaves one detail level, {0, 0, 0, 9}. Its median magnitude is 0, and even the lone 9
    // must survive.
    EXPECT_EQ(WaveLab::thresholdWaveletCoefficients(sparse, 2, WlThresholding::mad), sparse);
}

namespace {

// The family and parameter of a key of the published filter table ("Coiflet3", "Battle1", "Haar").
std::pair<WlWaveletType, int> filterOfKey(const std::string& key) {
    const std::pair<const char*, WlWaveletType> families[] = {
        {"Haar", WlWaveletType::haar},       {"Beylkin", WlWaveletType::beylkin},
        {"Coiflet", WlWaveletType::coiflet}, {"Daubechies", WlWaveletType::daubechies},
        {"Symmlet", WlWaveletType::symlet},  {"Vaidyanathan", WlWaveletType::vaidyanathan},
        {"Battle", WlWaveletType::battle},
    };
    // The first matching prefix decides and the rest of the key is the parameter: "Coiflet3" gives
    // 3, while "Haar" has no rest and gives 0.
    for (const auto& [prefix, type] : families)
        if (key.rfind(prefix, 0) == 0) {
            const std::string rest = key.substr(std::string(prefix).size());
            return {type, rest.empty() ? 0 : std::stoi(rest)};
        }
    // FAIL() returns without a value and cannot be used in a function that returns one, so the
    // failure is recorded and a valid pair still goes back.
    ADD_FAILURE() << key;
    return {WlWaveletType::haar, 0};
}

const nlohmann::json& toolbox() {
    // Built once and shared by the tests that call this, as a function-local static.
    static const nlohmann::json data = [] {
        std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/toolbox-reference.json");
        return nlohmann::json::parse(file);
    }();
    return data;
}

} // namespace

// Every filter against the published WaveLab tables, normalised in double precision.
TEST(WaveLab, FiltersMatchThePublishedTables) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/onfilters.json");
    const auto tables = nlohmann::json::parse(file);
    // The exact count catches a shortened table file, which the loop would otherwise accept
    // without complaint.
    ASSERT_EQ(tables.size(), 27u);
    for (const auto& [key, taps] : tables.items()) {
        const auto [type, par] = filterOfKey(key);
        SCOPED_TRACE(key);
        expectNear(WaveLab::makeONFilter(par, type), vec<double>(taps), 3e-7);
    }
}

TEST(WaveLab, InvalidParametersAreLoggedUnderWavelab) {
    TestLog::LogCapture log("NumericalMethods.Wavelab", spdlog::level::info);
    EXPECT_EQ(WaveLab::makeONFilter(5, WlWaveletType::daubechies).size(), 8u);
    EXPECT_EQ(WaveLab::makeONFilter(11, WlWaveletType::symlet).size(), 16u);
    // An ignored parameter is not an invalid one, so this call must add nothing to the log text
    // below.
    WaveLab::makeONFilter(3, WlWaveletType::haar);
    EXPECT_EQ(log.text(),
              "error|Invalid parameter value 5 for Daubechies wavelet. Will use default value 8 instead.\n"
              "error|Invalid parameter value 11 for Symmlet wavelet. Will use default value 8 instead.\n");
}

// One level of analysis against PyWavelets' periodised transform with the same filters.
TEST(WaveLab, OneLevelMatchesPyWavelets) {
    const auto& oneLevel = toolbox()["oneLevel"];
    const auto series = vec<float>(oneLevel["series"]);
    for (const auto& [key, expected] : oneLevel["filters"].items()) {
        const auto [type, par] = filterOfKey(key);
        SCOPED_TRACE(key);
        const auto qmf = WaveLab::makeONFilter(par, type);
        expectNear(WaveLab::downDyadLo(series, qmf), vec<double>(expected["lo"]), 2e-5);
        expectNear(WaveLab::downDyadHi(series, qmf), vec<double>(expected["hi"]), 2e-5);
        // The finest details of the full transform are the same high pass.
        const auto wc = WaveLab::forwardWaveletTransform(series, qmf, 3);
        // The series has 64 values, so the finest details fill the upper half from index 32.
        // Deeper levels rework only the smooth half, which is why L = 3 leaves them equal to a
        // single high pass.
        expectNear(std::vector<float>(wc.begin() + 32, wc.end()), vec<double>(expected["hi"]), 2e-5);
    }
}

TEST(WaveLab, SureThresholdMinimisesSteinsRisk) {
    for (const auto& c : toolbox()["sureThreshold"])
        EXPECT_NEAR(WaveLab::valSUREThreshold(vec<float>(c["values"])), c["threshold"].get<double>(), 1e-6);
    // The bounds of level j are 2^j and 2^(j + 1), with the upper one exclusive.
    EXPECT_EQ(WaveLab::dyad(3), (std::pair<std::size_t, std::size_t>{8, 16}));
    EXPECT_EQ(WaveLab::cumulativeSum({1, 2, 3.5f}), (std::vector<float>{1, 3, 6.5f}));
}

// The two user choices of the wavelet filter: raw values, texts, parameters and stored form.
TEST(WaveLab, FamilyAndRuleEnumerations) {
    EXPECT_EQ(Support::allCases<WlWaveletType>().size(), 7u);
    EXPECT_EQ(Support::text(WlWaveletType::vaidyanathan), "Vaidyanathan");
    EXPECT_EQ(Support::rawValue(WlWaveletType::battle), 6);
    // The seven families have the raw values 0 to 6, so 7 is the first one without a family.
    EXPECT_FALSE(Support::fromRaw<WlWaveletType>(7));
    EXPECT_EQ(parameters(WlWaveletType::symlet), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(parameters(WlWaveletType::beylkin).empty());
    EXPECT_TRUE(hasParameter(WlWaveletType::battle));
    EXPECT_FALSE(hasParameter(WlWaveletType::haar));
    EXPECT_EQ(Support::text(WlThresholding::visuallyAdaptive), "Visually Adaptive");
    EXPECT_EQ(Support::rawValue(WlThresholding::mad), 4);
    EXPECT_FALSE(Support::fromRaw<WlThresholding>(5));
    // Choices are stored as their raw numbers, so renumbering the enumerators would change the
    // meaning of saved data.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<WlThresholding>{WlThresholding::sure}), "[1]");
    EXPECT_EQ(Support::JSONDecoder().decode<WlWaveletType>("3"), WlWaveletType::daubechies);
    // A number without an enumerator must fail to decode instead of becoming an invalid choice.
    EXPECT_THROW(Support::JSONDecoder().decode<WlWaveletType>("7"), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<WlThresholding>("-1"), Support::DecodingError);
}
