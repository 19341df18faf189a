/*
 * Checks the line shape models from two sides: how a model is named, numbered, stored and decoded,
 * and what its curve evaluates to. The curves are compared with stored reference values, then with
 * each other where special parameters reduce one model to a simpler one. User models depend on a
 * registry shared by the whole process, so a test that fills it does so through a guard object
 * that empties it again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ChemistryFixtures.hpp"
#include "Chemistry/LineShapeModel.hpp"
#include "Support/core/JSONDecoder.hpp"
#include "Support/core/JSONEncoder.hpp"

using Chemistry::LineShapeModel;
using Chemistry::LineShapeModelError;
using Kind = LineShapeModel::Kind;

namespace {

const nlohmann::json& reference() {
    // Parsed on first use and kept, so each later call returns the same data.
    static const nlohmann::json data = chemistryFixture("lineshape-reference.json");
    return data;
}

// Restores an empty registry of user models.
struct UserModels {
    // The registry outlives a test. Without the guard's destructor a registered model would still
    // hold index 13, and checks such as `fromIndex(13)` giving nothing would depend on the order
    // of the tests.
    explicit UserModels(std::vector<LineShapeModel> models) { LineShapeModel::setUserModels(std::move(models)); }
    ~UserModels() { LineShapeModel::setUserModels({}); }
};

} // namespace

TEST(LineShapeModel, NamesAndPositionsInLists) {
    EXPECT_EQ(LineShapeModel(Kind::hemg22).description(), "2nd Odrer Hyper Exponentially Modified Gaussian");
    EXPECT_EQ(LineShapeModel(Kind::hemg22).abbreviation(), "HEMG2");
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).keyText(), "gsRinging");
    const Support::UUID a, b, c;
    EXPECT_EQ(LineShapeModel::user(a).keyText(), "user");
    EXPECT_EQ(LineShapeModel::user(b).description(), "User");
    // Key texts are matched with their case: "gsRinging" is a key, but "GS" and the display name
    // "User" are not.
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("GS"));
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("User"));

    // The first match wins, so `none`, stored at 1 and 3, is found at 1. User models are told
    // apart by their UUID: `b` is found at 2, and `c` is not found although two other user models
    // are listed.
    const std::vector<LineShapeModel> models{LineShapeModel::user(a), Kind::none, LineShapeModel::user(b), Kind::none};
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
    // "User" names a model only while one is registered; the next test registers one and gets it
    // back.
    EXPECT_FALSE(LineShapeModel::fromDescription("User"));
    const auto names = LineShapeModel::modelNames();
    ASSERT_EQ(names.size(), 13u);
    // There are two orders. The list of names has the ringing model third, while the order by
    // position has it last, in line with its index 12 among 0 to 12.
    EXPECT_EQ(names[2], "Gaussian + Ringing");
    EXPECT_EQ(LineShapeModel::modelNamesByPosition().back(), "Gaussian + Ringing");
    EXPECT_EQ(LineShapeModel::abbreviations()[2], "G+R");
}

TEST(LineShapeModel, IndicesRegistryAndDatabaseColumn) {
    using Column = Support::DatabaseValue<LineShapeModel>;
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).index(), 12);
    EXPECT_EQ(LineShapeModel::fromIndex(12), LineShapeModel(Kind::gsRinging));
    EXPECT_EQ(LineShapeModel::fromIndex(11), LineShapeModel(Kind::gs));
    EXPECT_FALSE(LineShapeModel::fromIndex(-1));
    EXPECT_FALSE(LineShapeModel::fromIndex(13));
    // The column falls back to the default model for an unknown index, where `fromIndex` returns
    // nothing.
    EXPECT_EQ(Column::fromDatabase(13), LineShapeModel());
    const Support::UUID a, b;
    UserModels registered({LineShapeModel::user(a)});
    // User models are numbered after the 13 built-in ones, so the first one registered gets 13. An
    // unregistered one, like `b` below, has index 0, so its index does not identify it.
    EXPECT_EQ(LineShapeModel::user(a).index(), 13);
    EXPECT_EQ(Column::toDatabase(LineShapeModel::user(a)), 13);
    EXPECT_EQ(LineShapeModel::fromIndex(13), LineShapeModel::user(a));
    EXPECT_FALSE(LineShapeModel::fromIndex(14));
    EXPECT_EQ(LineShapeModel::user(b).index(), 0);
    EXPECT_EQ(LineShapeModel::fromDescription("User"), LineShapeModel::user(a));
    EXPECT_EQ(LineShapeModel::modelNames().size(), 14u);
    // The older integer form names the same models as the index.
    for (const auto compat : Support::allCases<Chemistry::LineShapeModelCompat>())
        EXPECT_EQ(LineShapeModel::fromCompat(compat).index(), Support::rawValue(compat));
    // The ringing model's index 12 has no counterpart in the older form, so decoding it must fail.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<Chemistry::LineShapeModelCompat>>("[12]"),
                 Support::DecodingError);
}

TEST(LineShapeModel, KeyedForm) {
    const Support::UUID id;
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeModel()), R"({"none":{}})");
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeModel::user(id)), R"({"user":{"_0":")" + id.uuidString() + R"("}})");
    EXPECT_EQ(Support::JSONDecoder().decode<LineShapeModel>(R"({"user":{"_0":")" + id.uuidString() + R"("}})"),
              LineShapeModel::user(id));
    // Unknown keys are ignored, so "other" does no harm. Exactly one known key must remain: the
    // rejected inputs have none, two known ones, a payload that is no object, a user model without
    // its UUID, and an array.
    EXPECT_EQ(Support::JSONDecoder().decode<LineShapeModel>(R"({"gs":{},"other":1})"), LineShapeModel(Kind::gs));
    for (const char* bad : {R"({})", R"({"gs":{},"fs":{}})", R"({"gs":3})", R"({"user":{}})", R"([1])"}) {
        EXPECT_THROW(Support::JSONDecoder().decode<LineShapeModel>(bad), Support::DecodingError) << bad;
    }
    try {
        // The loop above already requires that `{}` throws, so only the message is checked here.
        Support::JSONDecoder().decode<LineShapeModel>("{}");
    } catch (const Support::DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
    EXPECT_EQ(LineShapeModelError::failedProfileFit("x"), LineShapeModelError::failedProfileFit("x"));
    EXPECT_FALSE(LineShapeModelError::failedProfileFit("x") == LineShapeModelError::failedParameterSearch("x"));
    EXPECT_STREQ(LineShapeModelError::failedParameterSearch("no root").what(), "no root");
    EXPECT_THROW(LineShapeModel().amplitudeIndex(), LineShapeModelError);
    EXPECT_THROW(LineShapeModel::user(id).tofIndex(), LineShapeModelError);
    // The amplitude is the last of this model's 16 parameters, hence index 15.
    EXPECT_EQ(LineShapeModel(Kind::hemg33).amplitudeIndex(), 15);
}

TEST(LineShapeModel, ProfilesMatchTheScipyReference) {
    for (const auto& row : reference()["models"]) {
        const std::string key = row["model"];
        SCOPED_TRACE(key);
        const LineShapeModel model(*LineShapeModel::kindFromKeyText(key));
        const auto times = row["times"].get<std::vector<double>>();
        const auto parameters = row["parameters"].get<std::vector<double>>();
        const auto expected = row["values"].get<std::vector<double>>();
        const auto values = model.profile(times, parameters);
        ASSERT_EQ(values.size(), expected.size());
        double peak = 0;
        for (double v : expected) peak = std::max(peak, std::fabs(v));
        for (size_t i = 0; i < values.size(); ++i) {
            // The tolerance is scaled by the peak and not by each value, because far out in the
            // tails the values approach zero and a relative error there would say little.
            EXPECT_NEAR(values[i], expected[i], 1e-9 * peak) << i;
            // The ringing profile depends on the spacing of the whole time array, while `value`
            // sees one time and gives only the Gaussian part, so the two differ by design.
            if (model.kind() != Kind::gsRinging) {
                EXPECT_NEAR(model.value(times[i], parameters), values[i], 1e-12 * peak);
            }
        }
    }
}

TEST(LineShapeModel, LinesWeightsAndDegenerateInputs) {
    const LineShapeModel gs(Kind::gs);
    const std::vector<double> two{1e-5, 1e-8, 0.05, 1.1e-5, 1e-8, 0.02};
    // The second time lies sqrt(2 ln 2) = 1.1774 widths from the centre, where a Gaussian has half
    // its height: 0.05 becomes 0.025. The other line is 100 widths away and adds nothing there.
    const std::vector<double> at{1e-5, 1e-5 + 1.1774100225154747e-8, 1.1e-5};
    const auto one = gs.profile(at, two);
    EXPECT_NEAR(one[0], 0.05, 1e-15);
    EXPECT_NEAR(one[1], 0.025, 1e-12);
    // The third argument acts as a line count cut to a whole number: 2 includes the second line,
    // giving 0.02 at its centre, 0 gives only zeros, and 1.9 gives the same as leaving it out.
    EXPECT_NEAR(gs.profile(at, two, std::vector<double>{2})[2], 0.02, 1e-12);
    EXPECT_EQ(gs.profile(at, two, std::vector<double>{0}), std::vector<double>(3, 0.0));
    EXPECT_EQ(gs.profile(at, two, std::vector<double>{1.9}), one);
    EXPECT_TRUE(gs.profile({}, two).empty());
    EXPECT_TRUE(LineShapeModel().profile(at, two).empty());

    const std::vector<double> times{0.99e-5, 1e-5, 1.01e-5};
    using P = std::vector<double>;
    const auto same = [&](Kind a, const std::vector<double>& pa, Kind b, const std::vector<double>& pb) {
        const auto x = LineShapeModel(a).profile(times, pa), y = LineShapeModel(b).profile(times, pb);
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(x[i], y[i], 1e-15);
    };
    // A tail weight of 1 leaves only the 2e-8 tail of `emg2`. For `hemg11` the weight picks the
    // side: 0 leaves the `emg` tail of 2e-8, 1 the `nsemg` tail of 3e-8.
    same(Kind::emg2, {1e-5, 1e-8, 2e-8, 5e-8, 1.0, 0.05}, Kind::emg, {1e-5, 1e-8, 2e-8, 0.05});
    same(Kind::hemg11, {1e-5, 1e-8, 2e-8, 3e-8, 0.0, 0.05}, Kind::emg, {1e-5, 1e-8, 2e-8, 0.05});
    same(Kind::hemg11, {1e-5, 1e-8, 2e-8, 3e-8, 1.0, 0.05}, Kind::nsemg, {1e-5, 1e-8, 3e-8, 0.05});
    // Weights that sum to zero give their tail group nothing, never NaN.
    const auto zeroWeights = LineShapeModel(Kind::emg3).profile(times, P{1e-5, 1e-8, 1e-8, 2e-8, 3e-8, 0, 0, 0, 0.05});
    EXPECT_EQ(zeroWeights, std::vector<double>(3, 0.0));
    // The second tail group has only zero weights and vanishes, and the mixing weight 0.5 halves
    // the amplitude: 0.5 * 0.1 = 0.05, the amplitude given to `emg`.
    same(Kind::hemg33, {1e-5, 1e-8, 1e-8, 2e-8, 3e-8, 1, 0, 0, 1e-8, 2e-8, 3e-8, 0, 0, 0, 0.5, 0.1}, Kind::emg,
         {1e-5, 1e-8, 1e-8, 0.05});
    EXPECT_EQ(LineShapeModel(Kind::poisson).profile(times, P{1e-5, 1e-6, 1.0, 0.05}), std::vector<double>(3, 0.0));

    // The ringing kernel: 4τ over the step, at most the array; no step, no kernel.
    const LineShapeModel ringing(Kind::gsRinging);
    const std::vector<double> parameters{1e-5, 1e-8, 0.05, 2.5e7, 5e-8};
    // In turn: a single time has no step, equal times have step 0, falling times have a negative
    // one, and with a decay of 1e-20 the kernel length 4e-20 / 1e-7 rounds down to no points.
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5}, parameters), std::vector<double>(1, 0.0));
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5, 1e-5, 2e-5}, parameters), std::vector<double>(3, 0.0));
    EXPECT_EQ(ringing.profile(std::vector<double>{1e-5, 0.9e-5}, parameters), std::vector<double>(2, 0.0));
    EXPECT_EQ(ringing.profile(times, P{1e-5, 1e-8, 0.05, 2.5e7, 1e-20}), std::vector<double>(3, 0.0));
    EXPECT_NEAR(ringing.value(1e-5, parameters), 0.05, 1e-15); // its Gaussian part
}
