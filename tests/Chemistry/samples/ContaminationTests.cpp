/*
 * Follows a contamination record through its JSON form, its text and equality, its construction
 * from line types and the lookups that find it again. The identifier decides where a record is
 * found, in the cache, a registry or a list, but not whether two records are equal. Cache and
 * registries are static and so shared with other tests in the process: the last test empties the
 * cache before it starts and the line type registry after using it. No database is attached, so a
 * saved record lives in the cache alone.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Chemistry/samples/Contamination.hpp"
#include "Chemistry/lines/LineTypeRatio.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// The keys uuid and referenceSpecieUUID are absent on purpose. Decoding passes over id, specie and
// referenceSpecie: "x" is no valid identifier, and yet the record decodes. A test below searches
// this text for exact pieces, so a changed value or an added space has to be repeated there.
const std::string contaminationJSON = R"({"mass":27.5,"specieUUID":null,"controlParameter":3,"contaminationModel":2,
  "contaminationModelParameters":[0.5,2],"contaminationModelParametersSigma":[0.1,0.2],"hasLowerThreshold":true,
  "lowerThreshold":2,"hasUpperThreshold":false,"upperThreshold":90,"id":"x","specie":1,"referenceSpecie":2})";

Contamination decoded(const std::string& json) { return Support::JSONDecoder().decode<Contamination>(json); }

} // namespace

TEST(Contamination, KeyedFormWithoutIdentifierOrSpecies) {
    const auto a = decoded(contaminationJSON);
    const auto b = decoded(contaminationJSON);
    EXPECT_NE(a.uuid, b.uuid); // a fresh identifier each time
    EXPECT_EQ(a, b);           // equality does not look at it
    EXPECT_FALSE(a.specieUUID);
    EXPECT_FALSE(a.referenceSpecieUUID);
    EXPECT_EQ(a.controlParameter, ControlParameter::energyDensity);
    EXPECT_EQ(a.contaminationModel, ContaminationModel::powerLaw);
    EXPECT_EQ(a.contaminationModelParametersSigma, (std::vector<double>{0.1, 0.2}));

    const auto written = nlohmann::json::parse(Support::JSONEncoder().encode(a));
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // Ten of the input keys plus uuid and referenceSpecieUUID, which the input lacked, make
    // twelve. Empty identifiers are written as null, not left out.
    EXPECT_EQ(keys.size(), 12u);
    EXPECT_TRUE(written["specieUUID"].is_null());
    EXPECT_TRUE(written["referenceSpecieUUID"].is_null());
    EXPECT_EQ(written["uuid"], a.uuid.uuidString());
    // A written identifier comes back unchanged; a fresh one is made when the key is missing.
    EXPECT_EQ(decoded(written.dump()).uuid, a.uuid);

    // Numbers without a case, 7 for the model and 4 for the control parameter, and a missing mass
    // are refused, whereas the missing identifiers above were accepted.
    const std::pair<std::string, std::string> broken[] = {{R"("contaminationModel":2)", R"("contaminationModel":7)"},
                                                          {R"("controlParameter":3)", R"("controlParameter":4)"},
                                                          {R"("mass":27.5,)", ""}};
    for (const auto& [part, replacement] : broken) {
        SCOPED_TRACE(replacement);
        std::string text = contaminationJSON;
        // The part must be found: with npos, replace throws std::out_of_range outside the
        // expectation, and the test fails rather than decoding an unchanged text.
        text.replace(text.find(part), part.size(), replacement);
        EXPECT_THROW(decoded(text), Support::DecodingError);
    }
}

TEST(Contamination, TextAndEqualityOfSpeciesNobodyKnows) {
    Contamination unknown;
    unknown.specieUUID = UUID();
    // A species that cannot be looked up is shown as a question mark, and 12.0 is the default
    // mass.
    EXPECT_EQ(unknown.description(), "? @ mass: 12.0");
    unknown.mass = 27.98;
    EXPECT_EQ(unknown.description(), "? @ mass: 27.98");

    // Passing false gives the copy a new identifier and keeps the other values; passing true keeps
    // the identifier too.
    Contamination other = unknown.copy(false);
    EXPECT_NE(other.uuid, unknown.uuid);
    other.specieUUID = UUID(); // another identifier that also finds nothing
    // Equality goes by what the species identifiers find, not by the identifiers themselves, so
    // two that find nothing count as the same species.
    EXPECT_EQ(other, unknown);
    other.contaminationModelParameters = {1.0};
    EXPECT_FALSE(other == unknown);
    EXPECT_EQ(unknown.copy(true).uuid, unknown.uuid);
    EXPECT_FALSE(Contamination::copy(std::nullopt, true));
}

TEST(Contamination, MadeFromLineTypesAndRatios) {
    const auto& sodium = LineType::sodium23();
    // A flag set without a value switches the threshold on at the default, 1.0 for the lower one.
    // With neither flag nor value the upper threshold stays off but still holds 100.0.
    const Contamination lowerByFlag(sodium, std::nullopt, ControlParameter::speed, ContaminationModel::constant, {1},
                                    {0.1}, true, std::nullopt, false, std::nullopt);
    EXPECT_EQ(lowerByFlag.mass, sodium.mass);
    EXPECT_EQ(lowerByFlag.specieUUID, sodium.uuid);
    EXPECT_FALSE(lowerByFlag.referenceSpecieUUID);
    EXPECT_TRUE(lowerByFlag.hasLowerThreshold);
    EXPECT_EQ(lowerByFlag.lowerThreshold, 1.0);
    EXPECT_FALSE(lowerByFlag.hasUpperThreshold);
    EXPECT_EQ(lowerByFlag.upperThreshold, 100.0);

    // A given value switches its threshold on even when the flag is false, here at 5.0 and 50.0.
    const Contamination byValues(sodium, LineType::potassium39(), ControlParameter::energy,
                                 ContaminationModel::powerLaw, {1, 2}, {0, 0}, false, 5.0, false, 50.0);
    EXPECT_TRUE(byValues.hasLowerThreshold);
    EXPECT_EQ(byValues.lowerThreshold, 5.0);
    EXPECT_TRUE(byValues.hasUpperThreshold);
    EXPECT_EQ(byValues.upperThreshold, 50.0);

    const LineTypeRatio ratio;
    // The upper line type of the ratio becomes the species and the lower one its reference;
    // swapping them would invert the meaning of the ratio.
    const auto fromRatio = Contamination::fromRatio(ratio, ControlParameter::speed, ContaminationModel::none, {}, {},
                                                    false, std::nullopt, false, std::nullopt);
    EXPECT_EQ(fromRatio.specieUUID, ratio.upper.uuid);
    EXPECT_EQ(fromRatio.referenceSpecieUUID, ratio.lower.uuid);

    // The given model is evaluated, not the stored one.
    const auto estimate = byValues.estimate(ContaminationModel::powerLaw, {2, 0}, Chemistry::ValuePair{3, 0});
    ASSERT_TRUE(estimate);
    // With the stored parameters 1 and 2, the result is 2 × 1 × 3² = 18.
    EXPECT_DOUBLE_EQ((*estimate)[0], 18.0);
}

TEST(Contamination, CacheRegistriesAndListLookups) {
    Contamination::clearCache();
    EXPECT_FALSE(Contamination::contaminationOrDefault(std::nullopt));
    const UUID unknown;
    // An unknown identifier gives a new default record under an identifier of its own, so the
    // caller cannot find it again by the one asked for. No identifier gives no record.
    const auto fallback = Contamination::contaminationOrDefault(unknown);
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback->uuid, unknown);
    EXPECT_EQ(fallback->mass, 12.0);
    EXPECT_EQ(fallback->controlParameter, ControlParameter::speed);

    Contamination saved;
    saved.mass = 40.0;
    Contamination::save(saved); // no database: the cache alone
    const auto found = Contamination::contamination(saved.uuid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mass, 40.0);
    // Once the cache is empty nothing else can answer, so the record saved above is gone.
    Contamination::clearCache();
    EXPECT_FALSE(Contamination::contamination(saved.uuid));

    Contamination::registerContamination(saved);
    EXPECT_EQ(Contamination::registry().count(saved.uuid), 1u);

    LineTypeLibrary library;
    library.setName("Metals");
    library.setIdentifier("metals-id");
    LineTypeLibrary other;
    other.setName("Template");
    other.setIdentifier("template-id");
    // The first library gives the name and identifier of the origin, the second the template
    // identifier. The line type comes back with its info filled in and also stands in the registry
    // under its own identifier.
    const auto registered = Contamination::registerLineType(LineType::sodium23(), library, other);
    ASSERT_TRUE(registered.info);
    EXPECT_EQ(registered.info->libraries, std::vector<std::string>{"Metals"});
    EXPECT_EQ(registered.info->templateIdentifiers, std::vector<std::string>{"template-id"});
    EXPECT_EQ(registered.info->buildNumber, 1);
    EXPECT_EQ(Contamination::lineTypeRegistry().at(registered.uuid).info->libraryIdentifiers,
              std::vector<std::string>{"metals-id"});
    // The registry outlives the test, so without this later tests in the process would still find
    // the sodium entry.
    Contamination::setLineTypeRegistry({});

    // Default records get identifiers of their own, so the three differ until the third takes over
    // that of the first.
    std::vector<Contamination> list(3);
    list[2].uuid = list[0].uuid; // a repeated identifier: the first one is meant
    list[2].mass = 99;
    EXPECT_EQ(firstIndex(list, list[0].uuid), 0u);
    EXPECT_FALSE(firstRecord(list, std::nullopt));
    Contamination replacement = list[1];
    replacement.mass = 7;
    replaceRecord(list, UUID(), std::optional(replacement)); // not in the list: nothing changes
    EXPECT_EQ(list[1].mass, 12.0);
    // The replacement is a copy of this element and keeps its identifier, so the same lookup would
    // find it again afterwards.
    replaceRecord(list, list[1].uuid, std::optional(replacement));
    EXPECT_EQ(list[1].mass, 7.0);
}
