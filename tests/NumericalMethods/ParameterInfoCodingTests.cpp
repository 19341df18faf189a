/*
 * Checks the two stored forms of a ParameterInfo, JSON text and a keyed archive, by writing,
 * reading back and comparing field by field. The forms follow different rules. JSON keeps the uuid
 * and the name and throws on a missing required key or an invalid side, while the archive gives
 * the result a new uuid, drops the name and replaces missing or unusable values with defaults.
 * Both keep a tie through the uuid of the target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"

using NumericalMethods::ParameterInfo;
using Side = ParameterInfo::Side;

TEST(ParameterInfoCoding, JSONOfADefaultParameter) {
    auto p = ParameterInfo::make();
    const auto json = p->json();
    ASSERT_TRUE(json);
    // The text is compared whole, so key order, the spelling of whole numbers as 0 rather than 0.0
    // and the writing of unset optionals as null are all part of the format. Only the uuid varies
    // between runs, so it is spliced in from p.
    EXPECT_EQ(*json, "{\"uuid\":\"" + p->uuid().uuidString() +
                         "\",\"value\":0,\"fixed\":false,\"limited\":[false,false],\"limits\":[0,0],"
                         "\"tiedToUUID\":null,\"tieFactor\":1,\"step\":null,\"relStep\":null,\"maxStep\":null,"
                         "\"side\":0,\"name\":null}");
    const auto back = ParameterInfo::fromJSON(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid(), p->uuid());
    EXPECT_FALSE(ParameterInfo::fromJSON(std::nullopt));
}

TEST(ParameterInfoCoding, JSONRoundTripOfEverythingCoded) {
    auto target = ParameterInfo::make({.value = 1});
    auto p = ParameterInfo::make({.value = -2.5, .fixed = true, .limited = {true, false}, .limits = {-3, 1e-05},
                                  .tiedTo = target, .tieFactor = 0.5, .step = 0.25, .relStep = 0.01, .maxStep = 2,
                                  .side = Side::rightSided, .name = "width"});
    // Set before encoding, so that its absence from the decoded parameter shows it was left out
    // and not that it was never there.
    p->setMinStep(0.1);
    const auto back = ParameterInfo::fromJSON(p->json());
    EXPECT_EQ(back->uuid(), p->uuid());
    EXPECT_EQ(back->value(), -2.5);
    EXPECT_TRUE(back->fixed());
    EXPECT_EQ(back->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(back->limits(), (std::array<double, 2>{-3, 1e-05}));
    EXPECT_EQ(back->tiedToUUID(), target->uuid());
    EXPECT_EQ(back->tieFactor(), 0.5);
    EXPECT_EQ(back->step(), 0.25);
    EXPECT_EQ(back->relStep(), 0.01);
    EXPECT_EQ(back->maxStep(), 2);
    EXPECT_EQ(back->side(), Side::rightSided);
    EXPECT_EQ(back->name(), "width");
    EXPECT_FALSE(back->minStep()); // not coded
    // Inside a record, through the coding layer.
    const std::vector<std::shared_ptr<ParameterInfo>> list{p, target};
    const auto text = Support::JSONEncoder().encode(list);
    const auto decoded = Support::JSONDecoder().decode<std::vector<std::shared_ptr<ParameterInfo>>>(text);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[1]->uuid(), target->uuid());
}

TEST(ParameterInfoCoding, JSONDecodingRules) {
    // Holds the members without braces or uuid, so each case can wrap it and add its own keys.
    const std::string base = R"("value":1,"fixed":false,"limited":[false,true],"limits":[0,4],"tieFactor":2,"side":1)";
    // Without "uuid": a new random one; unknown keys are ignored.
    const auto a = ParameterInfo::fromJSON("{" + base + R"(,"extra":7})");
    const auto b = ParameterInfo::fromJSON("{" + base + "}");
    EXPECT_NE(a->uuid(), b->uuid());
    EXPECT_EQ(a->side(), Side::leftSided);
    // "tiedTo" (a nested parameter) wins over "tiedToUUID".
    const std::string nested = R"({"uuid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)" + base + "}";
    const auto tied = ParameterInfo::fromJSON(
        "{" + base + R"(,"tiedToUUID":"11111111-2222-3333-4444-555555555555","tiedTo":)" + nested + "}");
    EXPECT_EQ(tied->tiedToUUID()->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Required keys and valid sides.
    EXPECT_THROW(ParameterInfo::fromJSON(R"({"value":1,"fixed":false,"limited":[false,true],"limits":[0,4],"side":1})"),
                 Support::DecodingError);
    // Side 5 is outside the raw values -1 to 2 and makes the JSON reader throw, whereas the keyed
    // archive reader below turns the same number into oneSidedAutomatic.
    EXPECT_THROW(ParameterInfo::fromJSON(
                     R"({"value":1,"fixed":false,"limited":[false,true],"limits":[0,4],"tieFactor":1,"side":5})"),
                 Support::DecodingError);
    // Lists of another length than two are read as stored: missing entries inactive and 0, extra ones dropped.
    const auto shortLists = ParameterInfo::fromJSON(
        R"({"value":1,"fixed":false,"limited":[true],"limits":[0,4,9],"tieFactor":1,"side":0})");
    // The list [true] fills slot 0 and leaves slot 1 false, and [0,4,9] loses its 9.
    EXPECT_EQ(shortLists->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(shortLists->limits(), (std::array<double, 2>{0, 4}));
    // A wrong element type is an error even though a wrong length is not.
    EXPECT_THROW(ParameterInfo::fromJSON(
                     R"({"value":1,"fixed":false,"limited":[1.5],"limits":[0,4],"tieFactor":1,"side":0})"),
                 Support::DecodingError);
    // Non-finite numbers have no JSON text.
    EXPECT_FALSE(ParameterInfo::make({.value = NAN})->json());
    // An optional that is set counts too: the value 1 is fine, but the infinite step alone leaves
    // the whole parameter without text.
    EXPECT_FALSE(ParameterInfo::make({.value = 1, .step = INFINITY})->json());
}

TEST(ParameterInfoCoding, KeyedArchiveRoundTripKeepsTheTie) {
    auto target = ParameterInfo::make({.value = 1});
    auto p = ParameterInfo::make({.value = 3.5, .fixed = true, .limited = {false, true}, .limits = {0, 9},
                                  .tiedTo = target, .tieFactor = 4, .step = 0.5, .maxStep = 1,
                                  .side = Side::twoSided, .name = "centre"});
    const auto back = ParameterInfo::fromKeyedArchive(p->keyedArchive());
    EXPECT_NE(back->uuid(), p->uuid()); // a new identity
    EXPECT_FALSE(back->name());         // names are not archived
    EXPECT_EQ(back->value(), 3.5);
    EXPECT_TRUE(back->fixed());
    EXPECT_EQ(back->limited(), (std::array<bool, 2>{false, true}));
    EXPECT_EQ(back->limits(), (std::array<double, 2>{0, 9}));
    EXPECT_EQ(back->tiedToUUID(), target->uuid()); // the tie survives
    EXPECT_EQ(back->tieFactor(), 4);
    EXPECT_EQ(back->step(), 0.5);
    EXPECT_FALSE(back->relStep());
    EXPECT_EQ(back->maxStep(), 1);
    EXPECT_EQ(back->side(), Side::twoSided);
    EXPECT_FALSE(ParameterInfo::fromKeyedArchive(ParameterInfo::make()->keyedArchive())->tiedToUUID());
}

TEST(ParameterInfoCoding, KeyedArchiveDefaults) {
    // Hand-made archives: no tie factor, a tie factor of 0, an unknown side,
    // no lists, and an older archive carrying the target under "tiedTo".
    const auto archive = [](auto fill) {
        // fill gets the archiver as well as the object because a case may need a second object in
        // the same archive, as the one with a nested target does.
        Support::KeyedArchiver archiver;
        auto object = archiver.makeObject("NumericalMethods.ParameterInfo");
        fill(archiver, object);
        archiver.setRootObject(object);
        return archiver.encodedData();
    };
    // Only the side is written, so the other fields checked here come from the reader's defaults.
    auto bare = ParameterInfo::fromKeyedArchive(archive([](auto&, auto& o) { o.encode("side", int64_t(5)); }));
    EXPECT_EQ(bare->tieFactor(), 1.0);
    EXPECT_EQ(bare->side(), Side::oneSidedAutomatic);
    EXPECT_EQ(bare->limited(), (std::array<bool, 2>{false, false}));
    EXPECT_EQ(bare->limits(), (std::array<double, 2>{0, 0}));
    EXPECT_EQ(bare->value(), 0);

    auto zero = ParameterInfo::fromKeyedArchive(archive([](auto&, auto& o) { o.encode("tieFactor", 0.0); }));
    // A stored 0 reads the same as a missing factor and becomes 1.
    EXPECT_EQ(zero->tieFactor(), 1.0);

    auto wrongList = ParameterInfo::fromKeyedArchive(archive([](auto&, auto& o) {
        // The first list has unusable elements and falls back as a whole, while the second is
        // merely too long and keeps its first two numbers. The JSON reader would throw for the
        // first.
        o.encodeObject("limited", Support::CodingValue(Support::CodingValue::Array{1.5, 2.5}));
        o.encodeObject("limits", Support::CodingValue(Support::CodingValue::Array{1.5, 2.5, 3.5}));
    }));
    EXPECT_EQ(wrongList->limited(), (std::array<bool, 2>{false, false})); // not booleans
    EXPECT_EQ(wrongList->limits(), (std::array<double, 2>{1.5, 2.5}));   // as stored, like the JSON reader
    auto shortList = ParameterInfo::fromKeyedArchive(archive([](auto&, auto& o) {
        o.encodeObject("limited", Support::CodingValue(Support::CodingValue::Array{true}));
        o.encodeObject("limits", Support::CodingValue(Support::CodingValue::Array{}));
    }));
    EXPECT_EQ(shortList->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(shortList->limits(), (std::array<double, 2>{0, 0}));

    auto older = ParameterInfo::fromKeyedArchive(archive([](auto& archiver, auto& o) {
        auto target = archiver.makeObject("NumericalMethods.ParameterInfo");
        target.encode("value", 2.0);
        o.encodeObject("tiedTo", target);
    }));
    EXPECT_TRUE(older->tiedToUUID());
    // The nested target has no stored uuid, so its identity cannot be known in advance. The check
    // is therefore only that a tie exists and does not point back at the parameter itself.
    EXPECT_NE(*older->tiedToUUID(), older->uuid());
}
