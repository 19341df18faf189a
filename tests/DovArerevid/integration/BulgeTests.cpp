/*
 * Checks Bulge from four sides: its fits against reference parameters, its model and peak against
 * values worked out by hand, its integral and ion fraction on synthetic spectra, and its keyed
 * coding. Two helpers build the input, one from the samples of a JSON fixture and one from flat
 * levels whose sums can be counted. A Bulge gets its window and model first, then a spectrum
 * through fit, computeIntegral or the constructor, and the tests read back what it stored. Where a
 * call should clear or overwrite state, the test puts other values there beforehand, so that a
 * call that did nothing would fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../correlation/CorrelationSupport.hpp"
#include "DovArerevid/integration/Bulge.hpp"
#include "IntegrationSupport.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using namespace DovArerevid::Testing;
using NumericalMethods::NoiseFilter;

namespace {

// The reference bulge: 201 samples every 10 ns from 1 µs (shift 0).
std::unique_ptr<IntegrationSpectrum> referenceSpectrum(const Support::CodingValue& ref) {
    auto spectrum = std::make_unique<IntegrationSpectrum>(0, 1e-6);
    std::vector<float> amplitudes;
    for (double a : numbers(ref, "amplitudes"))
        amplitudes.push_back(float(a));
    spectrum->setSamples(number(ref, "startTime"), number(ref, "dt"), amplitudes);
    spectrum->setRmsNoise(number(ref, "rmsNoise"));
    return spectrum;
}

// 0 to 4 µs every 10 ns: the bulge from 2.6 µs, `lines` before it except
// for the noise window (1.80 µs to 2.40 µs) of ±0.001 (σ ≈ 0.001).
std::unique_ptr<IntegrationSpectrum> windowSpectrum(float lines, float bulge) {
    auto spectrum = std::make_unique<IntegrationSpectrum>(0, 1e-6);
    std::vector<float> amplitudes(401);
    // Samples 170 to 245 (1.70 to 2.45 µs) hold the noise, wider than the noise window so that
    // neither level leaks into σ. Sample 260, at 2.60 µs, still has the lines value; the bulge
    // fills samples 261 to 400.
    for (std::size_t i = 0; i < amplitudes.size(); ++i)
        amplitudes[i] = i >= 170 && i <= 245 ? (i % 2 ? 0.001f : -0.001f) : i <= 260 ? lines : bulge;
    spectrum->setSamples(0, 10e-9, amplitudes);
    return spectrum;
}

} // namespace

TEST(Bulge, SlowDecayFitMatchesCurveFit) {
    const auto ref = fixture("bulge-reference.json");
    const auto spectrum = referenceSpectrum(ref);
    const auto expected = numbers(ref, "fitted");
    const auto sigma = numbers(ref, "sigma");
    // 201 points keep every sample; 402 thin nothing either and still give one error per point.
    for (long points : {201L, 402L}) {
        SCOPED_TRACE(points);
        Bulge bulge;
        bulge.setStartTime(number(ref, "startTime"));
        // The extra nanosecond keeps the last sample inside the window however its time rounds. It
        // is a tenth of the step, so no further sample comes in.
        bulge.setEndTime(number(ref, "endTime") + 1e-9);
        bulge.fit(spectrum.get(), points);
        ASSERT_TRUE(bulge.isFitted());
        const auto p = bulge.fitParameters();
        ASSERT_EQ(p.size(), 4u);
        // Only the first three parameters are compared with the reference, each to a hundredth of
        // its standard error. The fourth is the onset, which must equal the start time exactly.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], expected[i], 0.01 * sigma[i]) << "parameter " << i;
        EXPECT_EQ(p[3], bulge.startTime());
        // With p1 = p2 this formula gives p3 + p1 · ln 2, the peak used in SlowDecayModelByHand.
        EXPECT_DOUBLE_EQ(bulge.peakTime(), p[3] + p[1] * std::log((p[1] + p[2]) / p[1]));
        const auto values = bulge.evaluate({0.5e-6, 2e-6});
        ASSERT_TRUE(values);
        EXPECT_EQ((*values)[0], 0.0); // before the onset
        EXPECT_DOUBLE_EQ((*values)[1], Bulge::slowDecayModel({2e-6}, p)[0]);
    }
}

TEST(Bulge, LogNormalFitMatchesCurveFit) {
    // (1e-6 / t) · exp(−½ ((ln t − ln 2 µs) / 0.3)²) plus a ±0.001 pattern,
    // 401 samples every 10 ns from 1 µs. Reference: scipy.optimize.curve_fit
    // from the log of the window's centre and half its log-span.
    auto spectrum = std::make_unique<IntegrationSpectrum>(0, 1e-6);
    std::vector<float> amplitudes(401);
    for (int i = 0; i < 401; ++i) {
        const double t = 1e-6 + i * 10e-9;
        // The pattern cycles through −0.001, 0 and 0.001, so the disturbance is the same on every
        // run and the reference values stay valid.
        amplitudes[std::size_t(i)] = float(
            (1e-6 / t) * std::exp(-0.5 * std::pow((std::log(t) - std::log(2e-6)) / 0.3, 2)) + 0.001 * ((i % 3) - 1));
    }
    spectrum->setSamples(1e-6, 10e-9, amplitudes);
    spectrum->setRmsNoise(0.001);
    Bulge bulge;
    bulge.setStartTime(1e-6);
    bulge.setEndTime(5e-6 + 1e-9);
    bulge.setBulgeFit(BulgeFit::logNormal);
    bulge.fit(spectrum.get(), 401);
    ASSERT_TRUE(bulge.isFitted());
    const auto p = bulge.fitParameters();
    ASSERT_EQ(p.size(), 3u);
    // The values lie close to the ones that made the curve: 1e-6, ln 2e-6 ≈ −13.12236 and 0.3.
    // They are the reference fit's results, pattern included, so a change to the samples above
    // makes them stale.
    const double expected[] = {1.0000067562499775e-06, -13.12236252296205, 0.29999535115747383};
    const double sigma[] = {2.369247108774928e-10, 8.50111115324585e-05, 8.38559788839526e-05};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], expected[i], 0.01 * sigma[i]) << "parameter " << i;
    // The 1 / t factor pulls the maximum below 2 µs: 2 µs · exp(−0.3²) ≈ 1.828 µs.
    EXPECT_NEAR(bulge.peakTime(), 1.8278690307845702e-06, 1e-12);
    EXPECT_DOUBLE_EQ(bulge.peakTime(), std::exp(p[1] - p[2] * p[2]));
}

TEST(Bulge, FitNeedsTenSamplesAndAModel) {
    const auto ref = fixture("bulge-reference.json");
    const auto spectrum = referenceSpectrum(ref);
    struct Case {
        const char* name;
        double endTime;
        BulgeFit model;
        bool fitted;
    };
    const double start = number(ref, "startTime");
    // The first two windows end half a step between samples, so rounding can't change the count:
    // 85 ns takes in the samples at 0 to 80 ns, which is 9, and 95 ns takes in a tenth. The gauss
    // window has plenty of samples and fails for its model alone.
    const Case cases[] = {
        {"9 samples", start + 8.5e-8, BulgeFit::slowDecay, false},
        {"10 samples", start + 9.5e-8, BulgeFit::slowDecay, true},
        {"gauss", start + 2e-6, BulgeFit::gauss, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bulge bulge;
        bulge.setStartTime(start);
        bulge.setEndTime(c.endTime);
        bulge.setBulgeFit(c.model);
        // Parameters are set before the fit so that a refused fit must be seen to clear them.
        bulge.setFitParameters({1, 2, 3, 4});
        bulge.fit(spectrum.get(), 200);
        EXPECT_EQ(bulge.isFitted(), c.fitted);
        if (!c.fitted) {
            EXPECT_TRUE(bulge.fitParameters().empty());
            EXPECT_FALSE(bulge.evaluate({2e-6}));
        }
    }
}

TEST(Bulge, SlowDecayModelByHand) {
    // p1 = p2: the peak lies at p3 + p1 · ln 2, where the model is p0 / 4.
    const std::vector<double> p{2, 1e-7, 1e-7, 1e-6};
    const double peak = 1e-6 + 1e-7 * std::log(2.0);
    const auto values = Bulge::slowDecayModel({0.9e-6, 1e-6, peak}, p);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 0.0);
    // At the peak both exponentials are one half, which gives 2 · ½ · ½ = 0.5.
    EXPECT_NEAR(values[2], 0.5, 1e-12);
    // Three parameters are one short of what the model needs, and the result is empty, not an
    // exception.
    EXPECT_TRUE(Bulge::slowDecayModel({1e-6}, {1, 2, 3}).empty());
}

TEST(Bulge, IntegralAndIonFraction) {
    struct Case {
        const char* name;
        float lines, bulge;
        bool severalIntervals;
    };
    // Bulge window 2.6 µs … 4 µs: 140 samples; lines window 0 … 2.6 µs: 185
    // samples of the lines value and 76 of noise summing to about 0. Below
    // −σ a value counts as −σ.
    const Case cases[] = {
        {"one interval", 0.01f, 0.02f, false},
        {"one interval, no lines signal", 0.0f, 0.02f, false},
        {"one interval, negative lines", -0.01f, 0.02f, false},
        {"several intervals", 0.01f, 0.02f, true},
        {"several intervals, negative lines", -0.01f, 0.02f, true},
        {"several intervals, negative bulge", 0.01f, -0.0005f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spectrum = windowSpectrum(c.lines, c.bulge);
        // The flag only makes dtValues report two steps; the sample times stay 10 ns apart, so the
        // expected numbers are the same with and without it.
        spectrum->severalIntervals = c.severalIntervals;
        // The capture has to exist before the Bulge, because the constructor already computes the
        // integral and logs the error.
        TestLog::LogCapture capture("com.tarvik.DovArerevidInfo.Bulge");
        // The picosecond added to the start leaves the sample at 2.6 µs to the lines, and the one
        // added to the end keeps the sample at 4 µs in the bulge. Without them rounding would
        // decide, and the counts of 140 and 185 could be off by one.
        Bulge bulge(spectrum.get(), 2.6e-6 + 1e-12, 4e-6 + 1e-12, NoiseFilter::none, 0);
        const double integral = 140 * double(c.bulge) * 10e-9;
        EXPECT_NEAR(bulge.integral(), integral, 1e-5 * std::fabs(integral));
        if (c.lines > 0) {
            // For lines of 0.01 and a bulge of 0.02 the integrals are 1.85e-8 and 2.8e-8, so the
            // fraction is 2.8 / 4.65 ≈ 0.602. A negative bulge gives 0, though its integral stays
            // negative.
            const double lines = 185 * double(c.lines) * 10e-9;
            EXPECT_NEAR(bulge.ionFraction(), c.bulge > 0 ? integral / (integral + lines) : 0.0, 1e-4);
        } else {
            // A lines integral of 0 or less: the fraction is 0 and an error line says why.
            EXPECT_EQ(bulge.ionFraction(), 0.0);
            EXPECT_NE(capture.text().find("error|integral until startTime < 0: "), std::string::npos);
        }
        EXPECT_GE(bulge.ionFraction(), 0.0);
        EXPECT_LE(bulge.ionFraction(), 1.0);
    }
    {
        // One interval: the share of the single-precision sums, S1 / (S1 + S2),
        // to the last bit (float32 reference: 0.764331).
        auto spectrum = windowSpectrum(0.007f, 0.03f);
        Bulge bulge(spectrum.get(), 2.6e-6 + 1e-12, 4e-6 + 1e-12, NoiseFilter::none, 0);
        // The sums are 140 · 0.03 = 4.2 and 185 · 0.007 = 1.295, and 4.2 / 5.495 ≈ 0.764331. The
        // literal is a float widened to double, since the plain double 0.764331 is a different
        // number and would fail the exact comparison.
        EXPECT_EQ(bulge.ionFraction(), double(0.764331f));
    }
    // A window of one sample keeps the integral 0 and the fraction as it was.
    auto spectrum = windowSpectrum(0.01f, 0.02f);
    Bulge bulge;
    // Both values are set first: the 3 must be replaced by 0, while the 0.25 must survive.
    bulge.setIonFraction(0.25);
    bulge.setIntegral(3);
    bulge.setStartTime(2.6e-6 + 1e-12);
    bulge.setEndTime(2.605e-6);
    bulge.computeIntegral(spectrum.get(), NoiseFilter::none, 0);
    EXPECT_EQ(bulge.integral(), 0.0);
    EXPECT_EQ(bulge.ionFraction(), 0.25);
}

TEST(Bulge, KeyedCodingWritesAndRequiresEveryKey) {
    auto bulge = std::make_shared<Bulge>();
    bulge->setStartTime(1e-6);
    bulge->setEndTime(3e-6);
    // No fit runs here. The peak doesn't follow from the parameters, which would give exp(−13 −
    // 0.25) ≈ 1.76 µs, so the decoder has to return the stored value and not work it out again.
    bulge->setPeakTime(1.2e-6);
    bulge->setIntegral(4e-9);
    bulge->setIonFraction(0.3);
    bulge->setBulgeFit(BulgeFit::logNormal);
    bulge->setIsFitted(true);
    bulge->setFitParameters({1, -13, 0.5});
    const auto json = Support::JSONEncoder().encode(bulge);
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<Bulge>>(json);
    EXPECT_EQ(back->startTime(), 1e-6);
    EXPECT_EQ(back->endTime(), 3e-6);
    EXPECT_EQ(back->peakTime(), 1.2e-6);
    EXPECT_EQ(back->integral(), 4e-9);
    EXPECT_EQ(back->ionFraction(), 0.3);
    EXPECT_EQ(back->bulgeFit(), BulgeFit::logNormal);
    EXPECT_TRUE(back->isFitted());
    EXPECT_EQ(back->fitParameters(), (std::vector<double>{1, -13, 0.5}));
    for (const char* key :
         {"startTime", "endTime", "peakTime", "integral", "ionFraction", "bulgeFit", "isFitted", "fitParameters"}) {
        SCOPED_TRACE(key);
        const auto tree = Support::JSONDecoder().decode<Support::CodingValue>(json);
        // Each round copies the whole dictionary except one key, so the exception can only come
        // from that key.
        Support::CodingValue::Dictionary kept;
        for (const auto& [name, value] : tree.dictionary())
            if (name != key) kept.insertOrAssign(name, value);
        EXPECT_THROW((void)Support::JSONDecoder().decode<std::shared_ptr<Bulge>>(
                         Support::JSONEncoder().encode(Support::CodingValue(kept))),
                     std::exception);
    }
    auto tree = Support::JSONDecoder().decode<Support::CodingValue>(json);
    // The key stays and only its value changes, so this exception is about an unknown model number
    // and not about a missing key.
    tree.dictionary().find("bulgeFit")[0] = Support::CodingValue(7);
    EXPECT_THROW((void)Support::JSONDecoder().decode<std::shared_ptr<Bulge>>(Support::JSONEncoder().encode(tree)),
                 std::exception);
    // The legacy mapping is lenient where the keyed decoder is strict: the same 7 becomes gauss
    // here.
    EXPECT_EQ(legacyBulgeFit(7), BulgeFit::gauss);
    EXPECT_EQ(legacyBulgeFit(1), BulgeFit::slowDecay);
    EXPECT_EQ(legacyBulgeFit(2), BulgeFit::logNormal);

    const auto copy = back->copy();
    EXPECT_EQ(copy->fitParameters(), back->fitParameters());
    // Changing the copy must leave the source alone, so the two can't share their state.
    copy->setIntegral(1);
    EXPECT_EQ(back->integral(), 4e-9);
}
