/*
 * Exercises line shapes and line shape clusters: their JSON and property list forms, the
 * conversions between times, masses and relative windows, the upkeep of fit parameter
 * descriptions, and the error texts. Coding tests encode an object, alter single keys of the JSON
 * with withoutKeys or withKey, then decode the result to see which keys are required, optional or
 * superseded. Many shape tests start from gaussianShape(), which builds a new object on each call,
 * so a test cannot disturb another. Descriptions are reached through pointers to the shape's own
 * objects, so one fetched before a setter runs shows what the setter did.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Chemistry/lines/ShapeInfo.hpp"
#include "DovArerevid/PythonReading.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeClusterProtocol.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineShapeFixtures.hpp"
#include "NumericalMethods/fitting/MPFitError.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace DovArerevid;
using Kind = Chemistry::LineShapeModel::Kind;

namespace {

// A Gaussian shape of a line at 10 µs after the shift, amplitude 2.
std::shared_ptr<LineShape> gaussianShape() {
    // The window is given in tau, time as a fraction of the peak time: with the peak at 1e-5, 0.9
    // to 1.1 covers 9e-6 to 1.1e-5, the same interval passed to getParameterInfo below.
    auto shape = LineShape::make(Chemistry::LineShapeModel(Kind::gs), {0.9, 1.1});
    shape->setTimeOfFlightAtPeakValue(1e-5);
    shape->setAmplitudeAtPeakValue(2);
    // Peak time, window and amplitude repeat those of the shape, because later tests compare the
    // descriptions with them. Keep both sides in step when changing a number here.
    auto infos = Chemistry::LineShapeModel(Kind::gs).getParameterInfo(1e-5, std::vector<double>{9e-6, 1.1e-5}, 2.0);
    shape->setShapeFitParameterInfo(*infos);
    return shape;
}

// Decodes to a generic tree, copies over the entries that are not listed, and encodes the copy.
// Only top-level keys are looked at, and a key that is not in the document is passed over
// silently, so a misspelt key leaves the JSON complete.
std::string withoutKeys(const std::string& json, std::initializer_list<const char*> keys) {
    auto tree = Support::JSONDecoder().decode<Support::CodingValue>(json);
    Support::CodingValue::Dictionary kept;
    for (const auto& [key, value] : tree.dictionary()) {
        bool drop = false;
        for (const char* k : keys)
            drop = drop || key == k;
        if (!drop) kept.insertOrAssign(key, value);
    }
    return Support::JSONEncoder().encode(Support::CodingValue(std::move(kept)));
}

// Adds the key or replaces its value. The value is itself parsed as JSON, so "null" stores a real
// null and "1" a number, while a text would need its own quotes inside the string.
std::string withKey(const std::string& json, const char* key, const std::string& valueJSON) {
    auto tree = Support::JSONDecoder().decode<Support::CodingValue>(json);
    tree.dictionary().insertOrAssign(key, Support::JSONDecoder().decode<Support::CodingValue>(valueJSON));
    return Support::JSONEncoder().encode(tree);
}

} // namespace

TEST(LineShapeCoding, FreshShapeWritesEveryKeyButTheLegacyModel) {
    const auto shape = LineShape::make();
    // The first bytes tell a binary or XML property list from JSON, so one script reads both
    // encodings. Property lists have no null, which is why the text '$null' counts as one too.
    const std::string script =
        "import json, plistlib, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "d = plistlib.loads(raw) if raw.startswith(b'bplist') or raw.startswith(b'<?xml') else json.loads(raw)\n"
        "null = lambda v: v is None or v == '$null'\n"
        "print(len(d), 'shapeModel' in d, sorted(k for k in d if null(d[k])), d['tauRange'], d['ringingRange'])\n";
    // Values that are not set are written as null, not left out: eight of the nineteen keys are
    // null here.
    const std::string expected = "19 False ['abundance', 'abundanceCorrected', 'excludedForFit', 'lineArea', "
                                 "'lineAreaCorrected', 'ringingFitParameters', 'shapeFitParameter', "
                                 "'shapeFitParameterSigma'] [0.9, 1.1] [0, 0]\n";
    EXPECT_EQ(Testing::pythonReading(Support::JSONEncoder().encode(shape), script), expected);
    // The one difference from JSON is the number form: JSON writes a whole double as 0, which
    // Python reads as an integer, while the property list keeps it a real, printed as 0.0.
    EXPECT_EQ(Testing::pythonReading(Support::PropertyListEncoder().encode(shape), script),
              "19 False ['abundance', 'abundanceCorrected', 'excludedForFit', 'lineArea', 'lineAreaCorrected', "
              "'ringingFitParameters', 'shapeFitParameter', 'shapeFitParameterSigma'] [0.9, 1.1] [0.0, 0.0]\n");
}

TEST(LineShapeCoding, LegacyModelWinsAndMissingKeysTakeTheirDefaults) {
    const auto shape = gaussianShape();
    shape->setLineArea(std::vector<double>{1e-9, 1e-11});
    shape->setRingingRange(std::vector<double>{1e-5, 2e-5});
    shape->setIsRingingFitted(true);
    const std::string json = Support::JSONEncoder().encode(shape);
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<LineShape>>(json);
    EXPECT_EQ(*back, *shape);
    // Equality of shapes leaves out the ringing, so the check above would pass even if this range
    // were lost in coding.
    EXPECT_EQ(back->ringingRange(), shape->ringingRange());
    ASSERT_EQ(back->shapeFitParameterInfo().size(), 3u);
    // The cast checks the concrete type of the decoded element, which has to be a ShapeInfo again
    // and not just its base class.
    EXPECT_NE(dynamic_cast<const Chemistry::ShapeInfo*>(back->shapeFitParameterInfo()[0].get()), nullptr);

    // "shapeModel" 4 is the older integer form of lte.
    const auto legacy = Support::JSONDecoder().decode<std::shared_ptr<LineShape>>(withKey(json, "shapeModel", "1"));
    // The JSON still holds shapeModelWithUser with gs, so getting lte from the integer 1 shows
    // that the older key takes precedence when both are present.
    EXPECT_EQ(legacy->shapeModel().kind(), Kind::lte);
    // The model has no default: with neither model key in the document, decoding ends in an error.
    EXPECT_THROW(
        (void)Support::JSONDecoder().decode<std::shared_ptr<LineShape>>(withoutKeys(json, {"shapeModelWithUser"})),
        Support::DecodingError);
    // These three keys may be missing. The ringing range then reads as empty, which differs from a
    // freshly made shape, whose range is written as two zeros.
    const auto bare = Support::JSONDecoder().decode<std::shared_ptr<LineShape>>(
        withoutKeys(json, {"ringingRange", "isRingingFitted", "lineArea"}));
    EXPECT_TRUE(bare->ringingRange().empty());
    EXPECT_FALSE(bare->isRingingFitted());
    EXPECT_FALSE(bare->lineArea());
    EXPECT_FALSE(bare->didFit());
    EXPECT_EQ(LineShape::codingKeys.value("shapeModelWithUser"), 16);
    EXPECT_EQ(LineShape::codingKeys.text(0), "shapeModel");
    // 20 is past the last key number, in line with the nineteen keys written plus shapeModel at 0.
    EXPECT_EQ(LineShape::codingKeys.text(20), std::nullopt);
    EXPECT_EQ(Support::JSONDecoder().decode<LineShape::LineWidthBase>("1"), LineShape::LineWidthBase::time);
    // An integer without a matching case is refused instead of falling back to a default.
    EXPECT_THROW((void)Support::JSONDecoder().decode<LineShape::LineWidthBase>("2"), Support::DecodingError);
}

TEST(LineShape, CopiesOwnTheirParameterDescriptions) {
    const auto shape = gaussianShape();
    // Copying a shape onto itself must not empty the descriptions before they are read, so all
    // three have to survive.
    shape->copy(*shape);
    EXPECT_EQ(shape->shapeFitParameterInfo().size(), 3u);
    const auto copy = shape->copy();
    EXPECT_EQ(*copy, *shape);
    // The copy holds description objects of its own. With shared ones, the 5 written here would
    // show up in the original, which must keep 1e-5. The inequality below also shows that equality
    // looks at description values.
    copy->shapeFitParameterInfo()[0]->setValue(5);
    EXPECT_EQ(shape->shapeFitParameterInfo()[0]->value(), 1e-5);
    EXPECT_FALSE(*copy == *shape);
}

TEST(LineShape, Coordinates) {
    auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(1.5e-6);
    // Tau is the time less the shift, divided by the peak time: (4e-6 - 1e-6) / 1.5e-6 = 2.
    // Without a shift there is no result.
    EXPECT_DOUBLE_EQ(*shape->tau(4e-6, 1e-6), 2);
    EXPECT_EQ(shape->tau(4e-6, std::nullopt), std::nullopt);
    shape->setTimeOfFlightAtPeakValue(-1e-6);
    // The mass is (peak time / stretch)², and squaring would turn the negative time into a
    // plausible mass of 1, so a negative peak time gives 0.
    EXPECT_EQ(shape->massAtPeak(1e-6), 0);
    shape->setTimeOfFlightAtPeakValue(2e-6);
    EXPECT_DOUBLE_EQ(*shape->massAtPeak(1e-6), 4);
    // Each window edge becomes a mass, less the mass at the peak. With a peak mass of 4 the edges
    // 0.9 and 1.1 give 0.81·4 - 4 = -0.76 and 1.21·4 - 4 = 0.84, so a window symmetric in tau is
    // not symmetric in mass.
    const auto offsets = *shape->massOffsets(1e-6);
    EXPECT_NEAR(offsets[0], 0.81 * 4 - 4, 1e-12);
    EXPECT_NEAR(offsets[1], 1.21 * 4 - 4, 1e-12);
    // A reversed interval has no taus. In the right order, the same times give the width (3e-6 -
    // 2e-6) / 2e-6 = 0.5.
    EXPECT_EQ(shape->tausOfTimeInterval(std::vector<double>{3e-6, 2e-6}, 0.0), std::nullopt);
    EXPECT_DOUBLE_EQ(shape->tauWidthOfTimeInterval(std::vector<double>{2e-6, 3e-6}, 0.0), 0.5);
}

TEST(LineShape, WindowSettersNeedTwoTimes) {
    auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(1e-5);
    EXPECT_THROW(shape->setTauRange(std::optional(std::vector<double>{1, 2, 3}), std::optional(0.0)), LineShapeError);
    EXPECT_THROW(shape->setTauRange(std::optional(std::vector<double>{1, 2}), std::nullopt), LineShapeError);
    // The shift comes off before dividing by the peak time: (6e-6 - 1e-6) / 1e-5 = 0.5 and (1.6e-5
    // - 1e-6) / 1e-5 = 1.5.
    shape->setTauRange(std::optional(std::vector<double>{6e-6, 1.6e-5}), std::optional(1e-6));
    EXPECT_NEAR(shape->tauRange()[0], 0.5, 1e-12);
    EXPECT_NEAR(shape->tauRange()[1], 1.5, 1e-12);
}

TEST(LineShape, TimeOfFlightLimitsAndTheMidpointRule) {
    auto shape = gaussianShape();
    const auto info = shape->timeOfFlightInfo();
    ASSERT_TRUE(info);
    const auto before = info->limits();
    // Times in falling order are ignored without an error, unlike the tau window setter, which
    // throws on input it cannot use. A caller gets no sign that the old limits still hold.
    shape->setTimeOfFlightLimits(std::vector<double>{2e-5, 1e-5}, 0.0);
    EXPECT_EQ(info->limits(), before);

    NumericalMethods::ParameterInfo p;
    p.setValue(0.5);
    p.setLimits({1, 2});
    p.setLimited({true, false});
    // 0.5 lies below the active lower limit 1, so it moves to the middle of both limits, (1 + 2) /
    // 2 = 1.5, and not merely to the nearer limit. With neither side active, the value stays where
    // it is.
    LineShape::applyMidpointRule(p);
    EXPECT_EQ(p.value(), 1.5);
    p.setValue(0.5);
    p.setLimited({false, false});
    LineShape::applyMidpointRule(p);
    EXPECT_EQ(p.value(), 0.5);
}

TEST(LineShape, FitQualityByChiSquare) {
    auto shape = LineShape::make();
    shape->setIsFitted(true);
    // A smaller chi-square is not simply better: 0 and 0.3 count as not applicable, and excellent
    // is reached at 0.5. The pair 3.4 and 3.5 encloses the step from fair to fail. Negative,
    // infinite and NaN values must fail; NaN needs its own row because every ordered comparison
    // with it is false.
    const struct {
        double chi2;
        Quality quality;
    } cases[] = {{0.3, Quality::notApplicable}, {0.5, Quality::excellent},     {1.2, Quality::veryGood},
                 {2.0, Quality::good},          {3.4, Quality::fair},          {3.5, Quality::fail},
                 {-1, Quality::fail},           {std::nan(""), Quality::fail}, {0, Quality::notApplicable},
                 {1.8, Quality::good},          {2.5, Quality::fair},          {INFINITY, Quality::fail}};
    for (const auto& c : cases) {
        shape->setShapeFitChi2(c.chi2);
        EXPECT_EQ(shape->fitQuality(), c.quality) << c.chi2;
    }
    // The loop ended on an infinite chi-square, which fails for a fitted shape. Without a fit the
    // quality is not applicable whatever chi-square is still stored.
    shape->setIsFitted(false);
    EXPECT_EQ(shape->fitQuality(), Quality::notApplicable);
}

TEST(LineShape, LineIntegralNeedsFourSamples) {
    auto shape = LineShape::make();
    // A value that differs from 0 is set first to show that a refused integration clears the old
    // result and does not leave it standing.
    shape->setLineIntegralValue(7);
    try {
        shape->setLineIntegral({1e-6, 2e-6, 3e-6}, {1, 1, 1});
        FAIL() << "three samples integrated";
    } catch (const LineShapeError& error) {
        EXPECT_EQ(error.errorCase(), LineShapeError::Case::insufficientData);
        EXPECT_EQ(error.text(), "Data point number is not sufficient to integrate interval (1.0...3.0)\u00b5s");
    }
    EXPECT_EQ(shape->lineIntegral(), 0);
    // Empty input has no first or last time to report, so the text shows 0.0 for both ends.
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->setLineIntegral({}, {}); }).text(),
              "Data point number is not sufficient to integrate interval (0.0...0.0)\u00b5s");
    // Whole numbers keep their point at any size; only small ones take an exponent.
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->setLineIntegral({0.1, 5e-11}, {1, 1}); }).text(),
              "Data point number is not sufficient to integrate interval (100000.0...5e-05)\u00b5s");
    // Four samples are the fewest accepted. The expected value is the sum of the samples times
    // their spacing, 10 · 1e-6 = 1e-5; plain trapezoids between the four points would give 7.5e-6.
    shape->setLineIntegral({1e-6, 2e-6, 3e-6, 4e-6}, {1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(shape->lineIntegral(), 1e-5);
}

TEST(LineShape, PeakAmplitudeScalesTheAmplitudeLimits) {
    auto shape = gaussianShape();
    const auto info = shape->amplitudeInfo();
    ASSERT_TRUE(info);
    info->setLimits({1, 3});
    // The amplitude goes from 2 to 4, so both limits are multiplied by 4 / 2: [1, 3] becomes [2,
    // 6].
    shape->setAmplitudeAtPeak(4.0f);
    EXPECT_EQ(info->limits(), (std::array<double, 2>{2, 6}));
    EXPECT_EQ(info->value(), 4);
    // Scaling by 0 would collapse the limits to a single point, so they stay as they were.
    shape->setAmplitudeAtPeak(0.0f);
    EXPECT_EQ(info->limits(), (std::array<double, 2>{2, 6}));
    // From 0 the limits cannot scale: they open to [0, 10·|A|].
    shape->setAmplitudeAtPeak(-3.0f);
    EXPECT_EQ(info->limits(), (std::array<double, 2>{0, 30}));
}

TEST(LineShape, SmallPeakMovesChangeNothing) {
    auto shape = gaussianShape();
    shape->setIsFitted(true);
    // A move of 5e-11 is too small to count and the fit survives. The next one, 1e-7, is taken and
    // drops the fitted state, since the stored fit no longer belongs to the new position.
    shape->moveTimeOfFlightAtPeak(1e-5 + 5e-11, 0.0, {-0.5, 0.5}, 100.0, 1e-6);
    EXPECT_TRUE(shape->isFitted());
    EXPECT_EQ(shape->timeOfFlightAtPeak(), 1e-5);
    shape->moveTimeOfFlightAtPeak(1.01e-5, 0.0, {-0.5, 0.5}, 100.0, 1e-6);
    EXPECT_FALSE(shape->isFitted());
    EXPECT_DOUBLE_EQ(shape->timeOfFlightInfo()->value(), 1.01e-5);
}

// Windows from masses (t = stretch·√m + shift) and from offsets around a mass,
// the lower mass held at 0.
TEST(LineShape, WindowSettersFromMasses) {
    auto shape = gaussianShape();
    // Mass 81 gives the time 9e-6 + 1e-6; less the shift and divided by the peak time 1e-5 that is
    // 0.9. Mass 121 gives 1.1 in the same way.
    shape->setTauRange(std::optional(std::vector<double>{81, 121}), std::optional(1e-6), std::optional(1e-6));
    EXPECT_DOUBLE_EQ(shape->tauRange()[0], 0.9);
    EXPECT_DOUBLE_EQ(shape->tauRange()[1], 1.1);
    // The offsets are added to mass 100. The lower one would give -100, which has no square root,
    // so it is held at mass 0 and tau 0; the upper one gives 121 and again 1.1.
    shape->setTauRange(std::optional(std::vector<double>{-200, 21}), 100.0, std::optional(1e-6), std::optional(1e-6));
    EXPECT_DOUBLE_EQ(shape->tauRange()[0], 0);
    EXPECT_DOUBLE_EQ(shape->tauRange()[1], 1.1);
    // Each of the three calls lacks one input: a second mass, then one calibration value, then the
    // other. Any such gap throws.
    EXPECT_THROW(shape->setTauRange(std::optional(std::vector<double>{81}), std::optional(1e-6), std::optional(1e-6)),
                 LineShapeError);
    EXPECT_THROW(shape->setTauRange(std::optional(std::vector<double>{81, 100}), std::optional(1e-6), std::nullopt),
                 LineShapeError);
    EXPECT_THROW(
        shape->setTauRange(std::optional(std::vector<double>{-1, 1}), 100.0, std::nullopt, std::optional(1e-6)),
        LineShapeError);
}

TEST(LineShape, TimeOfFlightLimitsFromMassesAndOffsets) {
    auto shape = gaussianShape();
    const auto info = shape->timeOfFlightInfo();
    // The midpoint rule leaves a value alone when neither side is limited, so both are switched on
    // before the checks below rely on it.
    info->setLimited({true, true});
    // The limits are times with the shift already taken out: √81 · 1e-6 = 9e-6, not 1e-5.
    shape->setTimeOfFlightLimits(std::vector<double>{81, 121}, std::optional(1e-6), std::optional(1e-6));
    EXPECT_DOUBLE_EQ(info->limits()[0], 9e-6);
    EXPECT_DOUBLE_EQ(info->limits()[1], 1.1e-5);
    // Offsets that do not straddle 0 change nothing.
    shape->setTimeOfFlightLimits(std::vector<double>{0.5, 1}, std::optional(100.0), std::optional(1e-6),
                                 std::optional(1e-6));
    EXPECT_DOUBLE_EQ(info->limits()[0], 9e-6);
    // A value left outside new limits moves to their middle.
    shape->setTimeOfFlightLimits(std::vector<double>{2e-5, 3e-5}, std::optional(0.0));
    EXPECT_DOUBLE_EQ(info->value(), 2.5e-5);

    // A peak moved outside the limits takes the mass window around it.
    shape->moveTimeOfFlightAtPeak(3.5e-5 + 1e-6, 1e-6, {-1, 1}, 1225.0, 1e-6);
    // Less the shift, the new time is 3.5e-5, beyond the upper limit 3e-5. The limits are rebuilt
    // from masses 1225 - 1 and 1225 + 1, so the value, √1225 · 1e-6, lies inside them and is not
    // pulled to a midpoint.
    EXPECT_DOUBLE_EQ(info->value(), 3.5e-5);
    EXPECT_DOUBLE_EQ(info->limits()[0], std::sqrt(1224.0) * 1e-6);
    EXPECT_DOUBLE_EQ(info->limits()[1], std::sqrt(1226.0) * 1e-6);
}

// Setting the peak time keeps the fit and moves its profile there; the time
// description takes the new peak and the window as its limits.
TEST(LineShape, PeakTimeSetterMovesTheFittedProfile) {
    auto shape = gaussianShape();
    shape->setShapeFitParameter(std::vector<double>{1e-5, 1e-8, 2});
    shape->setIsFitted(true);
    // The argument is a raw time and the second value is the shift, so the stored peak is 1.2e-5 -
    // 1e-6 = 1.1e-5. In contrast to moveTimeOfFlightAtPeak, this setter leaves the shape fitted.
    shape->setTimeOfFlightAtPeak(1.2e-5, 1e-6);
    EXPECT_DOUBLE_EQ(shape->timeOfFlightAtPeak(), 1.1e-5);
    EXPECT_TRUE(shape->isFitted());
    // The first fitted parameter is the position, and it has to follow the peak or the kept fit
    // would describe a profile at the old time.
    EXPECT_DOUBLE_EQ((*shape->shapeFitParameter())[0], 1.1e-5);
    const auto info = shape->timeOfFlightInfo();
    EXPECT_DOUBLE_EQ(info->value(), 1.1e-5);
    EXPECT_DOUBLE_EQ(info->limits()[0], 0.9 * 1.1e-5);
    EXPECT_DOUBLE_EQ(info->limits()[1], 1.1 * 1.1e-5);
}

TEST(LineShape, TemperatureAndAmplitudeConstraints) {
    auto shape = LineShape::make(Chemistry::LineShapeModel(Kind::lte), {0.9, 1.1});
    shape->setShapeFitParameterInfo(
        *Chemistry::LineShapeModel(Kind::lte).getParameterInfo(1e-5, std::vector<double>{9e-6, 1.1e-5}, 2.0));
    const auto info = shape->temperatureInfo();
    // For lte the temperature is the second parameter. The pointers are compared, so this is the
    // shape's own description and not a copy.
    ASSERT_EQ(info, shape->shapeFitParameterInfo()[1]);
    info->setValue(5);
    EXPECT_EQ(shape->temperature(), 5);
    // Once the shape is fitted, temperature() reads the fitted parameter, 7, although the
    // description still holds 5.
    shape->setShapeFitParameter(std::vector<double>{1e-5, 7, 2});
    shape->setIsFitted(true);
    EXPECT_EQ(shape->temperature(), 7);
    shape->setTemperature(5); // the description's own value: nothing changes
    EXPECT_TRUE(shape->isFitted());
    shape->setTemperature(6);
    EXPECT_FALSE(shape->isFitted());
    EXPECT_EQ(info->value(), 6);
    // Only the upper side is active. The value 6 exceeds the new upper limit 3 and so moves to the
    // middle, (1 + 3) / 2 = 2.
    info->setLimited({false, true});
    shape->setTemperatureLimits({1, 3});
    EXPECT_EQ(info->limits(), (std::array<double, 2>{1, 3}));
    EXPECT_EQ(info->value(), 2);
    // A Gaussian has no temperature parameter: the value reads as 0 and the description is null,
    // so callers must test the pointer before using it.
    EXPECT_EQ(gaussianShape()->temperature(), 0);
    EXPECT_FALSE(gaussianShape()->temperatureInfo());

    auto gaussian = gaussianShape();
    const auto amplitude = gaussian->amplitudeInfo();
    amplitude->setLimits({1, 3});
    gaussian->resetAmplitudeLimits();
    EXPECT_EQ(amplitude->limits(), (std::array<double, 2>{1, 3}));
    // The amplitude 2 lay inside [1, 3], so the reset kept those limits. It lies outside [3, 5],
    // and the limits open to 0 and ten times the amplitude, 20.
    amplitude->setLimits({3, 5});
    gaussian->resetAmplitudeLimits();
    EXPECT_EQ(amplitude->limits(), (std::array<double, 2>{0, 20}));
}

TEST(LineShape, SpecialDescriptionsOfEveryModel) {
    const struct {
        Kind kind;
        size_t amplitude;
    } rows[] = {{Kind::gs, 2},     {Kind::fs, 3},     {Kind::poisson, 3}, {Kind::lte, 2},
                {Kind::emg, 3},    {Kind::emg2, 5},   {Kind::emg3, 8},    {Kind::nsemg, 3},
                {Kind::hemg11, 5}, {Kind::hemg22, 9}, {Kind::hemg33, 15}, {Kind::gsRinging, 2}};
    for (const auto& row : rows) {
        const Chemistry::LineShapeModel model(row.kind);
        auto shape = LineShape::make(model, {0.9, 1.1});
        // The descriptions are built from equal zeros, so their values could not tell one from
        // another; the checks compare pointers. The count comes from the model so that the index
        // in each row exists.
        shape->setShapeFitParameterInfo(
            Testing::freeInfos(std::vector<double>(size_t(LineShape::parameterCount(model)), 0)));
        EXPECT_EQ(shape->amplitudeInfo(), shape->shapeFitParameterInfo()[row.amplitude]) << int(row.kind);
        EXPECT_EQ(shape->timeOfFlightInfo(), shape->shapeFitParameterInfo()[0]) << int(row.kind);
    }
    // Without a model no parameter has a role, so even with three descriptions present the lookups
    // give null.
    auto none = LineShape::make();
    none->setShapeFitParameterInfo(Testing::freeInfos({1, 2, 3}));
    EXPECT_FALSE(none->timeOfFlightInfo());
    EXPECT_FALSE(none->amplitudeInfo());
    EXPECT_FALSE(none->isTimeOfFlightInfoSound());
}

TEST(LineShape, EqualityLeavesOutTheRinging) {
    auto a = gaussianShape();
    auto b = a->copy();
    b->setRingingRange({1, 2});
    b->setIsRingingFitted(true);
    EXPECT_TRUE(*a == *b);
    b->setRemoveShape(true);
    EXPECT_FALSE(*a == *b);
    // A new copy is taken because the removeShape difference would otherwise hide whether
    // excludedForFit is compared at all.
    b = a->copy();
    b->setExcludedForFit(std::vector<std::vector<double>>{{1, 2}});
    EXPECT_FALSE(*a == *b);
}

TEST(LineShapeError, DescriptionsAndConversions) {
    const Chemistry::LineShapeModel gaussian(Kind::gs);
    EXPECT_STREQ(LineShapeError::fitFailed("").what(), "Fit failed: ");
    EXPECT_STREQ(LineShapeError::shapeMethodFailed(gaussian, "x").what(), "Gaussian calculation failed: x");
    EXPECT_STREQ(LineShapeError::setModelFailed(gaussian).what(), "Failed to set shape model Gaussian");
    EXPECT_STREQ(LineShapeError::inproperProfileFitParameters("p").what(), "Inproper fit parameters: p");
    EXPECT_STREQ(LineShapeError::failedToSetTauRange().what(), "Failed to set line shape's tau range");
    EXPECT_EQ(LineShapeError::cancellationError(), LineShapeError::cancellationError());
    EXPECT_FALSE(LineShapeError::fitFailed("a") == LineShapeError::fitFailed("b"));
    // Two errors are equal only when both case and text agree; here the text is the same and the
    // case differs.
    EXPECT_FALSE(LineShapeError::fitFailed("a") == LineShapeError::insufficientData("a"));
    // A known model error maps to the matching case and keeps its bare message, so the prefix is
    // added once, by what(). An unrelated exception becomes dontKnowYet with its own text.
    const auto converted = LineShapeError::converting(Chemistry::LineShapeModelError::failedProfileFit("m"));
    EXPECT_EQ(converted, LineShapeError::fitFailed("m"));
    EXPECT_STREQ(converted.what(), "Fit failed: m");
    EXPECT_EQ(LineShapeError::converting(std::runtime_error("odd")), LineShapeError::dontKnowYet("odd"));
    // The text is made from the error's case; the detail "t" does not appear in it.
    EXPECT_EQ(mpFitFailureText(NumericalMethods::MPFitError(NumericalMethods::MPFitError::Case::canceled, "t")),
              "MPFit failed - Canceled fit");
}

TEST(LineShapeClusterCoding, KeysLegacyLinesAndDerivedUuid) {
    auto cluster = LineShapeCluster::make();
    const auto line = Line::make();
    cluster->setLinesUUID({line->id()});
    cluster->setShapeModelValue(Chemistry::LineShapeModel(Kind::emg));
    cluster->setMassRange({22.5, 23.5});
    const std::string json = Support::JSONEncoder().encode(cluster);
    // Python dictionaries keep the order of the JSON, so the printed list fixes the order of the
    // keys as well as their names, and shows that the older keys "lines" and "shapeModel" are not
    // written.
    const std::string script = "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(list(d))\n";
    EXPECT_EQ(Testing::pythonReading(json, script),
              "['uuid', 'id', 'linesUUID', 'shapeModelWithUser', 'massRange', 'clusterFitChi2', 'isFitted']\n");
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(json);
    EXPECT_EQ(*back, *cluster);
    EXPECT_EQ(back->values().linesUUID, cluster->linesUUID());
    EXPECT_EQ(back->clusterID(), cluster->clusterID());

    const auto other = Line::make();
    // The older form stores whole lines. Their ids replace the linesUUID entry that is still in
    // the same JSON.
    const auto fromLines = Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(
        withKey(json, "lines", "[" + Support::JSONEncoder().encode(other) + "]"));
    EXPECT_EQ(fromLines->linesUUID(), std::vector<Support::UUID>{other->id()});
    // An empty "lines" array also wins over linesUUID: what counts is that the key is there, not
    // that it has content.
    EXPECT_TRUE(Support::JSONDecoder()
                    .decode<std::shared_ptr<LineShapeCluster>>(withKey(json, "lines", "[]"))
                    ->linesUUID()
                    .empty());
    EXPECT_EQ(Support::JSONDecoder()
                  .decode<std::shared_ptr<LineShapeCluster>>(withKey(json, "shapeModel", "11"))
                  ->shapeModel()
                  .kind(),
              Kind::gs);
    EXPECT_THROW((void)Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(
                     withoutKeys(json, {"shapeModelWithUser"})),
                 Support::DecodingError);

    // Stored without a uuid, the copies kept by two member lines are still one cluster.
    const std::string noUuid = withoutKeys(json, {"uuid"});
    // Equality rests on the uuid, so a random one made at each decoding would split one cluster
    // into two. Deriving it from the cluster id gives both copies the same.
    const auto first = Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(noUuid);
    const auto second = Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(noUuid);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(first->uuid(), LineShapeCluster::uuidForClusterID(cluster->clusterID()));
    EXPECT_NE(first->uuid(), LineShapeCluster::uuidForClusterID(cluster->clusterID() + 1));
    // Character 14 follows two groups of 8 and 4 digits and their hyphens. It is the version
    // digit, and 5 marks a name-based uuid.
    EXPECT_EQ(first->uuid().uuidString()[14], '5');
}

TEST(LineShapeCluster, IdentityRestsOnTheUuid) {
    auto a = LineShapeCluster::make();
    auto b = LineShapeCluster::make();
    EXPECT_FALSE(*a == *b);
    b->setUuid(a->uuid());
    // The member lines now differ, yet the clusters stay equal and must hash alike, as hashed
    // containers require.
    b->setLinesUUID({Support::UUID()});
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->hashValue(), b->hashValue());
    const auto copy = a->copy();
    EXPECT_EQ(copy->clusterID(), a->clusterID());
    // This compares the pointers: the copy is a separate object even though it keeps the cluster
    // id.
    EXPECT_NE(copy, a);
}

// The name-based uuid of a cluster stored without one, as Python's
// uuid.uuid5(uuid.NAMESPACE_OID, "LineShapeCluster.<id>") gives it.
TEST(LineShapeClusterCoding, DerivedUuidMatchesPython) {
    // The large ids show that every digit enters the name; a detour through double would round
    // them. The last is one below the largest int64_t. The texts are in upper case, as
    // uuidString() gives them, while Python prints lower case.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0C047A56-EAD4-5738-B074-6935F3325066"},
        {6552263064902420948, "B3EB3083-6D0B-5AB7-8EED-4CF3B4060FF2"},
        {9223372036854775806, "0EBC853D-50F6-5A74-A512-5BFF4D0C8028"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(LineShapeCluster::uuidForClusterID(id).uuidString(), text) << id;
}

// Written through the cluster's interface, each field lands in its own key.
TEST(LineShapeCluster, InterfaceReachesTheStoredFields) {
    auto cluster = LineShapeCluster::make();
    LineShapeClusterProtocol& fields = *cluster;
    const Support::UUID line;
    fields.setClusterID(42);
    fields.setLinesUUID({line});
    fields.setShapeModelValue(Chemistry::LineShapeModel(Kind::emg));
    fields.setMassRange({22.5, 23.5});
    fields.setClusterFitChi2(1.5);
    fields.setIsFitted(true);
    // Decoding to a plain tree looks at the keys themselves. A round trip through the cluster
    // would not notice two keys swapped in both writing and reading.
    const auto tree = Support::JSONDecoder().decode<Support::CodingValue>(Support::JSONEncoder().encode(cluster));
    const auto& d = tree.dictionary();
    EXPECT_EQ(d.find("uuid")->string(), fields.uuid().uuidString());
    EXPECT_EQ(d.find("id")->numberAsDouble(), 42);
    EXPECT_EQ(d.find("linesUUID")->array().at(0).string(), line.uuidString());
    EXPECT_TRUE(d.find("shapeModelWithUser")->dictionary().contains("emg"));
    EXPECT_EQ(d.find("massRange")->array().at(1).numberAsDouble(), 23.5);
    EXPECT_EQ(d.find("clusterFitChi2")->numberAsDouble(), 1.5);
    EXPECT_TRUE(d.find("isFitted")->boolean());
}

// Every required key missing, or of the wrong type, ends decoding; a null
// optional key reads as absent.
TEST(LineShapeClusterCoding, RequiredKeysAndNulls) {
    auto cluster = LineShapeCluster::make();
    // One member is set so that the empty list expected for a null linesUUID further down cannot
    // be mistaken for what was stored.
    cluster->setLinesUUID({Support::UUID()});
    cluster->setShapeModelValue(Chemistry::LineShapeModel(Kind::gs));
    cluster->setMassRange({22.5, 23.5});
    const std::string json = Support::JSONEncoder().encode(cluster);
    const auto decode = [](const std::string& text) {
        return Support::JSONDecoder().decode<std::shared_ptr<LineShapeCluster>>(text);
    };
    for (const char* key : {"id", "massRange", "clusterFitChi2", "isFitted"})
        EXPECT_THROW((void)decode(withoutKeys(json, {key})), Support::DecodingError) << key;
    // Values are not converted: 1.5 is no integer id, the number 1 is no boolean, and 99 names no
    // model.
    EXPECT_THROW((void)decode(withKey(json, "id", "1.5")), Support::DecodingError);
    EXPECT_THROW((void)decode(withKey(json, "isFitted", "1")), Support::DecodingError);
    EXPECT_THROW((void)decode(withKey(json, "shapeModel", "99")), Support::DecodingError);
    EXPECT_EQ(decode(withKey(json, "uuid", "null"))->uuid(), LineShapeCluster::uuidForClusterID(cluster->clusterID()));
    EXPECT_TRUE(decode(withKey(json, "linesUUID", "null"))->linesUUID().empty());
    // A null shapeModel does not take precedence as an integer would; the model is read from
    // shapeModelWithUser.
    EXPECT_EQ(decode(withKey(json, "shapeModel", "null"))->shapeModel(), Chemistry::LineShapeModel(Kind::gs));
}
