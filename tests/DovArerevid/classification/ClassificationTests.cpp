/*
 * Pins down how the classification enums are stored, shown and ordered. Three numberings are kept
 * apart: the raw value written to JSON, the sort index used for display, and the order of
 * declaration that allCases follows. Reading JSON rejects unknown raw values with an error,
 * whereas look-ups by text or sort index fall back to a default case or give an empty result,
 * depending on the enum.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DovArerevid/classification/DustOrigin.hpp"
#include "DovArerevid/classification/EventType.hpp"
#include "DovArerevid/classification/ImpactTarget.hpp"
#include "DovArerevid/classification/ImpactType.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace DovArerevid;

namespace {

// Decodes text that is expected to fail and hands back the kind of error, so that callers can tell
// an unknown number from a wrong JSON type.
template <typename E>
Support::DecodingError::Kind decodingFailure(const char* json) {
    try {
        (void)Support::JSONDecoder().decode<E>(json);
    } catch (const Support::DecodingError& error) {
        return error.kind();
    }
    // ADD_FAILURE records the failure without leaving the function. The value returned next is
    // therefore just a filler: the test has failed even if the caller was expecting dataCorrupted.
    ADD_FAILURE() << json << " decoded";
    return Support::DecodingError::Kind::dataCorrupted;
}

} // namespace

TEST(Classification, RawValuesCodeBareAndOnlyKnownOnesRead) {
    Support::JSONEncoder encoder;
    Support::JSONDecoder decoder;
    EXPECT_EQ(encoder.encode(DustOrigin::artificial), "100");
    // Inside an array the values stay bare numbers too, in the order of the vector and not sorted.
    EXPECT_EQ(encoder.encode(std::vector{EventType::wrongQD, EventType::altTargetImpact}), "[10,8]");
    EXPECT_EQ(encoder.encode(Quality::excellent), "5");
    EXPECT_EQ(decoder.decode<DustOrigin>("100"), DustOrigin::artificial);
    EXPECT_EQ(decoder.decode<ImpactTarget>("9"), ImpactTarget::testpulse);
    EXPECT_EQ(decoder.decode<ImpactType>("5"), ImpactType::iceAccelerator);
    EXPECT_EQ(decoder.decode<Quality>("0"), Quality::notApplicable);
    using Kind = Support::DecodingError::Kind;
    // The raw values of DustOrigin have gaps: 100 is read above while 11 is refused, so a check
    // against the largest value would not be enough. For EventType 11 is one past wrongQD, which
    // is 10.
    EXPECT_EQ(decodingFailure<DustOrigin>("11"), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure<EventType>("11"), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure<ImpactTarget>("10"), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure<ImpactType>("6"), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure<ImpactType>("-1"), Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure<Quality>("6"), Kind::dataCorrupted);
    // A string fails on its JSON type before any raw value is compared, hence the other kind of
    // error.
    EXPECT_EQ(decodingFailure<EventType>("\"Noise\""), Kind::typeMismatch);
}

TEST(Classification, DisplayTextsAsWritten) {
    EXPECT_EQ(description(ImpactTarget::unknown), "Unkown");
    EXPECT_EQ(description(DustOrigin::unknown), "Unknown");
    EXPECT_EQ(description(ImpactType::unknown), "Unknown");
    EXPECT_EQ(description(EventType::altTargetImpact), "Sec. Target Impact");
    EXPECT_EQ(description(Quality::notApplicable), "N/A");
    EXPECT_EQ(dustOriginFromDescription("Saturn/IDP"), DustOrigin::saturnIDP);
    // Texts are matched with their case. DustOrigin and ImpactType answer a text they do not know
    // with unknown, while EventType gives an empty optional.
    EXPECT_EQ(dustOriginFromDescription("saturn/idp"), DustOrigin::unknown);
    EXPECT_EQ(eventTypeFromDescription("Sec. Target Impact"), EventType::altTargetImpact);
    EXPECT_FALSE(eventTypeFromDescription("Unknown"));
    EXPECT_EQ(impactTypeFromDescription("Water Beam"), ImpactType::waterBeam);
    EXPECT_EQ(impactTypeFromDescription("water beam"), ImpactType::unknown);
    EXPECT_EQ(eventTypeDescriptions().size(), 11u);
    EXPECT_EQ(eventTypeDescriptions().front(), "Target Impact");
    EXPECT_EQ(eventTypeDescriptions().back(), "Wrong QD");
}

TEST(Classification, SortIndicesGiveTheDisplayOrder) {
    std::vector<EventType> displayed;
    for (int index = 0; index < 11; ++index) displayed.push_back(eventTypeFromSortIndex(index));
    EXPECT_EQ(displayed, (std::vector{EventType::targetImpact, EventType::altTargetImpact, EventType::gridImpact,
                                      EventType::wallImpact, EventType::detectorImpact, EventType::test,
                                      EventType::noise, EventType::qdImpact, EventType::missingQd,
                                      EventType::multipleQd, EventType::wrongQD}));
    // The round trip fails if two cases share a sort index or if a new case is missing from the
    // reverse look-up.
    for (EventType type : Support::allCases<EventType>()) EXPECT_EQ(eventTypeFromSortIndex(sortIndex(type)), type);
    // Indices outside 0 to 10 give noise, which also has a regular place at index 6.
    EXPECT_EQ(eventTypeFromSortIndex(11), EventType::noise);
    EXPECT_EQ(eventTypeFromSortIndex(-1), EventType::noise);

    for (ImpactType type : Support::allCases<ImpactType>()) EXPECT_EQ(impactTypeFromSortIndex(sortIndex(type)), type);
    // Index 5 is the place of Unknown, last of the six texts below; 6 and -1 lie outside and end
    // up at the same case.
    for (int index : {5, 6, -1}) EXPECT_EQ(impactTypeFromSortIndex(index), ImpactType::unknown) << index;
    EXPECT_EQ(impactTypeSortedDescriptions(),
              (std::vector<std::string_view>{"Accelerator Impact", "Space Impact", "Ice Accelerator Impact",
                                             "Water Beam", "Laser Impact", "Unknown"}));
}

TEST(Classification, QualityRunsUpwardsByRawValue) {
    // allQualities runs from the raw value 0 up to 5, the reverse of what allCases begins with, so
    // the two lists cannot be swapped.
    EXPECT_EQ(allQualities().front(), Quality::notApplicable);
    EXPECT_EQ(allQualities().back(), Quality::excellent);
    EXPECT_LT(Quality::fail, Quality::fair);
    EXPECT_EQ(Support::allCases<Quality>().front(), Quality::excellent); // declaration order
    EXPECT_EQ(qualityFromStars("\u272D\u272D\u272D"), Quality::good);
    EXPECT_EQ(qualityFromStars("\u272D"), Quality::fail);
    EXPECT_EQ(qualityFromStars("\u272D\u272D\u272D\u272D\u272D"), Quality::excellent);
    // No stars, an ASCII asterisk, six stars and a star followed by other text are all refused; in
    // particular the empty text does not mean notApplicable.
    for (const char* text : {"", "*", "\u272D\u272D\u272D\u272D\u272D\u272D", "\u272Dx"})
        EXPECT_FALSE(qualityFromStars(text)) << text;
}
