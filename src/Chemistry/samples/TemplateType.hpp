#pragma once
// One expected line of a spectrum template: the line type it names (by
// identifier only, looked up on access), how likely an impact spectrum is to
// show it (a fixed probability, or a threshold model over a control parameter
// of the impact), the half-width of its mass window, whether it may trigger,
// its colour and the line-shape model it is fitted with. A value; spectrum
// templates hold lists of them and the correlation of a spectrum with a
// template reads their mass windows and detection probabilities.
//
// Keyed form (inside spectrum templates and their archives; drag and drop as
// JSON under "com.tarvik.Chemistry.templateType"): "uuid", "createdOn",
// "lineTypeUUID", "detectionProbability", "controlParameter",
// "thresholdModel", "controlParameterThresholds", "canTrigger", "color",
// "massMargin", "lineShapeModel", "privateAccess", "isDefault". Reading: a
// missing "uuid" or "lineTypeUUID" gives a fresh identifier, a missing
// "createdOn" this machine's identifier, missing flags false; the rest is
// required. "id" and "lineType" are never read.
//
// A line type that cannot be found (or whose look-up fails) reads as the
// built-in hydrogen cation. Equal by uuid, line type, probability, control
// parameter, threshold model and thresholds, trigger flag, mass margin and
// line-shape model (not colour, createdOn or the flags); hashed by uuid.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/lines/ControlParameter.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Chemistry/lines/ThresholdModel.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Chemistry {

class CatalogProperties;

class TemplateType : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.templateType";

    Support::UUID uuid;
    std::string createdOn;
    Support::UUID lineTypeUUID; // a fresh one names no line type
    double detectionProbability = 1.0;
    ControlParameter controlParameter = ControlParameter::none;
    ThresholdModel thresholdModel = ThresholdModel::fermi;
    std::vector<double> controlParameterThresholds;
    bool canTrigger = false;
    double massMargin = 0.5;
    Color color;
    LineShapeModel lineShapeModel;
    bool privateAccess = false;
    bool isDefault = false;

    TemplateType();
    explicit TemplateType(const LineType& lineType);

    // The line type found for `lineTypeUUID`, else the built-in hydrogen cation.
    LineType lineType() const;
    void setLineType(const LineType& lineType) { lineTypeUUID = lineType.uuid; }

    double mass() const { return lineType().mass; }
    // The inclusive mass window: mass − margin (0 when not above 0) to mass + margin.
    double lowerMass() const;
    double upperMass() const;
    double abundance() const { return lineType().abundance; }
    Support::IonType ionType() const { return lineType().ionType; }
    bool isCation() const { return ionType() == Support::IonType::cation; }
    bool isAnion() const { return ionType() == Support::IonType::anion; }
    std::string shortName() const { return lineType().shortName; }
    // The short name, else the formula.
    std::string label() const;
    std::string formula() const { return lineType().formula(); }
    std::string formulaIDL() const { return lineType().formulaIDL(); }
    // The label colour in place of black.
    Color displayColor() const;

    // "<formula> - p: 1.0 parameter: Fixed"
    std::string description() const;

    friend bool operator==(const TemplateType& a, const TemplateType& b);

    void encode(Support::Encoder& encoder) const;
    static TemplateType decode(const Support::Decoder& decoder);

    // The template type stored under the identifier in the reference
    // database; none without a database. Throws ReferenceDatabaseError.
    static std::optional<TemplateType> templateType(const Support::UUID& uuid);
    // None for no identifier; a fresh default one (not of that identifier) when none is stored.
    static std::optional<TemplateType> templateTypeOrDefault(const std::optional<Support::UUID>& uuid);

    // The known line types that stand for the given one: a preloaded one of
    // its molecule and charge, else the one of its identifier, else those of
    // the reference database with its molecule, charge and degree.
    static std::vector<LineType> matchingLineTypes(const LineType& lineType);

    // The line types that templates use, by identifier.
    static std::unordered_map<Support::UUID, LineType> lineTypeRegistry();
    static void setLineTypeRegistry(std::unordered_map<Support::UUID, LineType> registry);
    // A copy stamped with the library's and the template's name and
    // identifier, entered in the registry under its identifier.
    static LineType registerLineType(const LineType& lineType, const CatalogProperties& library,
                                     const CatalogProperties& spectrumTemplate);
};

// Look-ups by identifier on lists of template types (RecordLookup.hpp).
inline const TemplateType* firstTemplateType(const std::vector<TemplateType>& types,
                                             const std::optional<Support::UUID>& uuid) {
    return firstRecord(types, uuid);
}

} // namespace Chemistry

template <>
struct std::hash<Chemistry::TemplateType> {
    size_t operator()(const Chemistry::TemplateType& type) const noexcept {
        return std::hash<Support::UUID>()(type.uuid);
    }
};
