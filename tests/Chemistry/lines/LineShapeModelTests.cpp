/*
 * Checks line shape models from their names and stored forms to the curves they compute and the
 * quantities derived from those curves. Profiles and half-maximum times are compared with a
 * reference fixture, while other expected values follow from limiting cases in which one shape
 * reduces to another. User models live in a registry shared by the whole process, which affects
 * indices, names and lookups. A test that fills the registry must therefore empty it again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../ChemistryFixtures.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/ShapeInfo.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using Chemistry::LineShapeModel;
using Chemistry::LineShapeModelError;
using Kind = LineShapeModel::Kind;

namespace {

// Loads the fixture on the first call and keeps it for the life of the process, so the tests that
// use it share one parsed copy.
const nlohmann::json& reference() {
    static const nlohmann::json data = chemistryFixture("lineshape-reference.json");
    return data;
}

// Restores an empty registry of user models.
struct UserModels {
    // Replaces the whole registry and does not add to it.
    explicit UserModels(std::vector<LineShapeModel> models) { LineShapeModel::setUserModels(std::move(models)); }
    // Runs even when a failed ASSERT leaves the test early. Otherwise a leftover user model would
    // change the count of 13 names expected by another test.
    ~UserModels() { LineShapeModel::setUserModels({}); }
};

} // namespace

TEST(LineShapeModel, NamesAndPositionsInLists) {
    EXPECT_EQ(LineShapeModel(Kind::hemg22).description(), "2nd Odrer Hyper Exponentially Modified Gaussian");
    EXPECT_EQ(LineShapeModel(Kind::hemg22).abbreviation(), "HEMG2");
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).keyText(), "gsRinging");
    // Each default-constructed UUID is a different one, which the comparisons between a, b and c
    // depend on.
    const Support::UUID a, b, c;
    EXPECT_EQ(LineShapeModel::user(a).keyText(), "user");
    EXPECT_EQ(LineShapeModel::user(b).description(), "User");
    // Key texts are matched with regard to case: the keys are gs and user, so GS and User find
    // nothing.
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("GS"));
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("User"));

    const std::vector<LineShapeModel> models{LineShapeModel::user(a), Kind::none, LineShapeModel::user(b), Kind::none};
    // With duplicates the first position counts: none stands at 1 and 3, and 1 is returned. User
    // models are told apart by their identifier, so b is found at 2 although a comes earlier.
    EXPECT_EQ(LineShapeModel::position(Kind::none, models), 1);
    EXPECT_EQ(LineShapeModel::position(LineShapeModel::user(b), models), 2);
    EXPECT_FALSE(LineShapeModel::position(LineShapeModel::user(c), models));
    EXPECT_FALSE(LineShapeModel::position(Kind::gs, models));
    EXPECT_FALSE(LineShapeModel::position(Kind::none, {}));
    EXPECT_EQ(LineShapeModel::user(a).hashValue(), LineShapeModel::user(a).hashValue());
    EXPECT_FALSE(LineShapeModel::user(a) == LineShapeModel::user(b));

    EXPECT_EQ(LineShapeModel::fromDescription(""), LineShapeModel());
    EXPECT_FALSE(LineShapeModel::fromDescription("gaussian"));
    EXPECT_EQ(LineShapeModel::fromDescription("Gaussian + Ringing"), LineShapeModel(Kind::gsRinging));
    // No user model is registered here. The same text finds a model once the registry holds one.
    EXPECT_FALSE(LineShapeModel::fromDescription("User"));
    const auto names = LineShapeModel::modelNames();
    ASSERT_EQ(names.size(), 13u);
    // The two name lists are ordered differently: this model is third here and last in the list by
    // position. A place in one list must not be used in the other.
    EXPECT_EQ(names[2], "Gaussian + Ringing");
    EXPECT_EQ(LineShapeModel::modelNamesByPosition().back(), "Gaussian + Ringing");
    EXPECT_EQ(LineShapeModel::abbreviations()[2], "G+R");
}

TEST(LineShapeModel, IndicesRegistryAndDatabaseColumn) {
    using Column = Support::DatabaseValue<LineShapeModel>;
    // Built-in models take the indices 0 to 12, so the first registered user model gets 13. An
    // index of 13 or more has a meaning only while the registry holds a model at that place.
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).index(), 12);
    EXPECT_EQ(LineShapeModel::fromIndex(12), LineShapeModel(Kind::gsRinging));
    EXPECT_EQ(LineShapeModel::fromIndex(11), LineShapeModel(Kind::gs));
    EXPECT_FALSE(LineShapeModel::fromIndex(-1));
    EXPECT_FALSE(LineShapeModel::fromIndex(13));
    // Where fromIndex gives an empty result, the database column falls back to the default model.
    EXPECT_EQ(Column::fromDatabase(13), LineShapeModel());
    const Support::UUID a, b;
    // Has to be a named variable: a temporary would be destroyed at the end of the statement and
    // empty the registry before the checks below.
    UserModels registered({LineShapeModel::user(a)});
    EXPECT_EQ(LineShapeModel::user(a).index(), 13);
    EXPECT_EQ(Column::toDatabase(LineShapeModel::user(a)), 13);
    EXPECT_EQ(LineShapeModel::fromIndex(13), LineShapeModel::user(a));
    EXPECT_FALSE(LineShapeModel::fromIndex(14));
    // A user model that is not registered has no index of its own and reports 0, so register a
    // model before its index is stored.
    EXPECT_EQ(LineShapeModel::user(b).index(), 0);
    EXPECT_EQ(LineShapeModel::fromDescription("User"), LineShapeModel::user(a));
    EXPECT_EQ(LineShapeModel::modelNames().size(), 14u);
    // The older integer form names the same models as the index.
    for (const auto compat : Support::allCases<Chemistry::LineShapeModelCompat>())
        EXPECT_EQ(LineShapeModel::fromCompat(compat).index(), Support::rawValue(compat));
    // The older form has no case for 12, the index of the ringing model, and decoding refuses it.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<Chemistry::LineShapeModelCompat>>("[12]"),
                 Support::DecodingError);
}

TEST(LineShapeModel, KeyedForm) {
    const Support::UUID id;
    // The encoded form is an object with one key, the name of the kind. Its value is an object
    // that is empty for built-in kinds and holds the identifier under "_0" for a user model.
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeModel()), R"({"none":{}})");
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeModel::user(id)), R"({"user":{"_0":")" + id.uuidString() + R"("}})");
    EXPECT_EQ(Support::JSONDecoder().decode<LineShapeModel>(R"({"user":{"_0":")" + id.uuidString() + R"("}})"),
              LineShapeModel::user(id));
    // Keys that name no kind are ignored, so just one known key is left to count.
    EXPECT_EQ(Support::JSONDecoder().decode<LineShapeModel>(R"({"gs":{},"other":1})"), LineShapeModel(Kind::gs));
    // In order: no key, two known keys, a payload that is not an object, a user model without its
    // identifier, and an array where an object is needed.
    for (const char* bad : {R"({})", R"({"gs":{},"fs":{}})", R"({"gs":3})", R"({"user":{}})", R"([1])"}) {
        EXPECT_THROW(Support::JSONDecoder().decode<LineShapeModel>(bad), Support::DecodingError) << bad;
    }
    // The loop above already proves that an empty object throws, so this block needs no FAIL and
    // looks only at the message.
    try {
        Support::JSONDecoder().decode<LineShapeModel>("{}");
    } catch (const Support::DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
    EXPECT_EQ(LineShapeModelError::failedProfileFit("x"), LineShapeModelError::failedProfileFit("x"));
    EXPECT_FALSE(LineShapeModelError::failedProfileFit("x") == LineShapeModelError::failedParameterSearch("x"));
    EXPECT_STREQ(LineShapeModelError::failedParameterSearch("no root").what(), "no root");
    // The default model has no parameters, so asking for an index throws instead of returning a
    // number that could be used to address an array.
    EXPECT_THROW(LineShapeModel().amplitudeIndex(), LineShapeModelError);
    EXPECT_THROW(LineShapeModel().tofIndex(), LineShapeModelError);
    // This shape has 16 parameters with the amplitude last, hence 15.
    EXPECT_EQ(LineShapeModel(Kind::hemg33).amplitudeIndex(), 15);
}

TEST(LineShapeModel, ProfilesMatchTheScipyReference) {
    for (const auto& row : reference()["models"]) {
        const std::string key = row["model"];
        SCOPED_TRACE(key);
        // The optional is dereferenced unchecked, so each key in the fixture has to name a known
        // kind.
        const LineShapeModel model(*LineShapeModel::kindFromKeyText(key));
        const auto times = row["times"].get<std::vector<double>>();
        const auto parameters = row["parameters"].get<std::vector<double>>();
        const auto expected = row["values"].get<std::vector<double>>();
        const auto values = model.profile(times, parameters);
        ASSERT_EQ(values.size(), expected.size());
        double peak = 0;
        // The tolerances scale with the highest magnitude in the profile. In the tails the values
        // come close to zero, where a tolerance relative to each value would be far too strict.
        for (double v : expected) peak = std::max(peak, std::fabs(v));
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], expected[i], 1e-9 * peak) << i;
            // The ringing profile depends on the spacing of the time samples, which a single time
            // does not have. For this kind value() returns the Gaussian part alone and cannot
            // agree with the profile.
            if (model.kind() != Kind::gsRinging) {
                EXPECT_NEAR(model.value(times[i], parameters), values[i], 1e-12 * peak);
            }
        }
    }
}

TEST(LineShapeModel, LinesWeightsAndDegenerateInputs) {
    const LineShapeModel gs(Kind::gs);
    // Two Gaussian lines, three parameters each: position, width and peak amplitude. The second
    // line lies 1e-6 from the first, which is 100 widths, so neither adds anything measurable at
    // the other's peak.
    const std::vector<double> two{1e-5, 1e-8, 0.05, 1.1e-5, 1e-8, 0.02};
    // The middle time is one width times the square root of 2·ln 2, about 1.1774, past the first
    // peak. A Gaussian has fallen to half there, hence 0.025.
    const std::vector<double> at{1e-5, 1e-5 + 1.1774100225154747e-8, 1.1e-5};
    const auto one = gs.profile(at, two);
    EXPECT_NEAR(one[0], 0.05, 1e-15);
    EXPECT_NEAR(one[1], 0.025, 1e-12);
    // The third argument is the number of lines to add up. With 2 the second line appears with its
    // amplitude of 0.02, and with 0 the profile is zero throughout. A value of 1.9 is cut to 1,
    // which equals leaving the argument out.
    EXPECT_NEAR(gs.profile(at, two, std::vector<double>{2})[2], 0.02, 1e-12);
    EXPECT_EQ(gs.profile(at, two, std::vector<double>{0}), std::vector<double>(3, 0.0));
    EXPECT_EQ(gs.profile(at, two, std::vector<double>{1.9}), one);
    EXPECT_TRUE(gs.profile({}, two).empty());
    // A model without a shape gives an empty profile, not one of zeros, so its length need not
    // match the number of times.
    EXPECT_TRUE(LineShapeModel().profile(at, two).empty());

    const std::vector<double> times{0.99e-5, 1e-5, 1.01e-5};
    using P = std::vector<double>;
    const auto same = [&](Kind a, const std::vector<double>& pa, Kind b, const std::vector<double>& pb) {
        const auto x = LineShapeModel(a).profile(times, pa), y = LineShapeModel(b).profile(times, pb);
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(x[i], y[i], 1e-15);
    };
    // A weight of 1.0 puts the whole tail on the first decay time of 2e-8, so the second one,
    // 5e-8, must have no influence.
    same(Kind::emg2, {1e-5, 1e-8, 2e-8, 5e-8, 1.0, 0.05}, Kind::emg, {1e-5, 1e-8, 2e-8, 0.05});
    // The weight shares the line between two sides: 0 leaves the tail of emg with 2e-8, and 1 in
    // the next line leaves the opposite tail of nsemg with 3e-8.
    same(Kind::hemg11, {1e-5, 1e-8, 2e-8, 3e-8, 0.0, 0.05}, Kind::emg, {1e-5, 1e-8, 2e-8, 0.05});
    same(Kind::hemg11, {1e-5, 1e-8, 2e-8, 3e-8, 1.0, 0.05}, Kind::nsemg, {1e-5, 1e-8, 3e-8, 0.05});
    // Weights that sum to zero give their tail group nothing, never NaN.
    const auto zeroWeights = LineShapeModel(Kind::emg3).profile(times, P{1e-5, 1e-8, 1e-8, 2e-8, 3e-8, 0, 0, 0, 0.05});
    EXPECT_EQ(zeroWeights, std::vector<double>(3, 0.0));
    // The second tail group has zero weights and drops out. The first still gets only its share of
    // 0.5, so the result is an emg of amplitude 0.5·0.1 = 0.05. The lost half is not handed to the
    // other group.
    same(Kind::hemg33, {1e-5, 1e-8, 1e-8, 2e-8, 3e-8, 1, 0, 0, 1e-8, 2e-8, 3e-8, 0, 0, 0, 0.5, 0.1}, Kind::emg,
         {1e-5, 1e-8, 1e-8, 0.05});
    EXPECT_EQ(LineShapeModel(Kind::poisson).profile(times, P{1e-5, 1e-6, 1.0, 0.05}), std::vector<double>(3, 0.0));

    // The ringing kernel: 4τ over the step, at most the array; no step, no kernel.
    const LineShapeModel ringing(Kind::gsRinging);
    const std::vector<double> parameters{1e-5, 1e-8, 0.05, 2.5e7, 5e-8};
    // The kernel's step is taken from the sample times. One sample gives no step, two equal ones
    // give zero, and falling times give a negative step. These inputs lead to a profile of zeros
    // with the length of the input.
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5}, parameters), std::vector<double>(1, 0.0));
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5, 1e-5, 2e-5}, parameters), std::vector<double>(3, 0.0));
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5, 0.9e-5}, parameters), std::vector<double>(2, 0.0));
    // The step is 1e-7 and 4·1e-20 / 1e-7 is far below one sample, so the kernel has no points.
    EXPECT_EQ(ringing.profile(times, P{1e-5, 1e-8, 0.05, 2.5e7, 1e-20}), std::vector<double>(3, 0.0));
    EXPECT_NEAR(ringing.value(1e-5, parameters), 0.05, 1e-15); // its Gaussian part
}

TEST(LineShapeModel, ParameterVocabularyAndStartValues) {
    const LineShapeModel gs(Kind::gs);
    const auto infos = gs.getParameterInfo(1e-5, std::vector<double>{9e-6, 1.1e-5}, -0.02).value();
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<Chemistry::ShapeInfo>(infos[2]), nullptr);
    // A copy has to keep the derived type, not just the base part, or code that looks for a
    // ShapeInfo would no longer find it.
    EXPECT_NE(std::dynamic_pointer_cast<Chemistry::ShapeInfo>(infos[2]->copy()), nullptr);
    // The given amplitude is taken over with its sign. The limits hold two numbers, but the flags
    // say that only the lower one, 0, is in force.
    EXPECT_EQ(infos[2]->value(), -0.02);
    EXPECT_EQ(infos[2]->limits(), (std::array<double, 2>{0, 0.2}));
    EXPECT_EQ(infos[2]->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(infos[0]->limits(), (std::array<double, 2>{9e-6, 1.1e-5}));
    // Without an amplitude there is no start value to give, so the result is missing. A model
    // without built-in parameters returns a list that is present but empty, and callers have to
    // tell the two apart.
    EXPECT_FALSE(gs.getParameterInfo(1e-5, std::vector<double>{9e-6, 1.1e-5}, std::nullopt));
    EXPECT_TRUE(LineShapeModel().getParameterInfo(1e-5, std::vector<double>{0, 1}, 1.0)->empty());
    const Support::UUID id;
    EXPECT_TRUE(LineShapeModel::user(id).getParameterInfo(1e-5, std::vector<double>{0, 1}, 1.0)->empty());
    EXPECT_THROW(LineShapeModel::user(id).getParameterInfoForInternalModels(1e-5, std::vector<double>{0, 1}, 1.0),
                 LineShapeModelError);
    // User models have fixed places for these two parameters, whatever their identifier and
    // without being registered.
    EXPECT_EQ(LineShapeModel::user(id).tofIndex(), 0);
    EXPECT_EQ(LineShapeModel::user(id).amplitudeIndex(), 1);

    const auto ringing = LineShapeModel(Kind::gsRinging).getParameterInfo(1e-5, std::vector<double>{0, 1}, 1.0).value();
    // The frequency is held fixed by default, so a fit leaves it at its start value unless the
    // caller releases it.
    EXPECT_TRUE(ringing[3]->fixed());
    EXPECT_EQ(ringing[3]->value(), 15'625'000);
    // Shape parameters are those left after taking out position and amplitude. The amplitude is
    // last for emg3, which leaves 1 to 7, but stands at 2 for the ringing model, which leaves 1, 3
    // and 4. The amplitude must not be assumed to be last.
    EXPECT_EQ(LineShapeModel(Kind::emg3).shapeParameterIndices(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).shapeParameterIndices(), (std::vector<int64_t>{1, 3, 4}));
    // Symbols, formatters and names run parallel to the parameters. A new parameter needs an entry
    // in each of these lists, at the same place.
    for (const auto& model : LineShapeModel::builtInModels()) {
        EXPECT_EQ(int64_t(model.parameterSymbols().size()), model.parameterCount()) << model.description();
        EXPECT_EQ(int64_t(model.parameterFormatters().size()), model.parameterCount()) << model.description();
        // Models without parameters are skipped because amplitudeIndex would throw for them.
        if (model.parameterCount() > 0) {
            EXPECT_EQ(model.parameterNames()[size_t(model.amplitudeIndex())], "Peak Amplitude");
        }
    }
    // Values are stored in base units and scaled for display: 1e-5 s reads as 10000 ns and 0.05 as
    // 50 mV. A list of the wrong length, as in the next line, gives no text.
    EXPECT_EQ(gs.parameterDescription(std::vector<double>{1e-5, 1e-8, 0.05}), "G: TOF = 10000 ns σ = 10 ns y = 50 mV");
    EXPECT_FALSE(gs.parameterDescription(std::vector<double>{1e-5, 1e-8, 0.05, 1}));
    EXPECT_EQ(LineShapeModel(Kind::fs).shapeParameterDescription(std::vector<double>{1e-5, 2e-8, 0.25, 0.05}),
              "σ = 20 ns  α = 0.25");
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).parameterFormatters()[3]->string(15'625'000), "16 MHz");
    EXPECT_TRUE(LineShapeModel(Kind::emg2).isExponentiallyModified());
    EXPECT_FALSE(LineShapeModel(Kind::gs).isExponentiallyModified());
    // Twenty draws make it unlikely, though not impossible, that a random() able to return the
    // default model goes unnoticed.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(LineShapeModel::random() == LineShapeModel());

    // Placement and labels.
    gs.setTimeOfFlight(2e-5, infos);
    EXPECT_EQ(infos[0]->value(), 2e-5);
    gs.setAmplitude(0.07, infos);
    EXPECT_EQ(infos[2]->value(), 0.07);
    gs.applyParameterLabels(infos);
    EXPECT_EQ(infos[1]->name(), "σ");
    auto parameter = Chemistry::ShapeInfo::make({.value = 5, .limited = {true, true}, .limits = {0, 10}});
    // The value 5 lies within its present limits of 0 to 10, so the new range is ignored even
    // though it does not contain 5.
    LineShapeModel::updateLimits(*parameter, {20, 30});
    EXPECT_EQ(parameter->limits(), (std::array<double, 2>{0, 10}));
    // Setting a value does not force it into the limits. As 12 lies outside 0 to 10, the next
    // update takes over the new range and moves the value to its middle, (20 + 30) / 2 = 25.
    parameter->setValue(12);
    LineShapeModel::updateLimits(*parameter, {20, 30});
    EXPECT_EQ(parameter->limits(), (std::array<double, 2>{20, 30}));
    EXPECT_EQ(parameter->value(), 25);
}

TEST(LineShapeModel, PeaksAreasAndTemperature) {
    const std::vector<double> gaussian{1e-5, 1e-8, 0.05};
    // The tolerance of 1e-3 is a hundred times the position itself, yet the answer is exact: for a
    // Gaussian the peak is read from the parameters and not searched.
    EXPECT_EQ(LineShapeModel(Kind::gs).peakTime(gaussian, 1e-3), 1e-5);
    EXPECT_EQ(LineShapeModel(Kind::gs).peakAmplitude(gaussian, 1e-15), 0.05);
    EXPECT_EQ(LineShapeModel(Kind::poisson).peak(std::vector<double>{1e-5, 2e-8, 3.0, 0.04}, 1e-15),
              (std::pair<double, double>{1e-5, 0.04}));
    EXPECT_FALSE(LineShapeModel().peak(gaussian, 1e-15));
    const auto flat = [](double) { return 1.0; };
    // The second parameter is the width that sets the scale of the search, so zero or a negative
    // width gives no result. A tolerance of 0.62·6e-8, several times the width of 1e-8, is refused
    // as well.
    EXPECT_FALSE(LineShapeModel::goldenSectionMaximum(std::vector<double>{1e-5, 0}, 1e-15, flat));
    EXPECT_FALSE(LineShapeModel::goldenSectionMaximum(std::vector<double>{1e-5, -1e-8}, 1e-15, flat));
    EXPECT_FALSE(LineShapeModel::goldenSectionMaximum(std::vector<double>{1e-5, 1e-8}, 0.62 * 6e-8, flat));

    // The searched maxima are maxima: nothing higher a little to either side.
    const std::vector<std::pair<Kind, std::vector<double>>> skewed{
        {Kind::emg, {1e-5, 1e-8, 2e-8, 0.05}},
        {Kind::nsemg, {1e-5, 1e-8, 2e-8, 0.05}},
        {Kind::hemg11, {1e-5, 1e-8, 2e-8, 1e-8, 0.3, 0.05}},
    };
    for (const auto& [kind, p] : skewed) {
        const LineShapeModel model(kind);
        const auto found = model.peak(p, 1e-15);
        ASSERT_TRUE(found) << model.description();
        // The step is one hundredth of the line's width, small enough to notice a maximum that is
        // slightly off to either side.
        for (double step : {-1e-10, 1e-10}) EXPECT_GE(found->second, model.value(found->first + step, p));
    }

    // The area of a Gaussian is amplitude times width times the square root of 2π. Without
    // parameter errors the area is still returned, with an uncertainty of 0.
    EXPECT_EQ(LineShapeModel(Kind::gs).area(gaussian, std::nullopt),
              (std::array<double, 2>{0.05 * 1e-8 * 2.5066282746310002, 0}));
    const auto withErrors = LineShapeModel(Kind::gs).area(gaussian, std::vector<double>{0, 1e-9, 0.005}).value();
    // Width and amplitude each have a relative error of 0.1, from 1e-9/1e-8 and 0.005/0.05. Added
    // in quadrature they give about 14 percent of the area.
    EXPECT_NEAR(withErrors[1], withErrors[0] * std::sqrt(0.01 + 0.01), 1e-20);
    EXPECT_FALSE(LineShapeModel(Kind::fs).area(std::vector<double>{1e-5, 1e-8, 0.1, 0.05}, std::nullopt));
    const std::vector<double> thermal{1e-5, 100, 0.02};
    // Two errors for three parameters do not make the call fail. The area comes back with an
    // uncertainty of 0, which therefore does not prove that the area is exact.
    EXPECT_EQ((*LineShapeModel(Kind::lte).area(thermal, std::vector<double>{0, 1}))[1], 0);

    // The expected value depends on the square of the line's second parameter, 100, and on the
    // size of the 1000 but not its sign. The 56 does not enter it, yet passing 0 in its place
    // gives no result.
    const double expected = 2 * 1000 * 1.602176e-19 / (100.0 * 100.0 * 1.38065e-23);
    const auto hot = LineShapeModel(Kind::lte).temperature(thermal, -1000, 56);
    ASSERT_TRUE(hot);
    EXPECT_NEAR(*hot, expected, 1e-9 * expected);
    EXPECT_NEAR(*hot, 2321, 1);
    EXPECT_EQ(hot, LineShapeModel(Kind::lte).temperature(thermal, 1000, 56));
    EXPECT_FALSE(LineShapeModel(Kind::lte).temperature(thermal, 1000, 0));
    EXPECT_FALSE(LineShapeModel(Kind::gs).temperature(gaussian, 1000, 56));
}

TEST(LineShapeModel, HalfMaximumTimesMatchBrentq) {
    for (const auto& row : reference()["halfMaximum"]) {
        const std::string key = row["model"];
        SCOPED_TRACE(key);
        const LineShapeModel model(*LineShapeModel::kindFromKeyText(key));
        const auto parameters = row["parameters"].get<std::vector<double>>();
        const auto expected = row["halfMaximum"].get<std::vector<double>>();
        const auto times = model.halfMaximumTimes(parameters, 1e-15);
        ASSERT_TRUE(times);
        EXPECT_NEAR((*times)[0], expected[0], 1e-13);
        EXPECT_NEAR((*times)[1], expected[1], 1e-13);
        const auto peak = model.peakTime(parameters, 1e-15);
        ASSERT_TRUE(peak);
        // The peak gets a wider tolerance than the half-maximum times. A curve is flat at its
        // maximum, so rounding in the values blurs the position there more than on the steep
        // flanks.
        EXPECT_NEAR(*peak, double(row["peak"]), 1e-12);
        const auto relative = model.relativeHalfMaximumTimes(parameters, 1e-15);
        ASSERT_TRUE(relative);
        // Relative times are the absolute ones divided by the peak time, so an edge later than the
        // peak gives a number just above 1.
        EXPECT_NEAR((*relative)[1], (*times)[1] / *peak, 1e-12);
    }
    const LineShapeModel gs(Kind::gs);
    EXPECT_FALSE(gs.halfMaximumTimes(std::vector<double>{1e-5, 1e-10, 0.05}, 1e-15)); // narrower than 1e-4 of its time
    // At the height of the peak both crossings fall together at the peak time. A level above the
    // peak is never reached, and zero is only approached in the tails, so both of those give no
    // result.
    EXPECT_EQ(gs.computeTime(0.05, std::vector<double>{1e-5, 1e-8, 0.05}, 1e-15), (std::array<double, 2>{1e-5, 1e-5}));
    EXPECT_FALSE(gs.computeTime(0.06, std::vector<double>{1e-5, 1e-8, 0.05}, 1e-15));
    EXPECT_FALSE(gs.computeTime(0, std::vector<double>{1e-5, 1e-8, 0.05}, 1e-15));
    EXPECT_FALSE(LineShapeModel(Kind::lte).computeTime(0.01, std::vector<double>{1e-5, 100, 0.02}, 1e-15));
    const std::vector<double> emg{1e-5, 1e-8, 1.5e-8, 0.05};
    const auto crossing = LineShapeModel(Kind::emg).computeTime(0.01, emg, 1e-15);
    ASSERT_TRUE(crossing);
    // The crossings are checked by putting them back into the model, which needs no reference
    // value.
    for (double t : *crossing) EXPECT_NEAR(LineShapeModel(Kind::emg).value(t, emg), 0.01, 1e-9);

    std::optional<std::vector<double>> moved = emg;
    // The tail shifts the peak of this shape away from its first parameter. The move must bring
    // the peak itself to 2e-5, so setting the first parameter to that time would not be enough.
    // The parameters are changed in place.
    LineShapeModel(Kind::emg).moveToTimeOfFlight(2e-5, moved, 1e-15);
    EXPECT_NEAR(*LineShapeModel(Kind::emg).peakTime(moved, 1e-15), 2e-5, 1e-12);
    std::optional<std::vector<double>> gaussian = std::vector<double>{1e-5, 1e-8, 0.05};
    gs.moveToTimeOfFlight(3e-5, gaussian, 1e-15);
    // For a Gaussian the first parameter is the peak time, so it takes the new value exactly.
    EXPECT_EQ((*gaussian)[0], 3e-5);
}
