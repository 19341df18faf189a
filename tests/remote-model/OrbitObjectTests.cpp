/*
 * Checks the mapping between integer codes, names and OrbitObject values. Each sampled code is
 * looked up directly and also sent through JSON inside a one-field record, so the plain functions
 * and the record coding must agree. A sweep over the enumerators then looks for clashes, and the
 * last test covers the host codes and the parser for the table that supplies them.
 */
#include <set>

#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/HaldenModelsError.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/OrbitObject.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;

namespace {
// Wraps the value in a record so that decode and encode can be applied to it.
struct Holder {
    OrbitObject v = OrbitObject::unknown;
    static constexpr auto fields() { return std::tuple(field("v", &Holder::v)); }
};
} // namespace

TEST(OrbitObject, CodesNameTheirObjects) {
    // 9999 is the code of unknown itself, so reading it succeeds and gives unknown.
    const std::pair<int64_t, OrbitObject> known[] = {
        {3, OrbitObject::earthBarycenter},
        {399, OrbitObject::earth},
        {301, OrbitObject::moon},
        {10, OrbitObject::sun},
        {0, OrbitObject::solarSystemBarycenter},
        {9999, OrbitObject::unknown},
        {550, OrbitObject::herse},
        {653, OrbitObject::aegaeon},
        {727, OrbitObject::cupid},
        {813, OrbitObject::neso},
        {903, OrbitObject::hydra},
        {-650, OrbitObject::europa_orbiter},
        {-1000, OrbitObject::apex},
        {-1007, OrbitObject::plasmaRam},
        {-82, OrbitObject::qorHost},
        {-550, OrbitObject::ars96},
        {199, OrbitObject::mercury},
    };
    for (const auto& [code, object] : known) {
        SCOPED_TRACE(code);
        EXPECT_EQ(orbitObjectFromRawValue(code), object);
        EXPECT_EQ(rawValue(object), code);
        EXPECT_EQ(decode<Holder>("{\"v\":" + std::to_string(code) + "}").v, object);
        EXPECT_EQ(encode(Holder{object}), "{\"v\":" + std::to_string(code) + "}");
    }
    // Most of these sit beside a listed code, such as 551 after 550. 9998 and 10000 surround 9999
    // and still fail: in a record, an unlisted code is an error and does not turn into unknown.
    for (const char* text : {"11", "100", "200", "551", "654", "728", "904", "9998", "10000", "-2", "-1001", "-1002",
                             "-1006", "\"earth\"", "3.5"}) {
        SCOPED_TRACE(text);
        const auto error = decodingError<Holder>(std::string("{\"v\":") + text + "}");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Support::DecodingError::Kind::dataCorrupted);
    }
}

TEST(OrbitObject, AllCodesAndNamesAreDistinctAndNamesRoundTrip) {
    std::set<int64_t> codes;
    // The cast needs enumerators that run from 0 without gaps; the index is not the code.
    for (size_t i = 0; i < orbitObjectCount; ++i) {
        const auto object = OrbitObject(i);
        codes.insert(rawValue(object));
        EXPECT_EQ(orbitObjectFromName(caseName(object)), object) << caseName(object);
        EXPECT_EQ(orbitObjectFromRawValue(rawValue(object)), object);
    }
    // The set drops repeats, so two objects sharing a code would make it smaller. Adding an object
    // means raising this number.
    EXPECT_EQ(codes.size(), 273u);
    EXPECT_EQ(orbitObjectFromName("lunar_prospector"), OrbitObject::lunar_prospector);
    // Lookup by name is case-sensitive and answers unknown for a name it cannot match.
    EXPECT_EQ(orbitObjectFromName("Earth"), OrbitObject::unknown);
    EXPECT_EQ(orbitObjectFromName(""), OrbitObject::unknown);
}

TEST(OrbitObject, HostSpacecraftComeFromTheShippedTable) {
    // The shipped table holds the project's placeholders.
    EXPECT_EQ(rawValue(OrbitObject::qorHostLab), -1101);
    EXPECT_EQ(rawValue(OrbitObject::qorHostSimulation), -1102);
    EXPECT_EQ(rawValue(OrbitObject::tavoHost), -1103);
    EXPECT_EQ(rawValue(OrbitObject::rumaHost), -1104);
    // An orbit record naming a host decodes.
    EXPECT_EQ(decode<Holder>("{\"v\":-1104}").v, OrbitObject::rumaHost);

    const auto codes = parseHostSpacecraftTable(
        R"({"hosts":{"qorHostLab":-2001,"qorHostSimulation":-2002,"tavoHost":-2003,"rumaHost":-2004}})");
    EXPECT_EQ(codes.tavoHost, -2003);

    // The first five rows each spoil one thing in the table accepted above; an extra key is
    // refused just as a missing one is. Text that is not JSON must surface as HaldenModelsError
    // too.
    const char* refused[] = {
        R"({"hosts":{"qorHostLab":-82,"qorHostSimulation":-2002,"tavoHost":-2003,"rumaHost":-2004}})",   // qorHost's
        R"({"hosts":{"qorHostLab":399,"qorHostSimulation":-2002,"tavoHost":-2003,"rumaHost":-2004}})",   // earth's
        R"({"hosts":{"qorHostLab":-2001,"qorHostSimulation":-2001,"tavoHost":-2003,"rumaHost":-2004}})", // twice
        R"({"hosts":{"qorHostLab":-2001,"tavoHost":-2003,"rumaHost":-2004}})",                           // missing
        R"({"hosts":{"qorHostLab":-2001,"qorHostSimulation":-2002,"tavoHost":-2003,"rumaHost":-2004,"x":1}})",
        R"({"hosts":{"qorHostLab":"-2001"}})",
        R"({"hosts":[]})",
        R"(not json)",
        R"({})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseHostSpacecraftTable(text), HaldenModelsError);
    }
}
