/*
 * Checks two stored record types and their JSON forms. An Evaluation is an object that writes all
 * its keys, absent values as null, and refuses to load without an identity and a reference flag. A
 * CalibrationState is a set of bits in a signed 64-bit integer, written as a bare number. The
 * tests build values, encode and decode them, and compare the results, including what the mutating
 * set operations return.
 */
#include <string>

#include <gtest/gtest.h>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "events/records/CalibrationState.hpp"
#include "events/records/Evaluation.hpp"

namespace {

using Events::CalibrationState;
using Events::Evaluation;

TEST(Evaluation, MadeWithoutIdentityGetsAFreshOne) {
    // With no identity given the constructor makes one, and two such records must not share it.
    const Evaluation a(std::nullopt, std::nullopt, {}, false, std::nullopt);
    const Evaluation b(std::nullopt, std::nullopt, {}, false, std::nullopt);
    ASSERT_TRUE(a.id());
    ASSERT_TRUE(b.id());
    EXPECT_NE(*a.id(), *b.id());
}

TEST(Evaluation, WritesAllElevenKeysAndReadsBack) {
    const Evaluation only(std::nullopt, std::nullopt, {}, true, std::nullopt);
    const auto json = Support::JSONEncoder().encode(only);
    // Comparing the whole text fixes the key order as well, and shows that absent values are
    // written as null, not left out.
    EXPECT_EQ(json, "{\"id\":\"" + only.id()->uuidString() +
                        "\",\"isMlReference\":true,\"mlType\":null,\"mlType0\":null,\"mlType1\":null,"
                        "\"mlType2\":null,\"mlType3\":null,\"mlType4\":null,\"mlType5\":null,\"mlType6\":null,"
                        "\"userTypeID\":null}");
    const auto back = Support::JSONDecoder().decode<Evaluation>(json);
    EXPECT_EQ(back.id(), only.id());
    EXPECT_TRUE(back.isMlReference());
    EXPECT_FALSE(back.mlType());
    EXPECT_FALSE(back.userTypeID());

    Evaluation::TypeValues types{};
    // One slot is filled and its neighbour checked empty, so an index that slipped against the
    // mlType keys would be noticed.
    types[3] = 0.25;
    const Evaluation full(Support::UUID(), 2.5, types, false, Support::UUID());
    const auto fullBack = Support::JSONDecoder().decode<Evaluation>(Support::JSONEncoder().encode(full));
    EXPECT_EQ(fullBack.mlType(), 2.5);
    EXPECT_EQ(fullBack.mlTypeValue(3), 0.25);
    EXPECT_FALSE(fullBack.mlTypeValue(4));
    EXPECT_EQ(fullBack.userTypeID(), full.userTypeID());
}

TEST(Evaluation, IdentityAndReferenceFlagAreRequired) {
    const std::string id = R"("id": "6A3F1C2E-9B7D-4E11-8F00-1234567890AB")";
    // One fault per text: no flag, no id, a null id, a number for the flag, a string for a number.
    // Missing mlType keys are no fault.
    const std::string failing[] = {
        "{" + id + R"(, "mlType": 1.0})",
        R"({"isMlReference": false})",
        R"({"id": null, "isMlReference": false})",
        "{" + id + R"(, "isMlReference": 1})",
        "{" + id + R"(, "isMlReference": false, "mlType2": "x"})",
    };
    for (const auto& json : failing)
        EXPECT_THROW(Support::JSONDecoder().decode<Evaluation>(json), Support::DecodingError) << json;
    // An unknown key is ignored, and absent optional keys read as empty.
    const auto e = Support::JSONDecoder().decode<Evaluation>("{" + id + R"(, "isMlReference": false, "extra": 1})");
    EXPECT_FALSE(e.mlType());
}

TEST(CalibrationState, SetAlgebraOnTheBits) {
    CalibrationState five(5);
    EXPECT_TRUE(five.contains(CalibrationState(1)));
    EXPECT_TRUE(five.contains(CalibrationState(4)));
    EXPECT_FALSE(five.contains(CalibrationState(2)));
    // The operand 6 is 4 + 2, so against 5 the shared bit is 4 and the differing ones are 1 and 2,
    // giving 3. These calls return new sets and leave five as it is.
    EXPECT_EQ(five.unionWith(CalibrationState(2)).rawValue(), 7);
    EXPECT_EQ(five.intersection(CalibrationState(6)).rawValue(), 4);
    EXPECT_EQ(five.symmetricDifference(CalibrationState(6)).rawValue(), 3);
    EXPECT_EQ(five.subtracting(CalibrationState(4)).rawValue(), 1);
    EXPECT_TRUE(CalibrationState(1).isSubset(five));
    EXPECT_TRUE(five.isDisjoint(CalibrationState(2)));
    EXPECT_TRUE(CalibrationState().isEmpty());
    EXPECT_EQ((CalibrationState{CalibrationState(1), CalibrationState(8)}).rawValue(), 9);

    // From here the calls change five, so their order matters. Removing returns what was taken
    // out, or nothing if it was absent.
    EXPECT_EQ(five.remove(CalibrationState(4)), CalibrationState(4));
    EXPECT_EQ(five.rawValue(), 1);
    EXPECT_EQ(five.remove(CalibrationState(2)), std::nullopt);
    // five goes from 1 to 3. Inserting a set that is already contained reports false and changes
    // nothing.
    EXPECT_EQ(five.insert(CalibrationState(3)), std::make_pair(true, CalibrationState(3)));
    EXPECT_EQ(five.insert(CalibrationState(1)).first, false);
    // update returns the overlap with the old value: 3 and 6 share 2, and the union is 7. Without
    // an overlap it returns nothing.
    EXPECT_EQ(five.update(CalibrationState(6)), CalibrationState(2));
    EXPECT_EQ(five.rawValue(), 7);
    EXPECT_EQ(CalibrationState().update(CalibrationState(2)), std::nullopt);
}

TEST(CalibrationState, NamedOptionsAndBareIntegerForm) {
    EXPECT_EQ(CalibrationState::stretchFitted.rawValue(), 2048);
    EXPECT_EQ(CalibrationState::targetWaveformFitted.rawValue(), 0x20000);
    EXPECT_EQ(CalibrationState::ionGridWaveformFitted.rawValue(), 0x100000);
    EXPECT_EQ(CalibrationState::gridSensorFitted.rawValue(), 0x800000);
    EXPECT_EQ(CalibrationState::projectileOrigin.rawValue(), 1073741824);
    // The top bit is the sign bit, so this option is the smallest int64_t.
    EXPECT_EQ(CalibrationState::bit63.rawValue(), std::numeric_limits<int64_t>::min());

    EXPECT_EQ(Support::JSONEncoder().encode(CalibrationState(5)), "5");
    // Negative numbers are valid bit patterns: -3 has each bit set except the one worth 2.
    EXPECT_EQ(Support::JSONDecoder().decode<CalibrationState>("-3").rawValue(), -3);
    EXPECT_THROW(Support::JSONDecoder().decode<CalibrationState>("{\"rawValue\": 5}"), Support::DecodingError);
}

} // namespace
