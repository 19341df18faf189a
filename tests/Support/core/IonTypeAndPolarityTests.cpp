/*
 * Pins the numbers and texts behind two small enumerations, which reach databases and JSON as raw
 * integers. The two routes treat unknown numbers differently: a database column falls back to a
 * default case, while the JSON decoder throws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/values/Polarity.hpp"

using Support::IonType;
using Support::Polarity;

// Both lists run 1, 0, 2 in raw values, so a case's place in the list must not be taken for its
// raw value. A number without a case, such as 3 or -1, gives an empty result.
TEST(IonTypeAndPolarity, CaseOrderIsNotRawValueOrder) {
    EXPECT_EQ(Support::allCases<IonType>(), (std::vector{IonType::anion, IonType::cation, IonType::undefined}));
    EXPECT_EQ(Support::allCases<Polarity>(), (std::vector{Polarity::positive, Polarity::negative, Polarity::dual}));
    std::vector<int64_t> ionRaw, polarityRaw;
    for (auto c : Support::allCases<IonType>()) ionRaw.push_back(Support::rawValue(c));
    for (auto c : Support::allPolarities) polarityRaw.push_back(Support::rawValue(c));
    EXPECT_EQ(ionRaw, (std::vector<int64_t>{1, 0, 2}));
    EXPECT_EQ(polarityRaw, (std::vector<int64_t>{1, 0, 2}));
    EXPECT_EQ(Support::fromRaw<IonType>(int64_t{1}), IonType::anion);
    EXPECT_FALSE(Support::fromRaw<IonType>(int64_t{3}));
    EXPECT_FALSE(Support::fromRaw<Polarity>(int64_t{-1}));
}

TEST(IonTypeAndPolarity, Descriptions) {
    EXPECT_EQ(Support::description(Polarity::dual), "Dual Polarity");
    EXPECT_EQ(Support::description(Polarity::negative), "Negative Polarity");
    EXPECT_EQ(Support::description(IonType::undefined), "Undefined");
    EXPECT_EQ(Support::description(IonType::cation), "Cation");
}

TEST(IonTypeAndPolarity, DatabaseValuesFallBackInsteadOfFailing) {
    using IonColumn = Support::DatabaseValue<IonType>;
    using PolarityColumn = Support::DatabaseValue<Polarity>;
    EXPECT_EQ(IonColumn::declaredDatatype, "INTEGER");
    EXPECT_EQ(IonColumn::toDatabase(IonType::undefined), 2);
    // Unknown numbers become cation, whose raw value is 0, so 7 and 0 read alike. Polarity falls
    // back to positive, raw value 1, and there 7 and 0 differ.
    EXPECT_EQ(IonColumn::fromDatabase(7), IonType::cation);
    EXPECT_EQ(IonColumn::fromDatabase(0), IonType::cation);
    EXPECT_EQ(IonColumn::fromDatabase(1), IonType::anion);
    EXPECT_EQ(PolarityColumn::fromDatabase(7), Polarity::positive);
    EXPECT_EQ(PolarityColumn::fromDatabase(0), Polarity::negative);
    EXPECT_EQ(PolarityColumn::toDatabase(Polarity::dual), 2);
}


TEST(IonTypeAndPolarity, KeyedCodingIsTheBareRawValue) {
    Support::JSONEncoder encoder;
    Support::JSONDecoder decoder;
    EXPECT_EQ(encoder.encode(IonType::cation), "0");
    EXPECT_EQ(encoder.encode(std::vector{Polarity::positive, Polarity::dual}), "[1,2]");
    EXPECT_EQ(decoder.decode<IonType>("1"), IonType::anion);
    EXPECT_EQ(decoder.decode<Polarity>("0"), Polarity::negative);
    // Well-formed integers without a case count as corrupted data; a string where the integer
    // belongs, as tried further down, is a type mismatch.
    for (const char* bad : {"3", "-1"}) {
        try {
            (void)decoder.decode<IonType>(bad);
            // FAIL returns from the test and throws nothing, so the handler below does not see it.
            FAIL() << bad;
        } catch (const Support::DecodingError& error) {
            EXPECT_EQ(error.kind(), Support::DecodingError::Kind::dataCorrupted) << bad;
        }
    }
    try {
        (void)decoder.decode<Polarity>("\"positive\"");
        FAIL();
    } catch (const Support::DecodingError& error) {
        EXPECT_EQ(error.kind(), Support::DecodingError::Kind::typeMismatch);
    }
}
