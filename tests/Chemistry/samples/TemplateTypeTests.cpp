/*
 * Exercises TemplateType through its JSON form, its equality and hash, the values it takes from a
 * line type, its lookups and the static line-type registry. The helper json encodes a value and
 * parses the text so that single keys can be edited, and read dumps such an object and decodes it
 * again. A TemplateType refers to its line type by UUID, so cases that need a known one first
 * store it with cached. The registry is state shared by the whole program, so the case that fills
 * it empties it before and after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/samples/TemplateType.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {

// ordered_json keeps the keys in the order the encoder wrote them. The plain nlohmann::json type
// sorts them, and the check of the key order would then prove nothing.
nlohmann::ordered_json json(const TemplateType& value) {
    return nlohmann::ordered_json::parse(Support::JSONEncoder().encode(value));
}

TemplateType read(const nlohmann::ordered_json& j) { return Support::JSONDecoder().decode<TemplateType>(j.dump()); }

// A line type of the formula in the line-type cache.
LineType cached(std::string_view formula, Support::IonType ionType = Support::IonType::cation) {
    LineType t = LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), ionType, std::nullopt, std::nullopt,
                                        std::nullopt, 0.5);
    // Saving is what lets a TemplateType that holds only the UUID find this line type later. The
    // returned value has the same UUID, so tests can compare against it.
    t.save();
    return t;
}

} // namespace

TEST(TemplateType, KeyedFormRoundTripsAndFillsWhatIsMissing) {
    TemplateType t;
    t.controlParameter = ControlParameter::speed;
    t.controlParameterThresholds = {2, 8};
    t.canTrigger = true;
    t.color = Color(Color::SystemColor::systemBlue);
    const auto j = json(t);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    // The list fixes both the set and the order of the written keys, so a key added to the
    // encoding has to be added here at the same place.
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "createdOn", "lineTypeUUID", "detectionProbability",
                                              "controlParameter", "thresholdModel", "controlParameterThresholds",
                                              "canTrigger", "color", "massMargin", "lineShapeModel", "privateAccess",
                                              "isDefault"}));
    EXPECT_EQ(j["uuid"], t.uuid.uuidString());
    EXPECT_EQ(j["thresholdModel"], 3);
    const auto back = read(j);
    EXPECT_EQ(back, t);
    // Colour and origin are compared one by one because equality leaves them out: back == t would
    // hold even if both were lost on the way.
    EXPECT_EQ(back.color, t.color);
    EXPECT_EQ(back.createdOn, t.createdOn);

    // Identifiers only under "id" and "lineType" are not read: fresh ones, different each time.
    auto bare = j;
    bare["id"] = bare["uuid"];
    bare["lineType"] = bare["lineTypeUUID"];
    for (const char* key : {"uuid", "lineTypeUUID", "createdOn", "privateAccess", "isDefault"}) bare.erase(key);
    // privateAccess is now null and isDefault is absent, so both ways of leaving a flag out are
    // covered, and both read as false. canTrigger is stricter: null makes it throw, as the table
    // below shows.
    bare["privateAccess"] = nullptr;
    const auto first = read(bare), second = read(bare);
    EXPECT_NE(first.uuid, t.uuid);
    EXPECT_NE(first.lineTypeUUID, t.lineTypeUUID);
    EXPECT_NE(first.uuid, second.uuid);
    // Both values come from the same text, so only the generated identifiers can make them
    // unequal.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.createdOn, ChemistryInfo::id());
    EXPECT_FALSE(first.privateAccess || first.isDefault);

    // One key of an otherwise valid object, with a value that must make decoding fail.
    struct Broken {
        const char* key;
        nlohmann::ordered_json value;
    };
    // Numbers that name no enum case, a malformed UUID, text in place of a number, and null in
    // place of a flag.
    const Broken broken[] = {{"thresholdModel", 0}, {"controlParameter", 4}, {"uuid", "not a uuid"},
                             {"massMargin", "wide"}, {"canTrigger", nullptr}};
    for (const auto& b : broken) {
        // Each round starts from a fresh copy, so the exception can only come from the one damaged
        // key.
        auto damaged = j;
        damaged[b.key] = b.value;
        EXPECT_THROW(read(damaged), Support::DecodingError) << b.key;
    }
    auto missing = j;
    // Unlike the identifiers and flags above, the probability has no fallback when its key is
    // absent.
    missing.erase("detectionProbability");
    EXPECT_THROW(read(missing), Support::DecodingError);
}

TEST(TemplateType, EqualityIgnoresColourOriginAndFlags) {
    TemplateType a;
    // A copy is needed here: a second default-constructed value would get a UUID of its own and be
    // unequal from the start.
    TemplateType b = a;
    b.color = Color(Color::SystemColor::red);
    b.createdOn = "00:11:22:33:44:55";
    b.privateAccess = b.isDefault = true;
    EXPECT_EQ(a, b);
    // Equal values must have equal hashes, or unordered containers would lose them; the hash
    // therefore has to skip the same fields as equality.
    EXPECT_EQ(std::hash<TemplateType>()(a), std::hash<TemplateType>()(b));
    b.controlParameterThresholds = {1};
    EXPECT_NE(a, b);
    // Resetting b leaves the mass margin as the only difference in the next check.
    b = a;
    b.massMargin = 0.25;
    EXPECT_NE(a, b);
}

TEST(TemplateType, ValuesComeFromTheLineTypeOrTheHydrogenCation) {
    // No line type is stored under its fresh UUID, so every value asked for below comes from the
    // hydrogen cation.
    TemplateType unknown;
    const LineType& hydrogen = LineType::hydrogenCation();
    EXPECT_EQ(unknown.lineType().uuid, hydrogen.uuid);
    EXPECT_EQ(unknown.mass(), hydrogen.mass);
    EXPECT_EQ(unknown.formula(), hydrogen.formula());
    EXPECT_TRUE(unknown.isCation());
    EXPECT_EQ(unknown.description(), hydrogen.formula() + " - p: 1.0 parameter: Fixed");
    unknown.detectionProbability = 0.25;
    unknown.controlParameter = ControlParameter::energyDensity;
    EXPECT_EQ(unknown.description(), hydrogen.formula() + " - p: 0.25 parameter: Energy Density");

    LineType light = cached("!U7!NLi");
    light.mass = 1.0;
    light.save();
    TemplateType t(light);
    t.massMargin = 1.5;
    // The lower bound stops at zero: 1.0 - 1.5 would be -0.5. The upper bound is 1.0 + 1.5 = 2.5,
    // and with a margin of 0.5 the lower one is 1.0 - 0.5 = 0.5.
    EXPECT_EQ(t.lowerMass(), 0.0);
    EXPECT_EQ(t.upperMass(), 2.5);
    t.massMargin = 0.5;
    EXPECT_EQ(t.lowerMass(), 0.5);

    const LineType anion = cached("Cl", Support::IonType::anion);
    const TemplateType before = t;
    t.setLineType(anion);
    EXPECT_EQ(t.lineTypeUUID, anion.uuid);
    EXPECT_TRUE(t.isAnion());
    // Putting back the UUID alone makes t equal again, so setLineType changed nothing else that
    // equality looks at.
    t.lineTypeUUID = before.lineTypeUUID;
    EXPECT_EQ(t, before);

    t.color = Color(Color::SystemColor::black);
    // Black, whether named or given as sRGB components, is shown in the label colour; cyan below
    // is shown as it is.
    EXPECT_EQ(t.displayColor(), Color::label());
    t.color = Color(Colours::PlatformColor::sRGB(0, 0, 0, 1));
    EXPECT_EQ(t.displayColor(), Color::label());
    t.color = Color(Color::SystemColor::cyan);
    EXPECT_EQ(t.displayColor(), t.color);
}

TEST(TemplateType, LookupsWithoutADatabaseAndOnLists) {
    EXPECT_FALSE(TemplateType::templateTypeOrDefault(std::nullopt));
    const Support::UUID asked;
    EXPECT_FALSE(TemplateType::templateType(asked));
    const auto fallback = TemplateType::templateTypeOrDefault(asked);
    ASSERT_TRUE(fallback);
    // The fallback is a new template with default values and does not take over the UUID that was
    // asked for.
    EXPECT_NE(fallback->uuid, asked);
    EXPECT_EQ(fallback->detectionProbability, 1.0);
    EXPECT_EQ(fallback->thresholdModel, ThresholdModel::fermi);
    EXPECT_EQ(fallback->massMargin, 0.5);

    std::vector<TemplateType> list(3);
    EXPECT_EQ(firstTemplateType(list, list[1].uuid), &list[1]);
    EXPECT_FALSE(firstTemplateType(list, std::nullopt));
    EXPECT_EQ(firstIndex(list, list[2].uuid), 2u);
    TemplateType replacement;
    replacement.massMargin = 3;
    const auto unchanged = list;
    // Neither call may change the list: the first has a UUID that no element carries, the second
    // finds its element but has no replacement. One comparison checks both.
    replaceRecord(list, std::optional(replacement.uuid), std::optional(replacement));
    replaceRecord(list, std::optional(list[0].uuid), std::optional<TemplateType>());
    EXPECT_EQ(list, unchanged);
    replaceRecord(list, std::optional(list[0].uuid), std::optional(replacement));
    EXPECT_EQ(list[0].massMargin, 3);
}

TEST(TemplateType, MatchingLineTypesPreferThePreloadedOne) {
    const LineType preloaded = cached("MgO");
    // Built like the preloaded line type but never saved, so it has its own UUID and the match has
    // to come from its content.
    LineType same = LineType::fromMolecule(Molecule::ofDescriptiveString("MgO", 0), Support::IonType::cation,
                                           std::nullopt, std::nullopt, std::nullopt, 0.5);
    const auto found = TemplateType::matchingLineTypes(same);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].uuid, preloaded.uuid);
    // Another charge: not preloaded, and unknown by identifier.
    same.ionType = Support::IonType::anion;
    EXPECT_TRUE(TemplateType::matchingLineTypes(same).empty());
}

TEST(TemplateType, RegistryKeepsTheLastStampOfALineType) {
    TemplateType::setLineTypeRegistry({});
    ClusterTypeLibrary first, second, spectrumTemplate;
    first.setName("first");
    first.setIdentifier("F1");
    second.setName("second");
    second.setIdentifier("S2");
    spectrumTemplate.setName("Ice");
    spectrumTemplate.setIdentifier("T1");
    const LineType& water = LineType::water();
    TemplateType::registerLineType(water, first, spectrumTemplate);
    // The same line type is registered again from another library. The second stamp replaces the
    // first, so the registry keeps one entry, naming only "second" and "S2".
    const auto stamped = TemplateType::registerLineType(water, second, spectrumTemplate);
    ASSERT_TRUE(stamped.info);
    EXPECT_EQ(stamped.info->libraries, std::vector<std::string>{"second"});
    EXPECT_EQ(stamped.info->templateIdentifiers, std::vector<std::string>{"T1"});
    const auto registry = TemplateType::lineTypeRegistry();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.at(water.uuid).info->libraryIdentifiers, std::vector<std::string>{"S2"});
    // The stamp goes onto copies; the shared water line type stays without info.
    EXPECT_FALSE(water.info);
    TemplateType::setLineTypeRegistry({});
}
