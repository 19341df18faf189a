/*
 * Describes one data set as a plain aggregate plus a table that ties each exchanged key to the
 * member holding its value. The table, returned by fields(), is the struct's only description of
 * its keyed form, so the members and the table must be changed together. RecordCoder is
 * instantiated for this type elsewhere, and the extern declaration at the end keeps including
 * files from instantiating it again. The material and target records are held by value, so copying
 * a data set copies them too.
 */
#pragma once
// The data-set record of the remote research database: one series of
// measurements with one instrument, its people, calibration rating, dust source
// and experiment settings (voltages in V, temperature in °C, distances in m),
// with the projectile material and impact target nested whole. "impactLoaction"
// is the exchanged key.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/HaldenMaterialDTO.hpp"
#include "remote-model/HaldenTargetDTO.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

// An aggregate with no constructors, so positional initialisation follows declaration order and a
// member inserted in the middle shifts the later initialisers. The members without std::optional
// exist in every instance, while an empty optional stays distinct from a real 0 or an empty
// string.
struct HaldenDataSetDTO {
    std::optional<Support::UUID> id;
    Support::UUID instrumentID;
    std::string name;
    std::optional<std::string> campaign;
    std::optional<int64_t> datasetIdentifier;
    // Three states are possible: no value, a present but empty list, and a list with dates. Test
    // for presence before reading the vector.
    std::optional<std::vector<Support::Date>> recorded;
    std::optional<std::string> experimenter;
    std::optional<std::string> labOperator;
    std::optional<std::string> processor;
    // The braces value-initialise this and the next two members, so a default-made record never
    // holds indeterminate values here. Such a default cannot be told apart from the same value set
    // on purpose.
    Quality calibrationRating{};
    ImpactType dustSource{};
    IonType polarity{};
    std::optional<std::string> description;
    // Held by value inside the optional, which needs the complete type, so the material header
    // must be included and a forward declaration would not compile.
    std::optional<HaldenMaterialDTO> projectileMaterial;
    std::optional<double> acceleratorPotential;
    std::optional<double> impactDistance;
    // The spelling is shared by the member and its key. The key is a separate string literal in
    // fields(), so renaming the member alone would leave the exchanged name unchanged.
    std::optional<std::vector<double>> impactLoaction;
    std::optional<std::vector<double>> impactAngle;
    std::optional<std::string> impactTargetMaterial;
    std::optional<HaldenTargetDTO> impactTarget;
    std::optional<double> instrumentAccelerationVoltage;
    std::optional<double> instrumentReflectronVoltage;
    std::optional<double> instrumentDetectorVoltage;
    std::optional<double> instrumentFocusingVoltage1;
    std::optional<double> instrumentFocusingVoltage2;
    std::optional<double> instrumentFocusingVoltage3;
    std::optional<double> instrumentTemperature;
    std::optional<Support::UUID> lineTypeLibraryID;
    std::optional<Support::UUID> compositionTypeLibraryID;
    std::optional<Support::UUID> spectrumTemplateID;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    // Builds the key table without needing an instance: each entry pairs a key with a pointer to
    // member. The result depends on no object state and can be evaluated at compile time once the
    // struct is complete.
    static constexpr auto fields() {
        using R = HaldenDataSetDTO;
        // The tuple's type encodes the type and position of each entry, so adding or reordering
        // entries changes the return type. The 32 entries match the 32 members; a member added
        // without an entry still compiles but is absent from this table.
        return std::tuple(
            field("id", &R::id), field("instrumentID", &R::instrumentID), field("name", &R::name),
            field("campaign", &R::campaign), field("datasetIdentifier", &R::datasetIdentifier),
            field("recorded", &R::recorded), field("experimenter", &R::experimenter),
            field("labOperator", &R::labOperator), field("processor", &R::processor),
            field("calibrationRating", &R::calibrationRating), field("dustSource", &R::dustSource),
            field("polarity", &R::polarity), field("description", &R::description),
            field("projectileMaterial", &R::projectileMaterial),
            field("acceleratorPotential", &R::acceleratorPotential), field("impactDistance", &R::impactDistance),
            field("impactLoaction", &R::impactLoaction), field("impactAngle", &R::impactAngle),
            field("impactTargetMaterial", &R::impactTargetMaterial), field("impactTarget", &R::impactTarget),
            field("instrumentAccelerationVoltage", &R::instrumentAccelerationVoltage),
            field("instrumentReflectronVoltage", &R::instrumentReflectronVoltage),
            field("instrumentDetectorVoltage", &R::instrumentDetectorVoltage),
            field("instrumentFocusingVoltage1", &R::instrumentFocusingVoltage1),
            field("instrumentFocusingVoltage2", &R::instrumentFocusingVoltage2),
            field("instrumentFocusingVoltage3", &R::instrumentFocusingVoltage3),
            field("instrumentTemperature", &R::instrumentTemperature),
            field("lineTypeLibraryID", &R::lineTypeLibraryID),
            field("compositionTypeLibraryID", &R::compositionTypeLibraryID),
            field("spectrumTemplateID", &R::spectrumTemplateID), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenDataSetDTO>;
