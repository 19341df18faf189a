/*
 * Checks the geometry and signal models of the grid sensors: texts and units, coding of grids,
 * model curves, and the conversion between speed and passage times. Signal times count from the
 * impact on the target, so the passages before it are negative. Many expectations work in both
 * directions, computing times from a known speed and then recovering that speed. Functions answer
 * with an empty result when the feature type doesn't support the question or too few grids or
 * times are given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "Instruments/definitions/GridDefinition.hpp"
#include "Instruments/definitions/GridFeatureType.hpp"
#include "Instruments/definitions/SensorGeometry.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Instruments;

TEST(SensorGeometry, Texts) {
    // Angles print with the ordinal sign º here, but the trajectory text below uses the degree
    // sign °. The two look alike and are different characters.
    EXPECT_EQ(SensorAngle(12.34, -5).description(), "(α: 12.3º, β: -5.0º)");
    EXPECT_EQ(SensorPoint(0.2052, -0.01).description(), "(x0: 205mm, y0: -10mm)");
    const Velocity v(1000, 0, -2500);
    EXPECT_EQ(v.description(), "(vx: 1.00km/s, vy: 0.00km/s, vz: -2.50km/s)");
    // The square root of 1000² + 2500² is about 2692.58.
    EXPECT_NEAR(v.magnitude().value, 2692.58, 0.01);
    EXPECT_EQ(SensorTrajectory(0, 0, 5000, 0, 0).description(),
              "x: (x0: 0mm, y0: 0mm) v: (vx: 0.00km/s, vy: 0.00km/s, vz: 5.00km/s) |v|: 5.00km/s α: 0.0° β: 0.0°");
    // The velocity comes before the point in this constructor, so this path runs along y alone.
    // Both vx and vz are zero, where a plain quotient would give NaN, yet beta has to be 0.
    const SensorTrajectory up(0, 3000, 0, 0, 0);
    EXPECT_DOUBLE_EQ(up.alpha().value, 90);
    EXPECT_DOUBLE_EQ(up.beta().value, 0);
    EXPECT_EQ(SensorAngle(1, 2), SensorAngle(1, 2));
    // Quantities are compared across units: 1 mm equals 0.001 m.
    EXPECT_EQ(SensorPoint(0.001, 0), SensorPoint(millimeters(1), meters(0)));
}

TEST(GridDefinition, EqualityTextAndCoding) {
    GridDefinition grid(std::nullopt, "G1", meters(0.2052), degrees(45), false, 0.9);
    EXPECT_EQ(grid.description(), "G1 @ 205mm, 45º (CSA electrode)");
    grid.isOnGround = true;
    EXPECT_EQ(grid.description(), "G1 @ 205mm, 45º (Shielding)");

    // For grids the identity counts and the name doesn't: a renamed grid stays equal, a copy with
    // a new uuid is not.
    GridDefinition renamed = grid;
    renamed.name = "other";
    EXPECT_EQ(renamed, grid);
    EXPECT_NE(GridDefinition(grid, false), grid);
    EXPECT_EQ(GridDefinition(grid, true), grid);

    const auto json = Support::JSONEncoder().encode(grid);
    EXPECT_NE(json.find("\"timeConstant\":null"), std::string::npos) << json;
    const auto back = Support::JSONDecoder().decode<GridDefinition>(json);
    EXPECT_EQ(back.uuid(), grid.uuid());
    EXPECT_FALSE(back.timeConstant);
    EXPECT_EQ(back.position, grid.position);

    // The unit is stored together with the value, so 120 mm comes back as 120 with the symbol mm
    // and not as 0.12 m.
    GridDefinition inMillimeters(std::nullopt, "G2", millimeters(120), degrees(0), true, 1,
                                 Duration(2, CustomUnits::UnitDuration::microseconds()));
    const auto mm = Support::JSONDecoder().decode<GridDefinition>(Support::JSONEncoder().encode(inMillimeters));
    EXPECT_EQ(mm.position.unit->symbol(), "mm");
    EXPECT_DOUBLE_EQ(mm.position.value, 120);
    ASSERT_TRUE(mm.timeConstant);
    EXPECT_DOUBLE_EQ(mm.timeConstant->value, 2);
    EXPECT_EQ(mm.description(), "G2 @ 120mm, 0º (Shielding)");

    // These keys are required, and leaving out either one throws. The ASSERT protects the erase,
    // which would itself throw at npos.
    for (const char* key : {"\"isOnGround\":true,", "\"transmission\":1,"}) {
        auto broken = Support::JSONEncoder().encode(inMillimeters);
        const auto at = broken.find(key);
        ASSERT_NE(at, std::string::npos) << broken;
        broken.erase(at, std::strlen(key));
        EXPECT_THROW(Support::JSONDecoder().decode<GridDefinition>(broken), Support::DecodingError) << key;
    }
}

TEST(GridFeatureType, TextsParametersAndFormatters) {
    EXPECT_EQ(description(GridFeatureType::rectangle), "Rectangular Feauture");
    EXPECT_EQ(name(GridFeatureType::qpTarvik), "QP (Tarvik)");
    EXPECT_EQ(allGridFeatureNames().size(), 5u);
    // Database values without a case fall back to none, but the JSON decoder throws on the same 5.
    for (int64_t stored : {5, 99, -1})
        EXPECT_EQ(Support::DatabaseValue<GridFeatureType>::fromDatabase(stored), GridFeatureType::none);
    EXPECT_THROW(Support::JSONDecoder().decode<GridFeatureType>(std::string_view("5")), Support::DecodingError);
    EXPECT_TRUE(parameterNames(GridFeatureType::none).empty());
    EXPECT_TRUE(formatters(GridFeatureType::none).empty());
    EXPECT_EQ(numberOfFeatureTimes(GridFeatureType::none), 0);
    EXPECT_EQ(parameterNames(GridFeatureType::triangle), (std::vector<std::string>{"Speed", "Charge", "Baseline"}));
    EXPECT_EQ(parameterNames(GridFeatureType::qpOskel).back(), "Angle y");
    // Speeds and lengths are held in m/s and m and scaled for display, so 5500 reads as 5.5 km/s
    // and 0.0123 as 12 mm. Charges are already in fC. Charge and baseline use equal formatters.
    const auto f = formatters(GridFeatureType::qpTarvik);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], f[2]);
    EXPECT_EQ(f[0]->string(5500), "5.5 km/s");
    EXPECT_EQ(f[3]->string(0.0123), "12 mm");
    EXPECT_EQ(f[1]->string(1.234), "1.23 fC");
    EXPECT_EQ(f[5]->string(12), "12º");

    const double a[] = {7, 2}, b[] = {1, 3, 4};
    EXPECT_EQ(triangleFeatureParameters(GridFeatureType::triangle, a, b), (std::vector<double>{2, 5}));
    EXPECT_TRUE(triangleFeatureParameters(GridFeatureType::qpTarvik, a, b).empty());
    // Two values instead of three give an empty result.
    EXPECT_TRUE(triangleFeatureParameters(GridFeatureType::triangle, a, std::span<const double>(b, 2)).empty());
    // With both angles at zero the whole speed lies along z; the fourth number is the speed
    // itself.
    const auto straight = velocityComponents(metersPerSecond(4000), SensorAngle(0, 0));
    EXPECT_EQ(straight, (std::array<double, 4>{0, 0, 4000, 4000}));
}

TEST(GridFeatureType, TriangleSignal) {
    // At 1000 m/s the grids are passed 0.3, 0.2 and 0.1 ms before the impact. The signal climbs
    // from the baseline of 0.1 to 0.1 + 2 = 2.1 at the middle grid and falls back by the last;
    // halfway up, at -0.25 ms, it is 1.1.
    const std::vector<double> grids{0.3, 0.2, 0.1};
    const double times[] = {-0.3e-3, -0.25e-3, -0.2e-3, -0.15e-3, -0.1e-3, 0};
    const double parameters[] = {1000, 2, 0.1};
    const auto signal = triangleSignal(times, parameters, grids);
    const double expected[] = {0.1, 1.1, 2.1, 1.1, 0.1, 0.1};
    ASSERT_EQ(signal.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(signal[i], expected[i], 1e-12) << i;
    // The triangle needs three grids; with none or only two the signal is empty.
    EXPECT_TRUE(triangleSignal(times, parameters, std::nullopt).empty());
    EXPECT_TRUE(triangleSignal(times, parameters, std::vector<double>{0.3, 0.2}).empty());
    EXPECT_TRUE(modelSignal(GridFeatureType::none, times, parameters, grids, false).empty());
    EXPECT_FALSE(modelFunction(GridFeatureType::none));
    EXPECT_EQ((*modelFunction(GridFeatureType::triangle))(times, parameters, grids), signal);
}

TEST(GridFeatureType, TrapezoidOnAxis) {
    using namespace QPGeometryTarvik;
    const double v = 5000, A = 3, b = 0.5;
    const double parameters[] = {v, A, b, 0, 0, 0, 0};
    // The target radius is part of the flight path, so the two targets shift all the times.
    for (bool alternate : {false, true}) {
        const double R = alternate ? alternateTargetRadius : targetRadius;
        // The entrance is passed at t1, the path length to the target divided by the speed. The
        // signal rises until the first grid at t2, stays level until t3 and falls until the exit
        // at t4.
        const double t1 = -(entranceToExit + exitToTargetCentre + R) / v;
        const double t2 = t1 + entranceToFirstGrid / v, t3 = t2 + gridSpacing / v, t4 = t1 + entranceToExit / v;
        const double times[] = {t1 - 1e-6, t1 + 1e-12, (t1 + t2) / 2, (t2 + t3) / 2, t4 - 1e-12, t4 + 1e-6};
        const auto signal = modelSignal(GridFeatureType::qpOskel, times, parameters, std::nullopt, alternate);
        ASSERT_EQ(signal.size(), 6u);
        // The baseline of 0.5 shows only outside the pulse. Within it the signal counts from zero:
        // close to 0 just after the entrance, 1.5 halfway up and 3 on the plateau.
        EXPECT_DOUBLE_EQ(signal[0], b);
        EXPECT_NEAR(signal[1], 0, 1e-3);
        EXPECT_NEAR(signal[2], A / 2, 1e-6);
        EXPECT_DOUBLE_EQ(signal[3], A);
        EXPECT_NEAR(signal[4], 0, 1e-3);
        EXPECT_DOUBLE_EQ(signal[5], b);
    }
    // An empty radius list takes the alternate radius; a path missing the
    // target leaves only the baseline.
    const double t = -(entranceToExit + exitToTargetCentre + alternateTargetRadius) / v + 1e-7;
    // This sample lies 0.1 µs after the entrance, on the rising edge, where the signal depends on
    // the radius.
    const double times[] = {t};
    EXPECT_EQ(qpSignal(times, parameters, std::vector<double>{}), qpSignal(times, parameters, std::nullopt));
    const double missing[] = {v, A, b, 0, 1.0, 0, 0};
    EXPECT_EQ(qpSignal(times, missing, std::nullopt), std::vector<double>{b});
}

TEST(GridFeatureType, ImpactTimesAndTheirInverse) {
    const auto v5000 = metersPerSecond(5000);
    const SensorPoint origin(0, 0);
    const SensorAngle straight(0, 0);
    // On the axis the time is path over speed: 95.42 µs at 5000 m/s is about 0.477 m. The
    // alternate target takes 0.60 µs less, a path 3 mm shorter.
    const auto impact = impactTime(GridFeatureType::qpTarvik, v5000, origin, straight, false, {});
    ASSERT_TRUE(impact);
    EXPECT_EQ(fmt::format("{:.2f}", impact->time * 1e6), "95.42");
    EXPECT_NEAR(impact->point.x0.value, 0, 1e-12);
    const auto alternate = impactTime(GridFeatureType::qpTarvik, v5000, origin, straight, true, {});
    EXPECT_EQ(fmt::format("{:.2f}", alternate->time * 1e6), "94.82");
    // An entry point 1 m off the axis misses the target, so there is no impact time. The next two
    // types have no answer to these questions.
    EXPECT_FALSE(impactTime(GridFeatureType::qpTarvik, v5000, SensorPoint(0, 1), straight, false, {}));
    EXPECT_FALSE(impactTime(GridFeatureType::rectangle, v5000, origin, straight, false, {}));
    EXPECT_FALSE(expectedFeatureTimes(GridFeatureType::qpOskel, v5000, origin, straight, false, {}));

    const SensorPoint entry(0.01, 0.02);
    const SensorAngle tilted(3, 2);
    // Times computed from a known speed and direction go into the inverse, which must return the
    // same velocity. The direction is an input of the inverse too, not one of its results.
    const auto times = expectedFeatureTimes(GridFeatureType::qpTarvik, v5000, entry, tilted, false, {});
    ASSERT_TRUE(times);
    ASSERT_EQ(times->size(), 4u);
    const auto solution = tarvikSolution(*times, tilted);
    const auto [vx, vy, vz, v] = velocityComponents(v5000, tilted);
    EXPECT_NEAR(solution->vz, vz, 1e-6);
    EXPECT_NEAR(solution->vy, vy, 1e-6);
    EXPECT_NEAR(solution->vx, vx, 1e-6);
    // The offset is measured from the reference height, so an entry at y = 0.02 m gives that
    // height less 0.02.
    EXPECT_NEAR(solution->offset, QPGeometryTarvik::referenceHeight - 0.02, 1e-9);
    // The times determine y0 but not x0, which the caller supplies.
    const auto path = trajectory(GridFeatureType::qpTarvik, *times, meters(0.01), tilted, {});
    ASSERT_TRUE(path);
    EXPECT_NEAR(path->y0().value, 0.02, 1e-9);
    EXPECT_FALSE(trajectory(GridFeatureType::rectangle, *times, meters(0), tilted, {}));
    // A rectangle has no trajectory but does have a speed, taken from oskelSolution.
    EXPECT_EQ(Instruments::speed(GridFeatureType::rectangle, *times, tilted, {}), oskelSolution(*times, tilted)->speed);
    // The inverse needs all four times; three give nothing.
    EXPECT_FALSE(tarvikSolution(std::span<const double>(times->data(), 3), tilted));
}

TEST(GridFeatureType, TriangleTimings) {
    const std::vector<double> grids{0.3, 0.2, 0.1};
    const auto speed = metersPerSecond(1000);
    const std::vector<double> none;
    // The middle grid decides: 0.2 m at 1000 m/s is 0.2 ms, negative because it precedes the
    // impact. The next check turns the time back into the speed.
    EXPECT_DOUBLE_EQ(*timeToTarget(GridFeatureType::triangle, speed, grids), -0.2e-3);
    EXPECT_DOUBLE_EQ(*Instruments::speed(GridFeatureType::triangle, -0.2e-3, grids), 1000);
    EXPECT_FALSE(Instruments::speed(GridFeatureType::triangle, none, SensorAngle(0, 0), grids));
    // The window from -0.4 to 0 ms leaves 0.1 ms on either side of the outer passages at -0.3 and
    // -0.1 ms.
    const auto window = featureWindow(GridFeatureType::triangle, -0.2e-3, grids);
    EXPECT_NEAR(window->first, -0.4e-3, 1e-15);
    EXPECT_NEAR(window->second, 0, 1e-15);
    const auto passages = gridPassageTimes(GridFeatureType::triangle, -0.2e-3, grids);
    EXPECT_NEAR(passages->first, -0.3e-3, 1e-15);
    EXPECT_NEAR(passages->second, -0.1e-3, 1e-15);
    EXPECT_FALSE(featureWindow(GridFeatureType::triangle, -0.2e-3, std::span(grids.data(), 2)));
    EXPECT_FALSE(timeToTarget(GridFeatureType::triangle, speed, std::span(grids.data(), 1)));
    // The impact time is positive, 0.2 ms of flight, where timeToTarget gives the same span as
    // negative. Without a tilt the impact point equals the entry point.
    const auto impact = impactTime(GridFeatureType::triangle, speed, SensorPoint(0.1, 0), SensorAngle(0, 0), false,
                                   grids);
    EXPECT_DOUBLE_EQ(impact->time, 0.2e-3);
    EXPECT_EQ(impact->point, SensorPoint(0.1, 0));
}
