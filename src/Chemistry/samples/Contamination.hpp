#pragma once
// One contaminant that a target carries: the line types of the contaminant
// and of a reference species (held by identifier and looked up on demand),
// the contaminant's mass and the model by which its line's strength follows
// the control parameter of an impact. Targets keep an ordered list of them;
// the reference database keeps them in the table "Contamination".
//
// Keyed form (also the drag-and-drop JSON of "com.tarvik.Chemistry.contamination"
// and the form inside target archives): "uuid", "mass", "specieUUID" and
// "referenceSpecieUUID" (explicit null when absent), "controlParameter",
// "contaminationModel", "contaminationModelParameters",
// "contaminationModelParametersSigma", "hasLowerThreshold", "lowerThreshold",
// "hasUpperThreshold", "upperThreshold". A missing or null "uuid" reads as a
// new identifier; every other field but the species is required.
//
// Equality compares content, never the identifier: the species compare by
// the line types found for them (two identifiers that find nothing are equal).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/lines/ContaminationModel.hpp"
#include "Chemistry/lines/ControlParameter.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp" // firstRecord, firstIndex, replaceRecord over lists of them
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class CatalogProperties;
struct LineTypeRatio;

class Contamination : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.contamination";

    // The default contamination: a new identifier, mass 12, no species,
    // speed, model none, thresholds 1 and 100 switched off.
    Contamination();
    // From line types: a given threshold value switches its threshold on.
    Contamination(const LineType& specie, const std::optional<LineType>& referenceSpecie,
                  ControlParameter controlParameter, ContaminationModel model, std::vector<double> parameters,
                  std::vector<double> sigmas, bool hasLowerThreshold, std::optional<double> lowerThreshold,
                  bool hasUpperThreshold, std::optional<double> upperThreshold);
    // From a ratio: its upper line type is the contaminant, its lower one the reference.
    static Contamination fromRatio(const LineTypeRatio& ratio, ControlParameter controlParameter,
                                   ContaminationModel model, std::vector<double> parameters,
                                   std::vector<double> sigmas, bool hasLowerThreshold,
                                   std::optional<double> lowerThreshold, bool hasUpperThreshold,
                                   std::optional<double> upperThreshold);

    Support::UUID uuid;
    double mass = 12.0;
    std::optional<Support::UUID> specieUUID;
    std::optional<Support::UUID> referenceSpecieUUID;
    ControlParameter controlParameter = ControlParameter::speed;
    ContaminationModel contaminationModel = ContaminationModel::none;
    std::vector<double> contaminationModelParameters;
    std::vector<double> contaminationModelParametersSigma;
    bool hasLowerThreshold = false;
    double lowerThreshold = 1.0;
    bool hasUpperThreshold = false;
    double upperThreshold = 100.0;

    const Support::UUID& id() const { return uuid; }

    // Every field; the identifier kept or new.
    Contamination copy(bool keepingIdentifier) const;
    static std::optional<Contamination> copy(const std::optional<Contamination>& source, bool keepingIdentifier);

    // The line types of the two species; none when unset, unknown or when
    // the look-up fails. Setting one stores its identifier.
    std::optional<LineType> specie() const;
    void setSpecie(const std::optional<LineType>& lineType);
    std::optional<LineType> referenceSpecie() const;
    void setReferenceSpecie(const std::optional<LineType>& lineType);
    // The contaminant's display formula, "?" when its line type is not found.
    std::string specieText() const;

    // The given model evaluated with this contamination's parameters.
    std::optional<ValuePair> estimate(ContaminationModel model, const ValuePair& reference,
                                      const std::optional<ValuePair>& control) const;

    // "<formula> @ mass: 12.0"
    std::string description() const;
    friend bool operator==(const Contamination& a, const Contamination& b);

    void encode(Support::Encoder& encoder) const;
    static Contamination decode(const Support::Decoder& decoder);

    // The cache first, then the reference database (what it finds is cached,
    // what it does not is dropped from the cache). Database failures are
    // thrown as ReferenceDatabaseError; nothing is cached then.
    static std::optional<Contamination> contamination(const Support::UUID& uuid);
    // None without an identifier; the default contamination (with its own new
    // identifier) for one that is not stored.
    static std::optional<Contamination> contaminationOrDefault(const std::optional<Support::UUID>& uuid);
    // Inserts or updates the row when a database is attached, then caches it.
    static void save(const Contamination& contamination);
    static void clearCache();
    static void registerContamination(const Contamination& contamination);
    static std::map<Support::UUID, Contamination> registry();
    static void setRegistry(std::map<Support::UUID, Contamination> registry);
    // A copy of the line type whose usage names the two catalogs, kept in the
    // line-type registry under its identifier.
    static LineType registerLineType(const LineType& lineType, const CatalogProperties& library,
                                     const CatalogProperties& templateCatalog);
    static std::map<Support::UUID, LineType> lineTypeRegistry();
    static void setLineTypeRegistry(std::map<Support::UUID, LineType> registry);
};

} // namespace Chemistry
