// Geometry of objects, geometry quantities, sensitive-area tables and the
// event searches, on the synthetic system of SpiceTestSky.hpp.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "TestLog/LogCapture.hpp"
#include "SpiceTestSky.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "spice/SensitiveAreaTable.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceItem.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/TimeConversions.hpp"
#include "spice/toolkit/Toolkit.hpp"

using namespace Spice;
using namespace SpiceTestSky;
using CustomUnits::UnitLength;
using CustomUnits::UnitSpeed;

namespace {

class SpiceGeometry : public ::testing::Test {
protected:
    // Each test starts from an empty kernel pool. The toolkit's error state is reset before kclear
    // because a pending error can make SPICE routines return without doing their work. The
    // meta-kernel is loaded last, since kclear would drop its contents again.
    void SetUp() override {
        SpiceKernelPool::unloadMetaKernel();
        SpiceToolkit::reset();
        SpiceToolkit::kclear();
        setErrorHandling();
        setSpacecraft(SpiceObject::qorHost);
        SpiceKernelPool::loadMetaKernel(metaKernel());
    }
    // Clearing the pool also removes the variables that tests put there by hand with pdpool and
    // pcpool, such as Mars's GM or the MRO frame, so they can't reach the next test.
    void TearDown() override {
        SpiceKernelPool::unloadMetaKernel();
        SpiceToolkit::kclear();
        std::filesystem::remove_all(scratch());
    }
    const SpiceObject qor = SpiceObject::qorHost, tavo = SpiceObject::tavoHost, earth = SpiceObject::earth;
    const Length::Unit km = UnitLength::kilometers(), m = UnitLength::meters();
};

TEST_F(SpiceGeometry, PositionsDistancesAndHeights) {
    const double t = 1000.0, w = omega();
    const auto p = qor.position(earth, SpiceFrame::j2000, km, t);
    // The host moves on a circle that starts on the +x axis at t = 0, so x is r·cos(wt). The
    // shadow and limb tests below rely on the same starting point.
    EXPECT_NEAR(p[0].value, orbitRadius * std::cos(w * t), 1e-6);
    EXPECT_NEAR(qor.distance(earth, km, t).value, orbitRadius, 1e-6);
    EXPECT_NEAR(qor.distance(earth, m, t).value, orbitRadius * 1000, 1e-3);
    EXPECT_EQ(qor.distance(qor, km, t).value, 0.0);
    EXPECT_TRUE(qor.distances(earth, km, {}).empty());
    // One epoch outside the ephemeris fails the whole batch: the result for 0.0 is not returned on
    // its own. An empty list of epochs, by contrast, gives an empty result.
    EXPECT_THROW(qor.distances(earth, km, {0.0, 1e9}), SpiceError);
    EXPECT_NEAR(qor.radialAltitude(earth, km, t).value, orbitRadius - earthRadius, 1e-6);
    EXPECT_NEAR(qor.altitude(earth, km, t).value, orbitRadius - earthRadius, 1e-6);
    const auto sub = qor.subObserverPoint(earth, km, t);
    EXPECT_NEAR(sub.altitude.value, 0.0, 1e-6);
    EXPECT_NEAR(sub.coordinates[1].value, 0.0, 1e-9);  // in the equator
    EXPECT_NEAR(earth.poleDirection(t)[2], 1.0, 1e-12);
    EXPECT_NEAR(qor.heightAboveSymmetryPlane(earth, km, t).value, 0.0, 1e-6);
    // The ellipse is inclined by 0.2 rad: its height is r·sin(i)·sin(u).
    const auto r = tavo.position(earth, SpiceFrame::j2000, km, 2000.0);
    EXPECT_NEAR(tavo.heightAboveSymmetryPlane(earth, km, 2000.0).value, r[2].value, 1e-6);
    // Makes sure the comparison above was not merely 0 against 0, as it is for the equatorial
    // host.
    EXPECT_GT(r[2].value, 0.0);
}

TEST_F(SpiceGeometry, VelocitiesElementsAndConstants) {
    const double t = 500.0;
    const double v = orbitRadius * omega();
    EXPECT_NEAR(qor.speed(earth, SpiceFrame::j2000, UnitSpeed::kilometersPerSecond(), t).value, v, 1e-9);
    // Swapping the bodies reverses the velocity, and going from J2000 to the ecliptic frame
    // rotates it; neither changes its length. The tolerance grows by 1000 with the unit.
    EXPECT_NEAR(earth.speed(qor, SpiceFrame::eclipj2000, UnitSpeed::metersPerSecond(), t).value, v * 1000, 1e-6);
    const auto a = qor.velocity(earth, SpiceFrame::j2000, UnitSpeed::kilometersPerSecond(), t);
    // The flag selects which body's motion relative to the other is meant. Called on the Earth
    // with false, or on the host with true, it must give the same vector as the overload without a
    // flag, sign included.
    const auto b = earth.velocity(qor, SpiceFrame::j2000, false, UnitSpeed::kilometersPerSecond(), t);
    const auto c = qor.velocity(earth, SpiceFrame::j2000, true, UnitSpeed::kilometersPerSecond(), t);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i].value, b[i].value, 1e-12);
        EXPECT_NEAR(a[i].value, c[i].value, 1e-12);
    }
    // On a circular orbit sqrt(GM / r) equals r·w, so this also ties the test sky's GM to its
    // angular rate. With the roles swapped, the host would be the central body, and the query
    // throws.
    EXPECT_NEAR(qor.circularOrbitSpeed(earth, UnitSpeed::kilometersPerSecond(), t).value, v, 1e-9);
    EXPECT_THROW(earth.circularOrbitSpeed(qor, UnitSpeed::kilometersPerSecond(), t), SpiceError);
    // The elements follow SPICE's order: periapsis radius, eccentricity, inclination, and GM in
    // the last slot checked here. The inclination comes back in degrees, so 0.2 rad reads as about
    // 11.459.
    const auto e = tavo.orbitalElements(earth, SpiceFrame::j2000, 3000.0);
    EXPECT_NEAR(e[0], 6500.0, 1e-3);
    EXPECT_NEAR(e[1], 0.3, 1e-7);
    EXPECT_NEAR(e[2], 0.2 * 57.295776, 1e-5);
    EXPECT_NEAR(e[7], gmEarth, 1e-6);
    // Fixed orbits need no kernels; Iapetus's axis has its full 3.56e9 m.
    EXPECT_EQ(SpiceObject(SpiceObject::titan).getSemiMajorAxis()->value, 1221865000.0);
    EXPECT_EQ(SpiceObject(SpiceObject::enceladus).getEccentricity(), 0.0);
    EXPECT_EQ(SpiceObject(SpiceObject::iapetus).getSemiMajorAxis()->value, 3560851000.0);
    EXPECT_EQ(SpiceObject(SpiceObject::iapetus).inclination()->value, 8.298);
    EXPECT_FALSE(SpiceObject(SpiceObject::phoebe).inclination());
    EXPECT_FALSE(SpiceObject(SpiceObject::sun).getSemiMajorAxis());
    EXPECT_FALSE(qor.getSemiMajorAxis());
    EXPECT_FALSE(SpiceObject(SpiceObject::sun).getEscapeSpeed());
    // Round figures make the result easy to check: sqrt(2 · 200000 / 1000) is 20 km/s, returned as
    // 20000 m/s. The Sun has no such pool values in this test, so its escape speed above is
    // absent.
    SpiceToolkit::pdpool("BODY499_GM", {200000.0});
    SpiceToolkit::pdpool("BODY499_RADII", {1000, 1000, 1000});
    EXPECT_NEAR(SpiceObject(SpiceObject::mars).getEscapeSpeed()->value, 20000.0, 1e-9);
    EXPECT_FALSE(SpiceObject(SpiceObject::moon).semiMajorAxis());  // no ephemeris at the fixed epoch
}

TEST_F(SpiceGeometry, DustVelocityAndDirections) {
    const double t = 2500.0;
    // Prograde dust shares the circular orbit of the host, so their relative velocity vanishes.
    // Retrograde dust moves at -v, and subtracting the host's own v leaves -2v.
    const auto prograde = qor.dustVelocity(earth, false, t);
    for (double c : prograde) EXPECT_NEAR(c, 0.0, 1e-9);
    const auto retro = qor.dustVelocity(earth, true, t);
    const auto v = qor.velocity(earth, SpiceFrame::j2000, UnitSpeed::kilometersPerSecond(), t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(retro[i], -2 * v[i].value, 1e-9);
    EXPECT_NEAR(qor.dustSpeed(earth, true, UnitSpeed::metersPerSecond(), t).value,
                1000 * qor.dustSpeed(earth, true, UnitSpeed::kilometersPerSecond(), t).value, 1e-6);
    // No plasma ram direction is given about the Earth. The result is an exact zero vector, not an
    // exception, so code that normalises a direction has to expect length 0.
    EXPECT_EQ(qor.direction(SpiceObject::plasmaRam, earth, SpiceFrame::j2000, t), (Vector3{0, 0, 0}));
    const auto apex = qor.direction(SpiceObject::apex, earth, SpiceFrame::j2000, t);
    const auto anti = qor.direction(SpiceObject::antiapex, earth, SpiceFrame::j2000, t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(apex[i], -anti[i], 1e-12);
    const auto toEarth = qor.direction(earth, earth, SpiceFrame::j2000, t);
    const auto p = qor.position(earth, SpiceFrame::j2000, km, t);
    // The direction is a unit vector from the host to the Earth, which is the opposite of the
    // host's position divided by the orbit radius.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(toEarth[i], -p[i].value / orbitRadius, 1e-12);
    EXPECT_TRUE(qor.directions(earth, {}, earth, SpiceFrame::j2000).empty());
}

TEST_F(SpiceGeometry, AttitudeHelpersAndPointingErrors) {
    // The expected components are -1/4, sqrt(3)/4 and sqrt(3)/2. Their squares, 0.0625 + 0.1875 +
    // 0.75, add up to 1, and the loop below checks that this length holds at other angles.
    const auto b = articulatedBoresight(0.0);
    EXPECT_NEAR(b[0], -0.25, 1e-9);
    EXPECT_NEAR(b[1], 0.4330127020, 1e-9);
    EXPECT_NEAR(b[2], 0.8660254039, 1e-9);
    for (double a = -3; a < 3; a += 0.37) {
        const auto u = articulatedBoresight(a);
        EXPECT_NEAR(std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), 1.0, 2e-10);
    }
    // Quaternions are passed with the scalar part last, so {0, 0, 0, 1} is the identity. One with
    // fewer than four components gives an empty result.
    EXPECT_EQ(*rotate({1, 2, 3}, {0, 0, 0, 1}), (Vector3{1, 2, 3}));
    EXPECT_FALSE(rotate({1, 2, 3}, {0, 0, 1}));
    // A rotation of the reference frame by +90° about z into the spacecraft frame.
    const double h = std::sqrt(0.5);
    // Read as an active rotation, this quaternion turns by -90° about z and would send x to -y.
    // The expected +y shows that rotate applies the inverse, which is the change of frame.
    // Flipping the sign of the vector part would mirror attitudes.
    const auto x = *rotate({1, 0, 0}, {0, 0, -h, h});
    EXPECT_NEAR(x[0], 0.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    // A try block is used in place of EXPECT_THROW so that the error's kind and message can be
    // checked too; FAIL() covers the case where nothing is thrown.
    try {
        SpiceObject(SpiceObject::saturn).transform({0, 0, -1}, SpiceFrame::j2000, 0);
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::invalidSpiceObject);
        EXPECT_EQ(e.message, "Saturn is not a spacecraft");
    }
    // No clock for the Qor host: the pointing query fails in its clock conversion.
    EXPECT_THROW(qor.transform({0, 0, -1}, SpiceFrame::j2000, 0), SpiceError);
}

TEST_F(SpiceGeometry, PointingFromTheMroCKernel) {
    furnsh(fixture("mro_sclkscet_00100_65536.tsc"));
    furnsh(fixture("mro_sc_psp_210705_210717p.bc"));
    // The kernel's base frame, made equal to J2000 for the test.
    SpiceToolkit::pdpool("FRAME_MRO_MME_OF_DATE", {-74900});
    SpiceToolkit::pcpool("FRAME_-74900_NAME", {"MRO_MME_OF_DATE"});
    SpiceToolkit::pdpool("FRAME_-74900_CLASS", {4});
    SpiceToolkit::pdpool("FRAME_-74900_CLASS_ID", {-74900});
    SpiceToolkit::pdpool("FRAME_-74900_CENTER", {-74});
    SpiceToolkit::pcpool("TKFRAME_-74900_RELATIVE", {"J2000"});
    SpiceToolkit::pcpool("TKFRAME_-74900_SPEC", {"MATRIX"});
    SpiceToolkit::pdpool("TKFRAME_-74900_MATRIX", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const SpiceObject mro = SpiceObject::mro;
    // The covered epoch is derived from an encoded spacecraft clock value, so it goes through the
    // same clock kernel as the pointing lookup.
    const double covered = sct2e(-74, 335363000000.0);
    const auto o = orientation(covered, mro, SpiceFrame::j2000);
    const auto& q = o.quaternion;
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
    try {
        // Thirty days later the C-kernel has no pointing. The error carries the epoch and the
        // spacecraft, while its message is empty, so a handler has to go by kind, et and object.
        orientation(covered + 86400.0 * 30, mro, SpiceFrame::j2000);
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::spiceNoCkForTime);
        EXPECT_EQ(e.et, covered + 86400.0 * 30);
        EXPECT_EQ(e.object->value(), SpiceObject::mro);
        EXPECT_EQ(e.message, "");
    }
    // A transformed axis is a unit vector; an epoch without pointing has no
    // incidence angle (absent, not 0°) and leaves the toolkit clean.
    const auto axis = mro.transform({0, 0, -1}, SpiceFrame::j2000, covered);
    EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0, 1e-12);
    // The uncovered epoch sits between two covered ones to show that results stay aligned with the
    // input: the gap keeps its slot, and the failure does not spoil the epoch after it.
    const auto angles = mro.incidenceAngles(SpiceObject::plasmaRam, earth, {0, 0, -1}, {covered, covered + 86400.0 * 30, covered + 1});
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_TRUE(angles[0]);
    EXPECT_FALSE(angles[1]);
    EXPECT_TRUE(angles[2]);
    EXPECT_FALSE(SpiceToolkit::failed());
}

TEST_F(SpiceGeometry, SensitiveAreaTables) {
    const auto dir = scratch() / "tables";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SensitiveAreaTable t;
    const auto text = write("target.tab", "10 1.5\n20 2.5\n30 2.0\n");
    ASSERT_TRUE(t.importText(text));
    EXPECT_EQ(t.name, "corvale-sky-target");
    EXPECT_EQ(t.angle, (std::vector<float>{10, 20, 30}));
    // The last tabulated angle still belongs to the table. Beyond it there is no extrapolation: 31
    // has no area, and neither has any lookup in an empty table.
    EXPECT_EQ(*t.area(30), 2.0f);
    EXPECT_FALSE(t.area(31));
    SensitiveAreaTable blanks;
    // Leading blanks count as an empty first column. The angle becomes 0, the 5 moves into the
    // area column and the 3 is dropped.
    ASSERT_TRUE(blanks.importText(write("blanks.tab", "  5 3\n")));
    EXPECT_EQ(blanks.angle, (std::vector<float>{0.0f}));
    EXPECT_EQ(blanks.sensitiveArea, (std::vector<float>{5.0f}));
    SensitiveAreaTable none;
    none.name = "kept";
    // A failed import returns false and leaves the table's name as it was.
    EXPECT_FALSE(none.importText(write("none.tab", "nothing\nhere\n")));
    EXPECT_EQ(none.name, "kept");
    EXPECT_FALSE(SensitiveAreaTable().area(10));
    // Archive round trip; a missing table and a name that leaves the directory are errors.
    // Without a table directory, saving and loading log and do nothing.
    SensitiveAreaTable::setDirectory(std::nullopt);
    {
        TestLog::LogCapture log("Spice.SensitiveAreaTable");
        EXPECT_NO_THROW(t.save());
        SensitiveAreaTable kept = t;
        EXPECT_NO_THROW(kept.load("other"));
        EXPECT_EQ(kept.name, t.name);
        EXPECT_EQ(kept.angle, t.angle);
        EXPECT_EQ(SensitiveAreaTable("other", {}).name, "");
        EXPECT_FALSE(SensitiveAreaTable::tableNames());
        EXPECT_TRUE(log.contains("Project's sensitive area table directory does not exist!"));
        EXPECT_TRUE(log.contains("Project's sensitive area tables directory does not exist!"));
        // The four calls that need a directory, save, load, the loading constructor and
        // tableNames, log one line each. Copying the table logs nothing.
        EXPECT_EQ(log.lines().size(), 4u);
    }
    SensitiveAreaTable::setDirectory(dir);
    // An existing but empty directory gives an empty list, whereas having no directory gave no
    // list at all. Callers can tell the two apart.
    EXPECT_TRUE(SensitiveAreaTable::tableNames()->empty());
    t.author = "lab";
    t.version = 2;
    t.save();
    SensitiveAreaTable back(t.name, {});
    EXPECT_EQ(back.author, "lab");
    EXPECT_EQ(back.version, 2.0f);
    EXPECT_EQ(back.sensitiveArea, t.sensitiveArea);
    EXPECT_EQ(SensitiveAreaTable::tableNames()->size(), 1u);
    EXPECT_THROW(SensitiveAreaTable("missing", {}), SensitiveAreaTableError);
    EXPECT_THROW(SensitiveAreaTable("../escape", {}), SensitiveAreaTableError);
    EXPECT_THROW(SensitiveAreaTable::unarchive({1, 2, 3}), std::exception);
}

TEST_F(SpiceGeometry, GeometryQuantitiesStoredAndEvaluated) {
    const SpiceItem first, second;
    // Default-constructed items take consecutive ids, so creating another item between these two
    // would break the check.
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_EQ(first.unitName, "RS");
    const std::string json = R"({"id":7,"name":"d","symbol":"D","observable":14,"target":699,"observer":-82,)"
                             R"("primary":399,"frame":1,"unit":1,"unitName":"km","valueFormat":"%.2f","scPosition":false,"impactSpeed":false})";
    const auto item = SpiceItem::fromJson(json);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->observable, SpiceItem::Observable::scSpeed);
    // The JSON has no origin, and the decoder fills in the solar system barycenter. Other keys are
    // required, as the input with an id alone shows further down.
    EXPECT_EQ(item->origin.value(), SpiceObject::solarSystemBarycenter);
    EXPECT_EQ(SpiceItem::fromJson(*item->json()), item);
    EXPECT_FALSE(SpiceItem::fromJson(std::nullopt));
    std::string bad = json;
    // The 15 characters replaced are exactly the key, the colon and the 14. An observable of 13 is
    // refused, not mapped to none.
    bad.replace(bad.find("\"observable\":14"), 15, "\"observable\":13");
    EXPECT_THROW(SpiceItem::fromJson(bad), Support::DecodingError);
    EXPECT_THROW(SpiceItem::fromJson(R"({"id":7})"), Support::DecodingError);
    using D = Support::CodingValue::Dictionary;
    D dict;
    dict.insertOrAssign("observable", Support::CodingValue(std::string("speed")));
    dict.insertOrAssign("target", Support::CodingValue(std::int64_t{12345}));
    dict.insertOrAssign("unit", Support::CodingValue(std::string("km/s")));
    // The dictionary form is lenient where the JSON form throws: the target 12345 ends up as
    // Enceladus, and the missing frame as J2000. The unit text is kept as unitName, but the
    // numeric unit is not derived from it.
    const auto fromDict = SpiceItem::fromDictionary(dict);
    EXPECT_EQ(fromDict.observable, SpiceItem::Observable::impactSpeed);
    EXPECT_EQ(fromDict.target.value(), SpiceObject::enceladus);
    EXPECT_EQ(fromDict.unit, 60330.0);
    EXPECT_EQ(fromDict.unitName, "km/s");
    EXPECT_EQ(fromDict.frame, SpiceFrame::j2000);
    D height;
    height.insertOrAssign("observable", Support::CodingValue(std::string("heightAboveSymmetryPlane")));
    // The dictionary form does not accept this name and falls back to none without an error.
    EXPECT_EQ(SpiceItem::fromDictionary(height).observable, SpiceItem::Observable::none);
    // Evaluation.
    SpiceItem speed = *item;
    speed.observer = qor;
    speed.primary = earth;
    EXPECT_NEAR(*speed.value(100.0), orbitRadius * omega(), 1e-9);
    SpiceItem distance = speed;
    distance.observable = SpiceItem::Observable::distance;
    EXPECT_NEAR(*distance.value(100.0), orbitRadius, 1e-6);
    // Distance is measured from the observer to the primary, not to the target, so making the host
    // its own primary gives exactly 0.
    distance.primary = qor;
    EXPECT_EQ(*distance.value(100.0), 0.0);
    SpiceItem notBuilt = speed;
    notBuilt.observable = SpiceItem::Observable::angle;
    EXPECT_FALSE(notBuilt.value(100.0));  // absent, not 0
    SpiceItem elements = speed;
    elements.observer = tavo;
    elements.observable = SpiceItem::Observable::semiMajorAxis;
    // The semi-major axis follows from periapsis radius and eccentricity: 6500 / (1 - 0.3) is
    // about 9285.7 km.
    EXPECT_NEAR(*elements.value(100.0), 6500.0 / 0.7, 1e-3);
    elements.observable = SpiceItem::Observable::inclination;
    EXPECT_NEAR(*elements.value(100.0), 0.2 * 57.295776, 1e-5);
    SpiceItem area = speed;
    area.observable = SpiceItem::Observable::sensitiveArea;
    EXPECT_THROW(area.value(100.0), SpiceError);  // no pointing: the error is thrown, table or not
}

TEST_F(SpiceGeometry, DistanceEventsAndCloseApproaches) {
    const double period = ellipsePeriod();
    // Periapsis falls on whole multiples of the period. Starting at 2000 s leaves out the passage
    // at t = 0, so two whole periods contain the passages at one and two periods, and the apoapses
    // at half and one and a half.
    const std::vector<double> window{2000.0, 2000.0 + 2 * period};
    const auto times = tavo.closestApproachTimes(earth, window);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], period, 1e-3);  // periapsis passages
    EXPECT_NEAR(times[1], 2 * period, 1e-3);
    const auto extrema = tavo.distanceExtrema(earth, window, 0, 600);
    ASSERT_EQ(extrema.minimumTimes.size(), 2u);
    ASSERT_EQ(extrema.maximumTimes.size(), 2u);
    EXPECT_NEAR(extrema.minimumDistances[0].value, 6500e3, 1.0);
    // Apoapsis is a(1 + e), or 9285.7 · 1.3, about 12071.4 km. The distances are returned in
    // metres, hence the factor 1e3.
    EXPECT_NEAR(extrema.maximumDistances[0].value, 6500.0 / 0.7 * 1.3 * 1e3, 1.0);
    EXPECT_NEAR(extrema.maximumTimes[0], 0.5 * period, 1e-3);
    EXPECT_NEAR(extrema.maximumTimes[1], 1.5 * period, 1e-3);
    EXPECT_TRUE(tavo.zeroDistanceTimes(earth, window, SpiceAberationCorrection::none, 600).empty());
    // Within 8000 km of the centre (and beyond 6000 km, always): one piece per passage.
    const auto band = tavo.distanceBandIntervals(earth, window, {Length(6000, km), Length(8000, km)}, 600);
    // The lower limit of 6000 km lies under the 6500 km periapsis and never cuts an interval. Both
    // ends are therefore crossings of 8000 km, inbound and then outbound, with the midpoint
    // inside.
    ASSERT_EQ(band.size(), 2u);
    for (const auto& i : band) {
        EXPECT_NEAR(tavo.distance(earth, km, i[0]).value, 8000.0, 1e-3);
        EXPECT_NEAR(tavo.distance(earth, km, i[1]).value, 8000.0, 1e-3);
        EXPECT_LT(tavo.distance(earth, km, 0.5 * (i[0] + i[1])).value, 8000.0);
    }
    // Close approaches: altitude above the sphere, and the limit is strict.
    const auto approaches = tavo.closeApproaches(earth, Length(600000, m), window, SpiceAberationCorrection::none);
    ASSERT_EQ(approaches.approachTimes.size(), 2u);
    EXPECT_NEAR(approaches.altitudes[0], 500.0, 1e-3);
    EXPECT_NEAR(approaches.subObserverPoints[0][2], earthRadius, 1e-6);
    // Speed at periapsis is sqrt(GM(1 + e) / rp), with the factor 1000 turning km/s into m/s.
    EXPECT_NEAR(approaches.speeds[0], 1000 * std::sqrt(gmEarth * 1.3 / 6500.0), 1e-3);
    EXPECT_TRUE(tavo.closeApproaches(earth, Length(400, km), window, SpiceAberationCorrection::none).approachTimes.empty());
    // A search interval reaching past the window is clipped to it.
    const auto less = gfdist(tavo, earth, SpiceDistanceRelation::less, 7000, 0, {period - 100, period + 100},
                             SpiceAberationCorrection::none, 600);
    ASSERT_EQ(less.size(), 1u);
    // Compared exactly because the distance stays under 7000 km throughout these 200 s, so the
    // ends are the window's own values and not computed crossings.
    EXPECT_EQ(less[0][0], period - 100);
    EXPECT_EQ(less[0][1], period + 100);
}

TEST_F(SpiceGeometry, OccultationsAndShadows) {
    try {
        // A barycenter has no body-fixed frame to give its shape an orientation, so the search is
        // refused. The error names the observer, not the barycenter.
        qor.occultationIntervals(SpiceObject::sun, SpiceObject::earthBarycenter, {0, 100});
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::incorrectFrame);
        EXPECT_EQ(e.object->value(), SpiceObject::qorHost);
    }
    // The Qor host is in the Earth's shadow while wt lies within pi -/+ asin(R / r).
    const double w = omega(), period = 2 * M_PI / w;
    // The half-angle asin(R / r) is divided by the angular rate to give seconds. Shadows are
    // centred on 0.5 and 1.5 periods, so a window of 1.9 periods holds two whole ones.
    const double half = std::asin(earthRadius / orbitRadius) / w;
    const auto shadow = qor.shadowIntervals(earth, {0, 1.9 * period}, 300);
    ASSERT_EQ(shadow.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(shadow[k][0], (k + 0.5) * period - half, 1.0);
        EXPECT_NEAR(shadow[k][1], (k + 0.5) * period + half, 1.0);
    }
    EXPECT_NEAR(earth.heliocentricSeparation(earth, 100), 0.0, 1e-15);
    EXPECT_NEAR(earth.heliocentricSeparation(qor, 0), qor.heliocentricSeparation(earth, 0), 1e-15);
    // This window ends at 0.3 of an orbit, before the host passes behind the Earth.
    EXPECT_TRUE(qor.occultationIntervals(SpiceObject::sun, earth, {0, 0.3 * period}).empty());
}

TEST_F(SpiceGeometry, PoleSunOrientationAndSurfacePoints) {
    const auto q = earth.poleSunOrientation(100.0);
    EXPECT_NEAR(q.q0 * q.q0 + q.q1 * q.q1 + q.q2 * q.q2 + q.q3 * q.q3, 1.0, 1e-12);
    // The quaternion carries z onto the Earth's pole and x towards the Sun's side. For x only a
    // zero y component and a positive x component are required, since the Sun need not lie in the
    // equator.
    const auto pole = q.rotate({0.0, 0.0, 1.0});
    EXPECT_NEAR(pole[2], 1.0, 1e-9);
    const auto sun = q.rotate({1.0, 0.0, 0.0});
    EXPECT_NEAR(sun[1], 0.0, 1e-9);
    EXPECT_GT(sun[0], 0.0);
    // These queries name the bodies by their display names.
    SpiceToolkit::pcpool("NAIF_BODY_NAME", {"Qor Host"});
    // Codes pair with names by position, so this entry makes Qor Host resolve to -82.
    SpiceToolkit::pdpool("NAIF_BODY_CODE", {-82});
    const auto limb = limbpt({SpiceLimbptMethod::Kind::tangentEllipsoid, ""}, earth, 0.0, SpiceFrame::iau_earth,
                             SpiceAberationCorrection::none, SpiceAberrationLocus::center, qor, {0, 0, 1}, 0, 1, 1e-3, 1e-6, 1);
    ASSERT_EQ(limb.size(), 1u);
    // A tangent from distance r touches a sphere of radius R where the component towards the
    // observer is R² / r. At epoch 0 the observer is on the +x axis, so that component is x.
    EXPECT_NEAR(limb[0].limb[0], earthRadius * earthRadius / orbitRadius, 1e-6);
    const auto term = termpt({TermptMethod::Shadow::umbral, TermptMethod::CurveType::tangent, SpiceBodyShape::ellipsoid()},
                             SpiceObject::sun, earth, 0.0, SpiceFrame::iau_earth, SpiceAberationCorrection::none,
                             SpiceAberrationLocus::center, qor, {0, 0, 1}, 0, 1, 1e-3, 1e-6, 1);
    ASSERT_EQ(term.size(), 1u);
    EXPECT_LT(term[0].limb[0], 0.0);  // just past the great circle, on the night side
    // Two cutting half-planes with a roll step of 0 would coincide, which SPICE rejects. The step
    // of 0 is accepted above because there is a single cut.
    EXPECT_THROW(limbpt({SpiceLimbptMethod::Kind::tangentEllipsoid, ""}, earth, 0.0, SpiceFrame::iau_earth,
                        SpiceAberationCorrection::none, SpiceAberrationLocus::center, qor, {0, 0, 1}, 0, 2, 1e-3, 1e-6, 2),
                 SpiceError);
}

} // namespace
