/*
 * Checks WaveformModel on its own, from naming and storage through curve evaluation to least
 * squares fits. Parameters travel as plain lists whose meaning depends on position, and the model
 * decides which positions are amplitudes, durations or points in time. Maxima, rise times and one
 * complete fit are compared with numbers from a JSON reference, which reference and numbers supply
 * to the tests. User models live in a process-wide registry and the logger is shared too, so tests
 * that change either of them restore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "NumericalMethods/fitting/MPFitError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Waveforms/models/WaveformModel.hpp"

using namespace Waveforms;
using C = WaveformModel::Case;

namespace {

Support::CodingValue reference() {
    // The function-local static reads and parses the file once, on the first call; later calls
    // return a copy of the parsed value.
    static const Support::CodingValue value = [] {
        std::ifstream in(std::string(CORVALE_TEST_DATA) + "/waveforms/pulse_reference.json");
        std::stringstream text;
        text << in.rdbuf();
        return Support::JSONDecoder::parse(text.str());
    }();
    return value;
}

std::vector<double> numbers(const Support::CodingValue& array) {
    std::vector<double> values;
    for (const auto& v : array.array()) values.push_back(v.numberAsDouble());
    return values;
}

} // namespace

TEST(WaveformModel, NamesIndicesAndCompatForms) {
    struct Case {
        C model;
        const char* name;
        // These are three separate numberings and must not be mixed: diffuse has index 10, sort
        // position 2 and compat value 11. The compat value is the one used in the database.
        int64_t index, sortIndex, compat;
    };
    const Case cases[] = {
        {C::none, "None", 0, 0, 0},
        {C::noShielding, "Impact Plasma", 1, 1, 1},
        {C::noShieldingImageCharge, "Impact Plasma + Image Charge", 2, 6, 2},
        {C::shielding, "Shielded Impact Plasma", 3, 7, 3},
        {C::shieldingImageCharge, "Shielded Impact Plasma + Image Charge", 4, 8, 4},
        {C::noShieldingImageChargeFlatTarget, "Impact Plasma + Image Charge (Flat)", 5, 9, 7},
        {C::diffuse, "Diffuse", 10, 2, 11},
        {C::onePulseDiffuse, "Pulse + Diffuse", 7, 3, 8},
        {C::twoPulsesDiffuse, "Two Pulses + Diffuse", 8, 4, 9},
        {C::threePulsesDiffuse, "Three Pulses + Diffuse", 9, 5, 10},
        {C::triangularGridFeature, "Triangular Grid Feature", 6, 10, 6},
    };
    for (const auto& c : cases) {
        const WaveformModel m(c.model);
        EXPECT_EQ(m.name(), c.name);
        EXPECT_EQ(m.index(), c.index);
        EXPECT_EQ(m.sortIndex(), c.sortIndex);
        EXPECT_EQ(Support::rawValue(*m.compat()), c.compat);
        EXPECT_EQ(WaveformModel::fromIndex(c.index), m);
        EXPECT_EQ(WaveformModel::fromSortIndex(c.sortIndex), m);
        EXPECT_EQ(WaveformModel::fromName(c.name), m);
        EXPECT_EQ(Support::DatabaseValue<WaveformModel>::fromDatabase(c.compat), m);
        EXPECT_EQ(Support::JSONDecoder().decode<WaveformModel>(Support::JSONEncoder().encode(m)), m);
    }
    // Built-in models take indices 0 to 10. Index 11 belongs to the first registered user model,
    // so this check holds only while none is registered.
    EXPECT_EQ(WaveformModel::fromIndex(11), std::nullopt);
    EXPECT_EQ(WaveformModel::fromSortIndex(42), WaveformModel());
    // The compat value carries no identifier, so a user model cannot be restored from it and
    // becomes none.
    EXPECT_EQ(WaveformModel::fromCompat(WaveformModelCompat::userModel), WaveformModel());
    EXPECT_EQ(Support::DatabaseValue<WaveformModel>::fromDatabase(12), WaveformModel());
    EXPECT_EQ(WaveformModel::builtInModels().size(), 11u);
    // The choice is random, so several draws are needed to make a forbidden result likely to show.
    for (int i = 0; i < 20; ++i) {
        const auto m = WaveformModel::random();
        EXPECT_FALSE(m.isNone() || m.isUserModel());
    }
}

TEST(WaveformModel, UserModelsAndKeyedForm) {
    const Support::UUID id;
    const auto user = WaveformModel::userModel(id);
    EXPECT_EQ(user, WaveformModel::userModel(id));
    EXPECT_FALSE(user == WaveformModel::userModel(Support::UUID()));
    EXPECT_EQ(user.hash(), WaveformModel::userModel(id).hash());
    // Until it is registered, a user model has no position of its own and reports 0, the same
    // index as none.
    EXPECT_EQ(user.index(), 0);
    EXPECT_EQ(Support::DatabaseValue<WaveformModel>::toDatabase(user), 0);
    WaveformModel::setUserModels({user});
    // Registered user models follow the eleven built-in ones, whose indices end at 10.
    EXPECT_EQ(user.index(), 11);
    EXPECT_EQ(WaveformModel::fromIndex(11), user);
    EXPECT_EQ(WaveformModel::fromName("User"), user);
    EXPECT_EQ(WaveformModel::selectableNames().back(), "User");
    // The registry is emptied again because other tests count on index 11 being free. The JSON
    // form below works without registration, as it contains the identifier itself.
    WaveformModel::setUserModels({});

    const std::string json = Support::JSONEncoder().encode(user);
    EXPECT_EQ(json, "{\"userModel\":{\"_0\":\"" + id.uuidString() + "\"}}");
    EXPECT_EQ(Support::JSONDecoder().decode<WaveformModel>(json), user);
    EXPECT_EQ(Support::JSONEncoder().encode(WaveformModel(C::shielding)), R"({"shielding":{}})");
    // Unknown keys are ignored; what counts is that exactly one known model name is present. The
    // two inputs below have none and two.
    EXPECT_EQ(Support::JSONDecoder().decode<WaveformModel>(std::string_view(R"({"shielding":{},"extra":1})")),
              WaveformModel(C::shielding));
    for (const char* bad : {R"({})", R"({"shielding":{},"diffuse":{}})"}) {
        try {
            Support::JSONDecoder().decode<WaveformModel>(std::string_view(bad));
            FAIL() << bad;
        } catch (const Support::DecodingError& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid number of keys found, expected one."), std::string::npos);
        }
    }
}

TEST(WaveformModel, CurvesFollowTheirPiecewiseRules) {
    const std::vector<double> p5{1.0, 1e-6, 5e-5, 0.1, 2e-6};
    // The impact time itself still belongs to the part before the pulse, so the result is exactly
    // the baseline.
    EXPECT_EQ(WaveformModel(C::noShielding).evaluate({2e-6}, p5)[0], 0.1);
    EXPECT_GT(WaveformModel(C::noShielding).evaluate({2.1e-6}, p5)[0], 0.1);
    // All time constants are zero here, yet the result must be the baseline and not a NaN from a
    // division by zero.
    EXPECT_EQ(WaveformModel(C::noShielding).evaluate({3e-6}, {0.0, 0.0, 0.0, 0.2, 0.0})[0], 0.2);
    const std::vector<double> image{1.0, 1e-6, 5e-5, 0.1, 2e-6, 0.3, 0.0};
    EXPECT_EQ(WaveformModel(C::noShieldingImageCharge).evaluate({1e-6}, image)[0], 0.1);
    // Position 5 is the image charge amplitude. It is already present at the impact time, where
    // the pulse itself still adds nothing: 0.1 + 0.3.
    EXPECT_EQ(WaveformModel(C::noShieldingImageCharge).evaluate({2e-6}, image)[0], 0.1 + 0.3);
    EXPECT_EQ(WaveformModel(C::noShieldingImageChargeFlatTarget).evaluate({1.5e-6}, image)[0], 0.1);
    auto ramp = image;
    ramp[6] = 1e-6;
    // Position 6 is how long the charge takes to build up before impact. With 1 µs and an impact
    // at 2 µs, the time 1.5 µs is halfway, which adds 0.5 · 0.3 = 0.15.
    EXPECT_NEAR(WaveformModel(C::noShieldingImageChargeFlatTarget).evaluate({1.5e-6}, ramp)[0], 0.1 + 0.15, 1e-12);
    const std::vector<double> diffuse{1.0, 1e-6, 5e-5, 0.1, 0.0, 3e-6};
    const WaveformModel d(C::diffuse);
    EXPECT_EQ(d.value(3e-6, diffuse), 0.0);
    // Just after its start the diffuse part has to be close to zero still, so the curve does not
    // jump there.
    EXPECT_NEAR(d.value(3e-6 + 1e-12, diffuse), 0.0, 1e-6);
    const std::vector<double> one{1.0, 1e-6, 4e-5, 0.2, 2e-6, 0.5, 3e-6, 1e-6};
    EXPECT_EQ(WaveformModel(C::onePulseDiffuse).evaluate({1e-6}, one)[0], 0.2);
    // value leaves out the baseline that evaluate includes, so the same time gives 0.0 here and
    // 0.2 above.
    EXPECT_EQ(WaveformModel(C::onePulseDiffuse).value(1e-6, one), 0.0);
    const std::vector<double> two{1.0, 1e-6, 4e-5, 0.1, 5e-6, 2e-6, 6e-6, 3e-6, 7e-6};
    const double t = 1e-6;
    EXPECT_NEAR(WaveformModel(C::twoPulsesDiffuse).evaluate({t}, two)[0],
                3 * 0.1 + std::exp(-(t - 7e-6) / 4e-5) / (1 + std::exp(-(t - 7e-6) / 3e-6)), 1e-12);
    // This model has parameters but no curve, so the result is empty even though one time was
    // passed.
    EXPECT_TRUE(WaveformModel(C::triangularGridFeature).evaluate({1.0}, {1, 2, 3, 4}).empty());
    EXPECT_EQ(WaveformModel(C::triangularGridFeature).parameterNames(),
              (std::vector<std::string>{"", "", "Speed", "Charge"}));
    // A list shorter than the model needs is never read past its end.
    EXPECT_TRUE(std::isnan(WaveformModel(C::threePulsesDiffuse).evaluate({1.0}, {1, 2})[0]));
    EXPECT_EQ(WaveformModel(C::shielding).impactTimeAndDustAmplitude(std::vector<double>(7, 1)), std::nullopt);
    EXPECT_EQ(WaveformModel(C::shieldingImageCharge).impactTimeAndDustAmplitude(std::vector<double>{0, 0, 0, 0, 4, 5, 6}),
              (std::pair{4.0, 5.0}));
    // The result has the order of a single pulse. Amplitude, decay time and baseline are shared
    // with the first pulse, while rise time and impact time come from positions 5 and 6.
    EXPECT_EQ(WaveformModel(C::twoPulsesDiffuse).secondPulseParameters(two),
              (std::vector<double>{1.0, 2e-6, 4e-5, 0.1, 6e-6}));
    for (const auto& m : WaveformModel::builtInModels()) {
        EXPECT_EQ(m.parameterNames().size(), size_t(m.parameterCount()));
        if (!m.isTriangularGridFeature()) EXPECT_EQ(m.parameterFormatters().size(), size_t(m.parameterCount()));
    }
    EXPECT_EQ(WaveformModel(C::noShielding).parameterFormatters()[4]->string(1.25e-6), "1.2 µs");
}

TEST(WaveformModel, MaximaAndRiseTimesMatchTheReference) {
    const auto models = *reference().find("models");
    for (const auto& [name, expected] : models.dictionary()) {
        std::optional<WaveformModel> m;
        // The reference uses case names, not display names, so the model is looked up by caseName.
        for (const auto& candidate : WaveformModel::builtInModels())
            if (candidate.caseName() == name) m = candidate;
        ASSERT_TRUE(m) << name;
        const auto p = numbers(*expected.find("parameters"));
        const auto maximum = m->maximum(p);
        ASSERT_TRUE(maximum) << name;
        // Times are in seconds, so this allows an error of 0.2 ns in the position of the maximum.
        EXPECT_NEAR(maximum->first, expected.find("tmax")->real(), 2e-10) << name;
        EXPECT_NEAR(maximum->second, expected.find("ymax")->real(), 1e-9) << name;
        const auto rise = m->riseTime(p);
        ASSERT_TRUE(rise) << name;
        EXPECT_NEAR(rise->first, expected.find("t10")->real(), 1e-9) << name;
        EXPECT_NEAR(rise->second, expected.find("t90")->real(), 1e-9) << name;
    }
    const WaveformModel shielding(C::shielding);
    // With a rise time of 5e-5 and a decay time of 1e-6 there is no maximum to find, and without a
    // maximum there is no rise time either.
    EXPECT_EQ(shielding.maximum(std::vector<double>{1, 5e-5, 1e-6, 0, 0}), std::nullopt);
    EXPECT_EQ(shielding.riseTime(std::vector<double>{1, 5e-5, 1e-6, 0, 0}), std::nullopt);
    // The shielded model reports no impact time, whereas the unshielded one below reads it from
    // position 4.
    EXPECT_EQ(shielding.timeOfImpact(std::vector<double>{1, 1e-6, 5e-5, 0, 3}), std::nullopt);
    EXPECT_EQ(WaveformModel(C::shieldingImageCharge).riseTime(std::vector<double>(7, 1)), std::nullopt);
    const std::vector<double> p{1, 1e-6, 5e-5, 0.25, 3e-6};
    EXPECT_EQ(WaveformModel(C::noShielding).timeOfImpact(p), 3e-6);
    EXPECT_EQ(WaveformModel(C::noShielding).baseline(p), 0.25);
    EXPECT_EQ(WaveformModel(C::noShielding).maximum(std::nullopt), std::nullopt);
    // Without a diffuse part the pulse-plus-diffuse maximum is the plain pulse's.
    const std::vector<double> noDiffuse{1, 1e-6, 5e-5, 0, 0, 0, 1e-6, 0};
    EXPECT_EQ(WaveformModel(C::onePulseDiffuse).maximum(noDiffuse), WaveformModel(C::noShielding).maximum(std::vector<double>{1, 1e-6, 5e-5, 0, 0}));
}

TEST(WaveformModel, StartValuesAndLimits) {
    const auto plain = WaveformModel(C::noShielding).makeParameters(true);
    ASSERT_EQ(plain.size(), 5u);
    // The argument true fixes the baseline at position 3 and leaves the others free.
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i]->fixed(), i == 3);
    const auto onePulse = WaveformModel(C::onePulseDiffuse).makeParameters(false);
    // This position is fixed although the caller asked for a free baseline, so the flag is not the
    // only source of fixed parameters.
    EXPECT_TRUE(onePulse[4]->fixed());
    EXPECT_EQ(onePulse[1]->limits(), (std::array<double, 2>{1e-7, 1e-5}));
    for (auto c : {C::none, C::userModel, C::triangularGridFeature})
        EXPECT_TRUE(WaveformModel(c).makeParameters(false).empty());

    auto shielding = WaveformModel(C::shielding).makeParameters(false);
    WaveformModel(C::shielding).updateParameters(shielding, std::nullopt, 0.3f, 0.1);
    // Without start values the amplitude comes from maximum less baseline, 0.3 - 0.1 = 0.2, and
    // its upper limit is five times that. The tolerance is needed because 0.3 arrives as a float.
    EXPECT_NEAR(shielding[0]->value(), 0.2, 1e-7);
    EXPECT_NEAR(shielding[0]->limits()[1], 1.0, 1e-6);
    EXPECT_EQ(shielding[1]->value(), 1e-6);
    EXPECT_EQ(shielding[2]->value(), 5e-5);

    auto fixed = WaveformModel(C::noShielding).makeParameters(true);
    // The list has six values for five parameters; the extra 99 must be ignored.
    WaveformModel(C::noShielding).updateParameters(fixed, std::vector<double>{2, 2e-6, 3e-5, 7, 1e-6, 99}, 1, 0);
    EXPECT_EQ(fixed[3]->value(), 0); // fixed: keeps its value
    EXPECT_EQ(fixed[0]->value(), 2);
    // For a start value of 2 the limits are half and twice of it.
    EXPECT_EQ(fixed[0]->limits(), (std::array<double, 2>{1, 4})); // widened around the start value first
    auto partial = WaveformModel(C::noShielding).makeParameters(false);
    WaveformModel(C::noShielding).updateParameters(partial, std::vector<double>{2}, 1, 0);
    // A start list with a single value leaves the decay time at its default.
    EXPECT_EQ(partial[2]->value(), 6e-5);

    struct Case {
        std::array<double, 2> limits, expected;
    };
    // A start value of 4 outside the limits moves just the side it violates, to 4 / 2 = 2 or 4 · 2
    // = 8. Equal limits leave no room for a fit, so both sides are replaced.
    for (const auto& c : {Case{{5, 10}, {2, 10}}, Case{{0, 3}, {0, 8}}, Case{{6, 6}, {2, 8}}}) {
        auto p = NumericalMethods::ParameterInfo::make();
        p->setLimited({true, true});
        p->setLimits(c.limits);
        WaveformModel::setStartValue(4, *p);
        EXPECT_EQ(p->limits(), c.expected);
    }

    auto image = WaveformModel(C::noShieldingImageCharge).makeParameters(false);
    image[5]->setLimits({0, 0});
    WaveformModel(C::noShieldingImageCharge)
        .updateParameters(image, std::vector<double>{1, 1e-6, 5e-5, 0, 0, -0.02, 1e-6}, 1, 0);
    // The image charge may be negative: a start of -0.02 moves the lower limit to three times that
    // value, while 0 stays the upper one.
    EXPECT_NEAR(image[5]->limits()[0], -0.06, 1e-15);
    EXPECT_EQ(image[5]->limits()[1], 0);
}

TEST(WaveformModel, RoleTransformsTouchEachPositionOnce) {
    const WaveformModel two(C::twoPulsesDiffuse);
    auto parameters = two.makeParameters(false);
    // Distinct values reveal a mix-up of positions, and a position scaled twice would end up with
    // a factor of 1e-12.
    for (size_t i = 0; i < parameters.size(); ++i) parameters[i]->setValue(double(i + 1));
    two.scaleTimeParameters(parameters, 1e-6);
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Positions 0 and 3 hold the amplitude and the baseline; the other seven are durations or
        // points in time.
        const bool time = i == 1 || i == 2 || (i >= 4 && i <= 8);
        EXPECT_DOUBLE_EQ(parameters[i]->value(), double(i + 1) * (time ? 1e-6 : 1.0)) << i;
    }
    const WaveformModel diffuse(C::diffuse);
    auto dp = diffuse.makeParameters(false);
    std::vector<double> values(6, 1.0);
    const auto limits = dp[4]->limits();
    // Shifting moves points in time but not durations, so positions 4 and 5 change while rise and
    // decay time keep their values. Both the descriptions and the plain list are updated; the
    // limits stay.
    diffuse.shiftTimePoints(dp, values, 2e-6);
    EXPECT_EQ(dp[4]->value(), 2e-6);
    EXPECT_EQ(dp[5]->value(), 2e-6);
    EXPECT_EQ(dp[4]->limits(), limits);
    EXPECT_EQ(values, (std::vector<double>{1, 1, 1, 1, 1 + 2e-6, 1 + 2e-6}));
    std::vector<double> v{1, 1, 1, 1, 1, 1, 1}, u = v;
    WaveformModel(C::shieldingImageCharge).scaleAmplitudes(v, u, 2);
    // Amplitude, baseline and image charge at positions 0, 3 and 5 are scaled, once in each of the
    // two lists.
    EXPECT_EQ(v, (std::vector<double>{2, 1, 1, 2, 1, 2, 1}));
    EXPECT_EQ(u, v);
}

TEST(WaveformModel, FitMatchesTheLeastSquaresReference) {
    const auto fit = *reference().find("fit");
    const auto times = numbers(*fit.find("times"));
    const auto raw = numbers(*fit.find("amplitudes"));
    const std::vector<float> amplitudes(raw.begin(), raw.end());
    const auto start = numbers(*fit.find("start"));
    const auto expected = numbers(*fit.find("parameters"));
    const WaveformModel model(C::noShielding);
    auto parameters = model.makeParameters(false);
    for (size_t i = 0; i < parameters.size(); ++i) parameters[i]->setValue(start[i]);
    parameters[0]->setLimits({0, 10});
    auto progress = Support::Progress::make(10);
    const auto result = model.fit(times, amplitudes, parameters, false, progress, fit.find("sigma")->real());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(result.parameters[i], expected[i], 1e-6 * std::abs(expected[i]) + 1e-12) << i;
    EXPECT_NEAR(result.chiSquare, fit.find("chi2")->real(), 1e-6 * fit.find("chi2")->real());
    EXPECT_EQ(progress->completedUnitCount(), progress->totalUnitCount());

    // The fitted values are logged in the system's number notation: a value
    // held at a whole number reads "2.0".
    std::ostringstream logged;
    const auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    sink->set_pattern("%v");
    const auto logger = Support::logger("Waveforms");
    const auto level = logger->level();
    // The level is lowered to info so that the message is not filtered out before it reaches the
    // sink.
    logger->set_level(spdlog::level::info);
    logger->sinks().push_back(sink);
    // A shared pointer built with a deleter runs it even when it holds null, so this acts as a
    // scope guard. It also covers the early return of the ASSERT below. Without it the shared
    // logger would keep a sink that writes to the destroyed string stream.
    const std::shared_ptr<void> detach(nullptr, [&](void*) {
        logger->sinks().pop_back();
        logger->set_level(level);
    });
    auto held = model.makeParameters(false);
    for (size_t i = 0; i < held.size(); ++i) held[i]->setValue(start[i]);
    held[0]->setValue(2);
    // A fixed parameter comes out of the fit exactly as it went in, which makes the logged text
    // predictable.
    held[0]->setFixed(true);
    const auto heldFit = model.fit(times, amplitudes, held, false, nullptr, fit.find("sigma")->real());
    ASSERT_EQ(heldFit.parameters[0], 2);
    EXPECT_NE(logged.str().find("Successful fit a: [2.0, "), std::string::npos) << logged.str();

    auto cancelled = Support::Progress::make(10);
    cancelled->cancel();
    // At this level the fitter's own error type is thrown. The progress is still brought to its
    // total, so a cancelled fit does not look as if it were running.
    EXPECT_THROW(model.fit(times, amplitudes, model.makeParameters(false), false, cancelled, 0.02),
                 NumericalMethods::MPFitError);
    EXPECT_EQ(cancelled->completedUnitCount(), cancelled->totalUnitCount());
}
