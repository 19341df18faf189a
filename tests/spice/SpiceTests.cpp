// The toolkit call protocol, option texts, the object and frame catalogues,
// time and clock conversions, the kernel pool and event times.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <thread>

#include "DecimalCommaLocale.hpp"
#include "TestLog/LogCapture.hpp"
#include "SpiceTestSky.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "spice/EventTime.hpp"
#include "spice/SensitiveAreaTable.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/TimeConversions.hpp"
#include "spice/toolkit/Toolkit.hpp"

using namespace Spice;
using SpiceTestSky::fixture;

namespace {

// Exercises the wrapper functions against the real toolkit, whose kernel pool, error status and
// current spacecraft are shared by the whole process. The fixture therefore returns that state to
// the same starting point before and after each test. Tests feed it with fixture kernels, small
// text kernels written to the scratch directory, or variables put straight into the pool, then
// check results, or the SpiceError a failed toolkit call turns into. Order inside a test matters:
// UTC conversions fail until a leap-seconds kernel is loaded, and several tests check a call
// before and after a load.
class SpiceWrapper : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    // Kernels are unloaded before the scratch directory goes, because some of them were loaded
    // from files in it.
    void TearDown() override {
        clear();
        std::filesystem::remove_all(SpiceTestSky::scratch());
    }
    // SpiceKernelPool is emptied through its own calls before kclear. It remembers the loaded
    // meta-kernel and ignores a second load of the same path, so clearing only the toolkit would
    // make a later load do nothing. The spacecraft is set again because defaults such as
    // stripSclkSubseconds follow it.
    static void clear() {
        SpiceKernelPool::unloadMetaKernel();
        SpiceKernelPool::unloadArticulationKernel();
        SpiceToolkit::reset();
        SpiceToolkit::kclear();
        setErrorHandling();
        setSpacecraft(SpiceObject::qorHost);
    }
};

TEST_F(SpiceWrapper, FailuresBecomeSpiceErrorsAndAreReset) {
    int completions = 0;
    try {
        spklef("/nonexistent/kernel.bsp", "my caller", [&] { ++completions; });
        FAIL() << "no error";
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::spiceError);
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_FALSE(e.object);
        EXPECT_FALSE(e.et);
        EXPECT_EQ(e.caller, "my caller");
        EXPECT_NE(e.message.find("/nonexistent/kernel.bsp"), std::string::npos);
    }
    // The completion runs when a call fails: spklef raised the count to 1 although it threw, and
    // the successful furnsh below leaves it at 1.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(SpiceToolkit::failed());
    furnsh(fixture("naif0012.tls"), "c", [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ktotal(SpiceKernelType::text), 1);
    // An epoch no calendar text can name fails, carrying the epoch and the caller.
    try {
        const auto text = et2utc(1e300, "ISOD", 0);
        FAIL() << "no error for the epoch 1e300 but " << text.value_or("no text");
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::spiceError);
        EXPECT_EQ(e.et, 1e300);
        // rfind with position 0 can match only at the start, so this checks that the caller text
        // begins with the wrapper's own signature; what follows it is left open.
        EXPECT_EQ(e.caller.rfind("et2utc(et:format:prec:caller:completion:).", 0), 0u) << e.caller;
        EXPECT_NE(e.message.find("epoch"), std::string::npos) << e.message;
    }
    EXPECT_FALSE(SpiceToolkit::failed());
    // A message that is not UTF-8 is replaced.
    try {
        // Raises an error by hand, message first and signal second, since the signal is what makes
        // the call fail. The bytes FF and FE cannot occur in UTF-8.
        callToolkit([] {
            SpiceToolkit::setmsg("bad \xff\xfe bytes");
            SpiceToolkit::sigerr("SPICE(TEST)");
        }, std::nullopt, "x", {});
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.message, "Failed to obtain error string");
    }
    // The lock is recursive: a thread holding it can call a wrapper.
    std::lock_guard guard(lock());
    EXPECT_NO_THROW(ktotal(SpiceKernelType::all));
}

TEST_F(SpiceWrapper, ErrorKindsAndOptionTexts) {
    // The raw value of a kind is also its error code: spiceError is 0, spiceNoCkForTime 8 and
    // incorrectFrame 10. Inserting a kind in the middle would shift the codes after it. Numbers
    // outside the range, such as 19 and -1, give an empty optional.
    EXPECT_EQ(SpiceError::kindFromRawValue(8), SpiceError::ErrorKind::spiceNoCkForTime);
    EXPECT_FALSE(SpiceError::kindFromRawValue(19));
    EXPECT_FALSE(SpiceError::kindFromRawValue(-1));
    const SpiceError frame(SpiceError::ErrorKind::incorrectFrame, std::nullopt, std::nullopt, "m", "c");
    EXPECT_EQ(std::string(SpiceError::errorDomain), "SpiceError");
    EXPECT_EQ(frame.errorCode(), 10);
    for (auto [kind, text] : std::vector<std::pair<SpiceKernelType, std::string>>{
             {SpiceKernelType::spk, "SPK"}, {SpiceKernelType::ck, "CK"}, {SpiceKernelType::pck, "PCK"}, {SpiceKernelType::ek, "EK"},
             {SpiceKernelType::text, "TEXT"}, {SpiceKernelType::meta, "META"}, {SpiceKernelType::all, "ALL"}}) {
        EXPECT_EQ(rawValue(kind), text);
        EXPECT_EQ(ktotal(kind), 0);
    }
    // Option texts are matched exactly, case included: "lt" finds nothing while "LT" finds
    // lighttime.
    EXPECT_FALSE(fromRawValue<SpiceAberationCorrection>("lt"));
    EXPECT_EQ(fromRawValue<SpiceAberationCorrection>("LT"), SpiceAberationCorrection::lighttime);
    EXPECT_FALSE(fromRawValue<SpiceSubpntMethod>("NEAR POINT: ELLIPSOID"));
    EXPECT_EQ(fromRawValue<SpiceSubpntMethod>("Near point: ellipsoid"), SpiceSubpntMethod::nearpoint);
    EXPECT_EQ(rawValue(SpiceAberrationLocus::limb), "ELLIPSOID LIMB");
    // An empty surface list leaves out the whole bracket, and a filled one is written into it as
    // given.
    EXPECT_EQ(SpiceBodyShape::dsk("").description(), "DSK/UNPRIORITIZED");
    EXPECT_EQ(SpiceBodyShape::dsk("1").description(), "DSK/UNPRIORITIZED[/SURFACES = 1]");
    EXPECT_FALSE(SpiceBodyShape::dsk("1") == SpiceBodyShape::dsk("2"));
    EXPECT_TRUE(SpiceBodyShape::ellipsoid() == SpiceBodyShape::ellipsoid());
    // Unlike SpiceBodyShape::dsk, this method text keeps the bracket even when the surface list is
    // empty.
    EXPECT_EQ((SpiceLimbptMethod{SpiceLimbptMethod::Kind::tangent, ""}.methodText()), "TANGENT/DSK/UNPRIORITIZED[/SURFACES = ]");
    EXPECT_EQ((TermptMethod{TermptMethod::Shadow::umbral, TermptMethod::CurveType::tangent, SpiceBodyShape::ellipsoid()}.description()),
              "umbral/tangent/ELLIPSOID");
    EXPECT_EQ((TermptMethod{TermptMethod::Shadow::penumbral, TermptMethod::CurveType::guided, SpiceBodyShape::dsk("1")}.description()),
              "penumbral/guided/DSK/UNPRIORITIZED[/SURFACES = 1]");
    // The point lies on the +y axis at distance 1. The result starts with the longitude, here 90
    // degrees, and ends with the radius.
    const auto r = reclat({0, 1, 0});
    EXPECT_NEAR(r[0], M_PI / 2, 1e-15);
    EXPECT_NEAR(r[2], 1.0, 1e-15);
    EXPECT_EQ(intervalList(2, 2, {1, 2, 3}, {4, 5, 6}).size(), 0u);
}

TEST_F(SpiceWrapper, ObjectCatalogueNamesAndRelations) {
    const auto& all = SpiceObject::allCases();
    // ASSERT rather than EXPECT, so that a catalogue of the wrong size ends the test before it is
    // indexed below.
    ASSERT_EQ(all.size(), 273u);
    EXPECT_EQ(all[0].value(), SpiceObject::unknown);
    EXPECT_EQ(all[1].value(), SpiceObject::solarSystemBarycenter);
    EXPECT_EQ(all.back().value(), SpiceObject::plasmaRam);
    // 9999 is the raw value of the unknown case itself and so is found; a number with no case,
    // such as 12345, gives an empty optional instead of unknown.
    EXPECT_EQ(SpiceObject::fromRawValue(9999)->value(), SpiceObject::unknown);
    EXPECT_EQ(SpiceObject::fromRawValue(0)->value(), SpiceObject::solarSystemBarycenter);
    EXPECT_FALSE(SpiceObject::fromRawValue(12345));
    EXPECT_EQ(SpiceObject(SpiceObject::jupiterBarycenter).name(), "Jupiter BC");
    EXPECT_EQ(SpiceObject(SpiceObject::jupiterBarycenter).spiceName(), "Jupiter_Barycenter");
    EXPECT_EQ(SpiceObject(SpiceObject::pioneer10).spiceName(), "Pioneer-10");
    EXPECT_EQ(SpiceObject(SpiceObject::galileo).spiceName(), "Galileo Orbiter");
    EXPECT_EQ(SpiceObject(SpiceObject::mro).name(), "MRO");
    EXPECT_EQ(SpiceObject(SpiceObject::qorHostLab).name(), "???");  // the toolkit knows no name for it
    EXPECT_EQ(SpiceObject(SpiceObject::epimetheus).rawValue(), 611);
    EXPECT_EQ(SpiceObject(SpiceObject::herse).rawValue(), 550);
    EXPECT_EQ(SpiceObject(SpiceObject::aegaeon).rawValue(), 653);
    EXPECT_EQ(SpiceObject(SpiceObject::qorHost).rawValue(), -82);
    EXPECT_EQ(SpiceObject(SpiceObject::tavoHost).rawValue(), -1103);  // from the host-spacecraft table
    EXPECT_EQ(SpiceObject(SpiceObject::sun).bodyFixedFrame(), SpiceFrame::undefined);
    EXPECT_EQ(SpiceObject(SpiceObject::earth).bodyFixedFrame(), SpiceFrame::iau_earth);
    EXPECT_EQ(SpiceObject(SpiceObject::earthBarycenter).bodyFixedFrame(), SpiceFrame::undefined);
    // The two relations differ: the central body of Io is the planet, while its orbit center is
    // the barycenter of the planet's system. The Sun has no central body and answers unknown.
    EXPECT_EQ(SpiceObject(SpiceObject::io).centralBody().value(), SpiceObject::jupiter);
    EXPECT_EQ(SpiceObject(SpiceObject::io).orbitCenter().value(), SpiceObject::jupiterBarycenter);
    EXPECT_EQ(SpiceObject(SpiceObject::sun).centralBody().value(), SpiceObject::unknown);
    // A system is looked up by its barycenter. The Moon is not one, so its system is empty rather
    // than an error.
    EXPECT_EQ(SpiceObject::system(SpiceObject::solarSystemBarycenter).size(), 9u);
    EXPECT_EQ(SpiceObject::system(SpiceObject::marsBarycenter).size(), 3u);
    EXPECT_TRUE(SpiceObject::system(SpiceObject::moon).empty());
    EXPECT_EQ(SpiceObject::jupiterSystem().size(), 51u);
    EXPECT_EQ(SpiceObject::saturnSystem().size(), 54u);
    EXPECT_EQ(SpiceObject::origins().size(), 16u);
    EXPECT_EQ(SpiceObject::spacecrafts().size(), 16u);
    EXPECT_EQ(SpiceObject::missionSpacecraft().size(), 7u);
    EXPECT_TRUE(SpiceObject(SpiceObject::giotto).isMissionSpacecraft());
    // Each true adds 1. The property holds for 98 cases, far more than the 16 that spacecrafts()
    // lists, so that list is a selection and cannot stand in for isSpacecraft().
    int spacecraft = 0;
    for (auto o : all) spacecraft += o.isSpacecraft();
    EXPECT_EQ(spacecraft, 98);
    // Object names are found whatever their case, unlike frame names, which must match exactly.
    EXPECT_EQ(SpiceObject::fromName("EARTH")->value(), SpiceObject::earth);
    EXPECT_EQ(SpiceObject::fromName("Earth")->value(), SpiceObject::earth);
    EXPECT_FALSE(SpiceObject::fromName(""));
    EXPECT_FALSE(SpiceObject::fromName("CHIRON"));  // known to the toolkit, not a case
    // A loaded kernel pool that names a host decides its id.
    SpiceToolkit::pcpool("NAIF_BODY_NAME", {"Tavo Host"});
    // The toolkit pairs the two pool variables by position, so "Tavo Host" gets -777. That
    // replaces the built-in -1103 in both directions, from case to id and from id to case.
    SpiceToolkit::pdpool("NAIF_BODY_CODE", {-777});
    EXPECT_EQ(SpiceObject(SpiceObject::tavoHost).rawValue(), -777);
    EXPECT_EQ(SpiceObject::fromRawValue(-777)->value(), SpiceObject::tavoHost);
}

TEST_F(SpiceWrapper, BodyConstantsAndStoredForms) {
    try {
        SpiceObject(SpiceObject::unknown).getGM();
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::invalidSpiceObject);
        EXPECT_EQ(e.message.rfind("getGM():", 0), 0u);
        EXPECT_NE(e.message.find(" Invalid object Unknown"), std::string::npos);
        EXPECT_EQ(e.object->value(), SpiceObject::unknown);
    }
    // The pool holds kilometres and the getters return metres. GM 398600.4 becomes 3.986004e14
    // after a factor of 1e9, and the mean radius is (6378.1 + 6378.1 + 6356.8) / 3 = 6371.0 km, or
    // 6371000 m.
    SpiceToolkit::pdpool("BODY399_GM", {398600.4});
    SpiceToolkit::pdpool("BODY399_RADII", {6378.1, 6378.1, 6356.8});
    EXPECT_NEAR(SpiceObject(SpiceObject::earth).getGM(), 3.986004e14, 1);
    // Doubles near 6e24 lie about 1e9 apart, so a tolerance of 1e6 accepts only the identical
    // value. Another gravitational constant, or another order of rounding, would show here.
    EXPECT_NEAR(SpiceObject(SpiceObject::earth).getMass().value, 3.986004e14 / 6.67408e-11, 1e6);
    EXPECT_NEAR(SpiceObject(SpiceObject::earth).getMeanRadius().value, (6378.1 * 2 + 6356.8) / 3 * 1000, 1e-6);
    // No GM for Mars was put in the pool, and gm() reports that as an empty optional without
    // throwing.
    EXPECT_FALSE(SpiceObject(SpiceObject::mars).gm());
    EXPECT_EQ(bodvcd(399, "RADII").size(), 3u);
    EXPECT_FALSE(bodn2c("NO SUCH BODY"));
    EXPECT_FALSE(bodc2n(123456));
    try {
        recpgr(123456, {1, 0, 0});
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.message, "Undefined body ID 123456");
    }
    // An object is stored as its bare raw value, so changing an id would change the meaning of
    // stored data. Decoding refuses a number that has no case.
    EXPECT_EQ(Support::JSONEncoder().encode(SpiceObject(SpiceObject::saturn)), "699");
    EXPECT_EQ(Support::JSONDecoder().decode<SpiceObject>("699").value(), SpiceObject::saturn);
    EXPECT_THROW(Support::JSONDecoder().decode<SpiceObject>("12345"), Support::DecodingError);
    // Frames.
    EXPECT_EQ(SpiceFrame::allCases().size(), 97u);
    EXPECT_EQ(SpiceFrame::fromName("J2000"), SpiceFrame::j2000);
    // A frame name that is not found gives the undefined frame, not an empty optional as for
    // objects, so callers have to compare against it.
    EXPECT_EQ(SpiceFrame::fromName("j2000"), SpiceFrame::undefined);
    EXPECT_EQ(SpiceFrame::fromName("IAU_MEGACLITE"), SpiceFrame::iau_megaclite);
    // Frame raw values have gaps: 97 cases reach up to 188, and 4 is unused. A raw value therefore
    // cannot serve as an index into allCases().
    EXPECT_EQ(SpiceFrame::fromRawValue(13)->value(), SpiceFrame::galactic);
    EXPECT_FALSE(SpiceFrame::fromRawValue(4));
    EXPECT_EQ(SpiceFrame::fromRawValue(188)->value(), SpiceFrame::iau_vesta);
    EXPECT_FALSE(SpiceFrame::fromRawValue(189));
    EXPECT_EQ(SpiceFrame(SpiceFrame::iau_megaclite).rawValue(), 147);
    EXPECT_EQ(SpiceFrame(SpiceFrame::iau_mars).rawValue(), 148);
    // description() is the mixed-case text with a space after IAU; name() is the upper-case form
    // with underscores, the kind of text that fromName takes.
    EXPECT_EQ(SpiceFrame(SpiceFrame::iau_tempel_1).description(), "IAU Tempel_1");
    EXPECT_EQ(SpiceFrame(SpiceFrame::iau_tempel_1).name(), "IAU_TEMPEL_1");
    EXPECT_EQ(SpiceFrame(SpiceFrame::iau_nereid).longDescription(), "");
    EXPECT_EQ(Support::JSONEncoder().encode(SpiceFrame(SpiceFrame::galactic)), "13");
    EXPECT_EQ(Support::JSONDecoder().decode<SpiceFrame>("1"), SpiceFrame::j2000);
}

// A Julian date and the calendar fields expected for it, from year down to nanosecond. Julian days
// begin at noon, so a fraction of .5 is midnight and .25 is 18:00.
struct JdCase {
    double jd;
    CalendarComponents c;
};

TEST_F(SpiceWrapper, CalendarArithmetic) {
    // Years count astronomically with a year 0 and the Gregorian calendar is carried backwards,
    // which puts Julian date 0 at noon on 24 November of year -4713.
    const JdCase cases[] = {{2451545.0, {2000, 1, 1, 12, 0, 0, 0}},
                            {2451544.5, {2000, 1, 1, 0, 0, 0, 0}},
                            {0.0, {-4713, 11, 24, 12, 0, 0, 0}},
                            {2451545.25, {2000, 1, 1, 18, 0, 0, 0}},
                            {2451545.000011574, {2000, 1, 1, 12, 0, 0, 999994575}}};
    for (const auto& k : cases) {
        const auto c = jd2components(k.jd);
        EXPECT_EQ(std::tie(c.year, c.month, c.day, c.hour, c.minute, c.second),
                  std::tie(k.c.year, k.c.month, k.c.day, k.c.hour, k.c.minute, k.c.second)) << k.jd;
        // Near 2451545 a double moves in steps of 2^-31 day, about 40 microseconds.
        // 2451545.000011574 is stored as 24855 steps past noon, which is 0.999994575 s and not the
        // 0.9999936 s its digits suggest. The tolerance of 2000 ns leaves room for rounding but is
        // far smaller than one step.
        EXPECT_NEAR(static_cast<double>(c.nanosecond), static_cast<double>(k.c.nanosecond), 2000.0) << k.jd;
    }
    // The arguments start with day, month, year, the reverse of CalendarComponents. Midnight on 31
    // December 1999 is one and a half days before 2451545.0, hence 2451543.5.
    EXPECT_EQ(components2jd(1, 1, 2000, 12, 0, 0, 0), 2451545.0);
    EXPECT_EQ(components2jd(31, 12, 1999, 0, 0, 0, 0), 2451543.5);
    EXPECT_EQ(date2jd(jd2date(2455198.0)), 2455198.0);
    EXPECT_EQ(jd2date(2455198.0).iso8601String(), "2010-01-01T12:00:00Z");
    for (auto [y, leap] : std::vector<std::pair<int, bool>>{{1900, false}, {2023, false}, {2000, true}, {2004, true}, {2024, true}, {0, true}, {-1, true}})
        EXPECT_EQ(isLeapYear(y), leap) << y;
    // 1 March is day 31 + 29 + 1 = 61 in a leap year and 60 otherwise; dayAndMonth inverts this,
    // so day 60 is 29 February in 2024 and 1 March in 2023.
    EXPECT_EQ(dayOfYear(1, 3, 2024), 61);
    EXPECT_EQ(dayOfYear(1, 3, 2023), 60);
    EXPECT_EQ(dayAndMonth(60, 2024), (std::pair<std::int64_t, std::int64_t>{29, 2}));
    EXPECT_EQ(dayAndMonth(60, 2023), (std::pair<std::int64_t, std::int64_t>{1, 3}));
    EXPECT_EQ(dayAndMonth(366, 2024), (std::pair<std::int64_t, std::int64_t>{31, 12}));
    EXPECT_THROW(dayOfYear(1, 13, 2024), SpiceError);
    EXPECT_THROW(jd2components(std::nan("")), SpiceError);
}

TEST_F(SpiceWrapper, ToolkitTimeConversions) {
    EXPECT_THROW(et2jd(0.0), SpiceError);  // no leap seconds yet
    furnsh(fixture("naif0012.tls"));
    // Ephemeris time 0 is noon TDB, and UTC then lagged by 32 leap seconds plus 32.184 s. 64.184 /
    // 86400 = 0.00074 day, which gives 2451544.99926.
    EXPECT_NEAR(et2jd(0.0), 2451544.99926, 1e-5);
    EXPECT_NEAR(jd2et(et2jd(0.0)), 0.0, 1e-4);
    // The UTC time is 11:58:55.816, and the default format has day of year and no decimals, so the
    // seconds read 56.
    EXPECT_EQ(et2utc(0.0), "2000-001T11:58:56");
    EXPECT_EQ(jd2utc(2451545.0), "2000-001T12:00:00");
    EXPECT_NEAR(utc2jd("2000-01-01T12:00:00"), 2451545.0, 1e-9);
    // TDB Julian dates carry no leap-second offset: 86400 s is exactly one day after 2451545.0,
    // unlike the result of et2jd.
    EXPECT_NEAR(et2tdbJulianDate(86400.0), 2451546.0, 1e-12);
    EXPECT_NEAR(tdbJulianDate2et(2451546.0), 86400.0, 1e-9);
    EXPECT_EQ(utc2date("2010-01-01T12:00:00").iso8601String(), "2010-01-01T12:00:00Z");
}

TEST_F(SpiceWrapper, SpacecraftClockValues) {
    furnsh(fixture("naif0012.tls"));
    // A clock of seconds and 1/65536 ticks for the Tavo host, counting TDB seconds from J2000.
    furnsh(SpiceTestSky::write("tavo.tsc", "\\begindata\nSCLK_KERNEL_ID = ( @2000-01-01 )\nSCLK_DATA_TYPE_1103 = ( 1 )\n"
        "SCLK01_TIME_SYSTEM_1103 = ( 1 )\nSCLK01_N_FIELDS_1103 = ( 2 )\nSCLK01_MODULI_1103 = ( 4294967296 65536 )\n"
        "SCLK01_OFFSETS_1103 = ( 0 0 )\nSCLK01_OUTPUT_DELIM_1103 = ( 2 )\nSCLK_PARTITION_START_1103 = ( 0 )\n"
        "SCLK_PARTITION_END_1103 = ( 2.8147497671065E+14 )\nSCLK01_COEFFICIENTS_1103 = ( 0 0 1 )\n"));
    const SpiceObject tavo = SpiceObject::tavoHost;
    // Half a second is 32768 of the clock's 65536 ticks, so the expected texts can be read off
    // directly.
    const double et = 123456789.0 + 32768.0 / 65536.0;
    EXPECT_EQ(*sce2s(tavo.spiceId(), et), "1/0123456789:32768");
    // The decimal clock value counts a tick as 1.526e-5 s, slightly more than 1/65536. 32768 ticks
    // thus add 0.50003968, not 0.5, and sclkText and sclk2et divide by the same length to get the
    // ticks back.
    EXPECT_NEAR(et2sclk(et, tavo), 123456789.50003968, 1e-6);
    EXPECT_EQ(sclkText(123456789.50003968, 1, false, tavo), "1/123456789:32768");
    EXPECT_NEAR(sclk2et(123456789.50003968, 1, false, tavo), et, 1e-6);
    // At that tick length 65531 ticks come to 1.000003, which carries into the seconds: 10 becomes
    // 11, and the remainder is less than one tick.
    EXPECT_EQ(sclkText(et2sclk(10.0 + 65531.0 / 65536.0, tavo), 1, false, tavo), "1/11:0");
    // The integer overload takes seconds and ticks separately and avoids the decimal tick length:
    // 5 + 32768 / 65536 = 5.5.
    EXPECT_NEAR(sclk2et(std::int64_t{5}, std::int64_t{32768}, 1, tavo), 5.5, 1e-9);
    // The Qor host's clock text is one decimal number.
    EXPECT_EQ(sclkText(987.125, 1, true, SpiceObject::qorHost), "1/987.000");
    EXPECT_EQ(sclkText(987.125, 1, false, SpiceObject::qorHost), "1/987.125");
    EXPECT_EQ(sclkText(987.0, 1, false, SpiceObject::qorHost), "1/987.0");
    double stored = 0;
    EXPECT_THROW(jd2sclk(2451545.0, SpiceObject::galileo, stored), SpiceError);  // no clock for Galileo
    EXPECT_NEAR(stored, 64.184, 1e-3);  // the ephemeris time was delivered first
    EXPECT_THROW(splitSclk(std::nan(""), sclkTickLength), SpiceError);
}

TEST_F(SpiceWrapper, KernelPoolLoadsMetaKernelsAndUnloadsEachHandleOnce) {
    const auto meta = SpiceTestSky::metaKernel();
    SpiceKernelPool::loadMetaKernel(meta);
    EXPECT_TRUE(SpiceKernelPool::isMetaKernelLoaded());
    EXPECT_EQ(SpiceKernelPool::metaKernel(), std::filesystem::path(meta));
    SpiceKernelPool::loadMetaKernel(meta);  // the same: nothing happens
    // A count of 1 after two loads shows that the second one was skipped.
    EXPECT_EQ(ktotal(SpiceKernelType::spk), 1);
    const auto other = SpiceTestSky::write("other.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + fixture("naif0012.tls") + "' )\n");
    SpiceKernelPool::loadMetaKernel(other);
    // Loading a different meta-kernel first unloads the previous one with the kernels it brought
    // in. The new one lists only leap seconds, so no SPK remains.
    EXPECT_EQ(ktotal(SpiceKernelType::spk), 0);
    EXPECT_EQ(ktotal(SpiceKernelType::meta), 1);
    SpiceKernelPool::unloadMetaKernel();
    EXPECT_FALSE(SpiceKernelPool::isMetaKernelLoaded());
    EXPECT_EQ(ktotal(SpiceKernelType::all), 0);
    // Individual kernels.
    const auto spk = std::filesystem::path(fixture("de430sub.bsp"));
    SpiceKernelPool::unloadSpk(spk);  // never loaded: nothing happens
    SpiceKernelPool::loadSpk(spk);
    EXPECT_EQ(SpiceKernelPool::spkHandles().count(spk), 1u);
    EXPECT_NO_THROW(spkezp(SpiceObject::moon, 244300000.0, "J2000", "NONE", SpiceObject::earth));
    SpiceKernelPool::unloadSpk(spk);
    // The same request worked while the file was loaded, so the failure shows that unloadSpk
    // really released it in the toolkit.
    EXPECT_THROW(spkezp(SpiceObject::moon, 244300000.0, "J2000", "NONE", SpiceObject::earth), SpiceError);
    // A second unload must not hand a stale handle to the toolkit, which may
    // since have given it to another file.
    const int otherHandle = spklef(fixture("130220AP_SE_13043_13073.bsp"));
    SpiceKernelPool::unloadSpk(spk);
    // With de430sub.bsp gone, only the file behind otherHandle can answer this request. It would
    // fail if the second unload had released that handle.
    EXPECT_NO_THROW(spkezp(SpiceObject::moon, 414000000.0, "J2000", "NONE", SpiceObject::earth)) << otherHandle;
    EXPECT_THROW(SpiceKernelPool::loadCk(fixture("de430sub.bsp")), SpiceError);
}

TEST_F(SpiceWrapper, ArticulationKernelIsAStepFunction) {
    furnsh(fixture("naif0012.tls"));
    EXPECT_THROW(SpiceKernelPool::getArticulation(0), SpiceError);
    // The blank line between the records and the missing newline at the end are deliberate input:
    // both records must still be read.
    const auto path = SpiceTestSky::write("articulation.txt", "2004-07-01T00:00:00 10.5\n\n2004-07-02T00:00:00 20.9");
    SpiceKernelPool::loadArticulationKernel(path);
    const double first = utc2et("2004-07-01T00:00:00"), last = utc2et("2004-07-02T00:00:00");
    // Before the first record the answer is -1. From its epoch on the value is 10, as 10.5 loses
    // its fraction.
    EXPECT_EQ(SpiceKernelPool::getArticulation(first - 10), -1);
    EXPECT_EQ(SpiceKernelPool::getArticulation(first), 10);
    EXPECT_EQ(SpiceKernelPool::getArticulation(first + 3600), 10);
    // A later record takes effect only after its own epoch: exactly at it the previous value still
    // holds, and 20 appears once the time has passed.
    EXPECT_EQ(SpiceKernelPool::getArticulation(last), 10);
    EXPECT_EQ(SpiceKernelPool::getArticulation(last + 10), 20);
    // Loading replaces the earlier table. Fractions are cut toward zero, so -7.9 gives -7 and not
    // -8, and a value that is not a number reads as 0.
    SpiceKernelPool::loadArticulationKernel(SpiceTestSky::write("negative.txt", "2004-07-01T00:00:00 -7.9\n2004-07-02T00:00:00 x\n"));
    EXPECT_EQ(SpiceKernelPool::getArticulation(first + 1), -7);
    EXPECT_EQ(SpiceKernelPool::getArticulation(last + 1), 0);
    try {
        // There is no comment syntax: the first word of a line is read as a time, so "#" makes the
        // load fail.
        SpiceKernelPool::loadArticulationKernel(SpiceTestSky::write("comment.txt", "# comment\n2004-07-01T00:00:00 1\n"));
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::spiceError);
    }
    // A failed load leaves no table behind, neither the new records nor those of negative.txt, so
    // the lookup throws instead of giving old values.
    EXPECT_THROW(SpiceKernelPool::getArticulation(first), SpiceError);
    try {
        SpiceKernelPool::loadArticulationKernel("/nonexistent/articulation.txt");
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::articulationDataNotFound);
    }
}

TEST_F(SpiceWrapper, EventTimesConvertAndStore) {
    const EventTime byDay(2455198.0, EventTime::Reference::date);
    EXPECT_EQ(byDay.date().iso8601String(), "2010-01-01T12:00:00Z");
    EXPECT_FALSE(byDay.stripSclkSubseconds);
    EXPECT_EQ(byDay.julianDay(), 2455198.0);
    // et() reports a missing conversion as an empty optional, while getEt() throws with the
    // reason.
    EXPECT_FALSE(byDay.et());  // no kernels
    try {
        byDay.getEt();
        FAIL();
    } catch (const SpiceError& e) {
        EXPECT_EQ(e.kind, SpiceError::ErrorKind::spiceDataNotLoaded);
    }
    EventTime clock = EventTime::fromSclk(1.5e9);
    EXPECT_TRUE(clock.stripSclkSubseconds);  // the Qor host's default
    // The keys and the numbers for the reference, 0 for a date and 1 for a clock value, are the
    // stored form. Renaming or renumbering them would make stored events unreadable.
    EXPECT_EQ(Support::JSONEncoder().encode(clock),
              R"({"reference":1,"_date":null,"stripSclkSubseconds":true,"_sclk":1500000000})");
    EXPECT_FALSE(clock.sclk());
    EXPECT_THROW(clock.date(), SpiceError);  // no kernels: an error, not today
    clock.setSclk(2.0e9);
    // Without kernels sclk() is empty even for an event made from a clock value; the raw number
    // remains available in sclkStored.
    EXPECT_EQ(clock.sclkStored, 2.0e9);
    // A null date and an absent clock value are accepted and leave the event without a Julian day,
    // but an unknown reference number is refused.
    const auto decoded = Support::JSONDecoder().decode<EventTime>(R"({"reference":0,"_date":null,"stripSclkSubseconds":false})");
    EXPECT_FALSE(decoded.julianDay());
    EXPECT_THROW(Support::JSONDecoder().decode<EventTime>(R"({"reference":2,"stripSclkSubseconds":false})"), Support::DecodingError);
    const EventTime fields(2010, 1, 1, 12, 0, 30.25f);
    EXPECT_EQ(fields.date().iso8601String(true), "2010-01-01T12:00:30.250Z");
    // With kernels loaded.
    SpiceKernelPool::loadMetaKernel(SpiceTestSky::metaKernel());
    // byDay was created, and failed to convert, before the kernels were loaded. It converts now,
    // so the failure was not kept.
    EXPECT_NEAR(byDay.getEt(), jd2et(2455198.0), 1e-6);
    EventTime moved = byDay;
    // Setting the ephemeris time of an event with a date reference rewrites its Julian day. The
    // event is a copy, so byDay stays as it was.
    moved.setEt(0.0);
    EXPECT_NEAR(*moved.julianDay(), et2jd(0.0), 1e-9);
    EXPECT_THROW(EventTime::fromUtc("not a time", EventTime::Reference::date), SpiceError);
}

// Each part of the wrapper logs under its own category of the Spice logs.
TEST_F(SpiceWrapper, KernelPoolAndEventTimesLogUnderTheirOwnCategories) {
    TestLog::LogCapture pool("Spice.SpiceKernelPool"), times("Spice.EventTime");
    SpiceKernelPool::loadSpk(fixture("de430sub.bsp"));
    SpiceKernelPool::unloadSpk(fixture("de430sub.bsp"));
    EXPECT_THROW(EventTime(2455198.0, EventTime::Reference::date).getEt(), SpiceError);
    EXPECT_TRUE(pool.contains("Loaded SPK de430sub.bsp"));
    EXPECT_TRUE(pool.contains("Unloaded SPK de430sub.bsp"));
    EXPECT_TRUE(times.contains("Spice data not loaded!"));
    // The exact counts also show that neither category received lines from the other.
    EXPECT_EQ(pool.lines().size(), 2u);
    EXPECT_EQ(times.lines().size(), 1u);
}

// Dates from calendar fields are exact to the nanosecond the fields carry;
// the reference is the C library's timegm for the whole seconds.
TEST_F(SpiceWrapper, EventTimeFromCalendarFieldsIsExact) {
    struct FieldsCase {
        int year, month, day, hour, minute;
        float second;
    };
    const FieldsCase cases[] = {{2010, 1, 1, 12, 0, 0.0f},    {2010, 1, 1, 12, 0, 30.25f}, {1999, 12, 31, 23, 59, 59.5f},
                                {2024, 2, 29, 0, 0, 0.001f},  {1970, 1, 1, 0, 0, 0.0f},    {2031, 7, 15, 6, 7, 8.123456f},
                                {2001, 1, 1, 0, 0, 0.0f},     {2100, 3, 1, 18, 30, 59.999f}};
    for (const auto& c : cases) {
        // The braces zero the fields not set below. tm counts years from 1900 and months from 0,
        // and timegm reads the fields as UTC.
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = static_cast<int>(c.second);
        const float fraction = c.second - std::floor(c.second);
        // The fraction is scaled in float and then cut to whole nanoseconds, and the expected
        // value must round the same way to compare equal. 59.999f, for example, gives 999000576
        // ns, not 999000000.
        const auto ns = static_cast<std::int64_t>(fraction * 1e9f);
        const double expected = static_cast<double>(::timegm(&tm)) - Support::Date::timeIntervalBetween1970AndReferenceDate +
                                static_cast<double>(ns) / 1e9;
        const EventTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // Compared for exact equality, so adding the whole seconds and the fraction in another
        // order could already fail in the last bit.
        EXPECT_EQ(t.date().timeIntervalSinceReferenceDate(), expected) << c.year << "-" << c.month << "-" << c.day << " " << c.second;
    }
    EXPECT_EQ(EventTime(2010, 1, 1, 12, 0, 0.0f).date().iso8601String(), "2010-01-01T12:00:00Z");
}

// The Qt application runs in the user's locale; in a German one the C
// library reads "32.184" as 32 and writes 0.5 as "0,5". Kernels, time texts and
// tables must read and write the same numbers there as in the C locale.
TEST_F(SpiceWrapper, NumbersReadAndWrittenAlikeUnderADecimalCommaLocale) {
    furnsh(fixture("naif0012.tls"));
    const double et = utc2et("2004-07-01T06:30:15.25");
    const std::string julian = *Spice::et2utc(et, "J", 12), calendar = *Spice::et2utc(et, "ISOC", 3);
    const double jd = et2jd(et), back = jd2et(jd);
    // The reference values are complete at this point. Clearing the pool makes the leap-seconds
    // kernel be parsed anew under the other locale, instead of reusing numbers already read.
    SpiceToolkit::kclear();

    SpiceTestSupport::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    furnsh(fixture("naif0012.tls"));  // DELTET/DELTA_T_A = 32.184
    EXPECT_EQ(utc2et("2004-07-01T06:30:15.25"), et);
    EXPECT_EQ(*Spice::et2utc(et, "J", 12), julian);
    EXPECT_EQ(*Spice::et2utc(et, "ISOC", 3), calendar);
    // A fixed text as well, since comparing the two runs would miss an error common to both.
    EXPECT_EQ(calendar, "2004-07-01T06:30:15.250");
    EXPECT_EQ(et2jd(et), jd);
    EXPECT_EQ(jd2et(jd), back);
    ldpool(SpiceTestSky::write("numbers.tk", "\\begindata\nNUMBERS = ( 1.5D3, -3.25E-1, 0.5 )\n"));
    // Kernels may write exponents with D, so 1.5D3 is 1500.
    EXPECT_EQ(SpiceToolkit::gdpool("NUMBERS"), (std::vector<double>{1500.0, -0.325, 0.5}));
    // The articulation kernel stores each record's Julian date: half a day
    // lost to "JD 2453187,5" would put the first record at noon the day before.
    SpiceKernelPool::loadArticulationKernel(SpiceTestSky::write("articulation.txt", "2004-07-01T00:00:00 10.5\n2004-07-02T00:00:00 20.9\n"));
    // The first record is at 2453187.5, midnight on 1 July. Cut to 2453187 it would start at noon
    // on 30 June, and this time, 18:00 that day, would give 10 instead of -1.
    EXPECT_EQ(SpiceKernelPool::getArticulation(utc2et("2004-06-30T18:00:00")), -1);
    EXPECT_EQ(SpiceKernelPool::getArticulation(utc2et("2004-07-02T06:00:00")), 20);
    SensitiveAreaTable table;
    ASSERT_TRUE(table.importText(SpiceTestSky::write("areas.tab", "10.5 1.25\n20 2.5\n")));
    EXPECT_EQ(table.angle, (std::vector<float>{10.5f, 20.0f}));
    EXPECT_EQ(table.sensitiveArea, (std::vector<float>{1.25f, 2.5f}));
    // Messages name epochs with a decimal point too.
    double lt = 0;
    // No SPK is loaded, so this fails on purpose. Calling the toolkit directly leaves the error
    // pending instead of throwing, which lets the message be read before reset() clears it.
    SpiceToolkit::spkez(301, 330.5, "J2000", "NONE", 399, lt);
    EXPECT_NE(SpiceToolkit::getmsg("LONG").find("epoch 330.5."), std::string::npos) << SpiceToolkit::getmsg("LONG");
    SpiceToolkit::reset();
}

} // namespace
