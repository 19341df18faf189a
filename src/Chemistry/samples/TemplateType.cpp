/*
 * Resolves one expected template line to its line type, writes and reads its keyed form, and keeps
 * a process-wide map of the line types in use. An object holds just the line type's identifier, so
 * mass, label and formula look the type up again at each call. Stored template types come from the
 * reference database, when there is one. The shared map sits in one Synchronized box, which
 * registerLineType changes under its lock and setLineTypeRegistry replaces whole.
 */
#include "Chemistry/samples/TemplateType.hpp"

#include <fmt/format.h>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

// A line-type look-up that fails counts as not found.
std::optional<LineType> lookedUp(const Support::UUID& uuid) {
    // Errors stop here so that lineType(), and with it mass() and the mass window, still gives a
    // value when the look-up throws.
    try {
        return LineType::lineType(uuid);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The shortest text that reads back to the number, whole numbers with ".0".
std::string numberText(double value) {
    std::string text = fmt::format("{}", value);
    // A whole number such as 1.0 formats as "1" and gets its ".0"; 0.25 has a point, 1e+20 an "e",
    // and "inf" and "nan" an "n", so these stay as they are.
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

Synchronized<std::unordered_map<Support::UUID, LineType>>& registry() {
    // Built on the first call, so code that runs during static initialisation can use it too; the
    // language makes that first construction thread-safe.
    static Synchronized<std::unordered_map<Support::UUID, LineType>> shared;
    return shared;
}

} // namespace

TemplateType::TemplateType() : createdOn(ChemistryInfo::id()) {}

TemplateType::TemplateType(const LineType& lineType) : TemplateType() { lineTypeUUID = lineType.uuid; }

LineType TemplateType::lineType() const { return lookedUp(lineTypeUUID).value_or(LineType::hydrogenCation()); }

double TemplateType::lowerMass() const {
    // With mass 1.0 a margin of 0.25 gives 0.75, while a margin of 1.5 gives -0.5 and so 0.0.
    const double lower = mass() - massMargin;
    return lower > 0 ? lower : 0.0;
}

double TemplateType::upperMass() const { return mass() + massMargin; }

std::string TemplateType::label() const {
    const LineType type = lineType();
    return type.shortName.empty() ? type.formula() : type.shortName;
}

Color TemplateType::displayColor() const {
    // The colour counts as black by its system name or, when it has none, by its exact opaque sRGB
    // value; a half-transparent black keeps its own colour.
    const bool black = color.systemColor() == Color::SystemColor::black ||
                       (!color.systemColor() && color.platformColor() == Colours::PlatformColor::sRGB(0, 0, 0, 1));
    return black ? Color::label() : color;
}

std::string TemplateType::description() const {
    return formula() + " - p: " + numberText(detectionProbability) + " parameter: " +
           std::string(Chemistry::description(controlParameter));
}

bool operator==(const TemplateType& a, const TemplateType& b) {
    // std::hash uses uuid alone, so uuid has to stay among the compared members for equal objects
    // to hash alike.
    return a.uuid == b.uuid && a.lineTypeUUID == b.lineTypeUUID && a.detectionProbability == b.detectionProbability &&
           a.controlParameter == b.controlParameter && a.thresholdModel == b.thresholdModel &&
           a.controlParameterThresholds == b.controlParameterThresholds && a.canTrigger == b.canTrigger &&
           a.massMargin == b.massMargin && a.lineShapeModel == b.lineShapeModel;
}

void TemplateType::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("createdOn", createdOn);
    c.encode("lineTypeUUID", lineTypeUUID);
    c.encode("detectionProbability", detectionProbability);
    c.encode("controlParameter", controlParameter);
    c.encode("thresholdModel", thresholdModel);
    c.encode("controlParameterThresholds", controlParameterThresholds);
    c.encode("canTrigger", canTrigger);
    c.encode("color", color);
    c.encode("massMargin", massMargin);
    c.encode("lineShapeModel", lineShapeModel);
    c.encode("privateAccess", privateAccess);
    c.encode("isDefault", isDefault);
}

TemplateType TemplateType::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    TemplateType t;
    if (auto uuid = c.decodeIfPresent<Support::UUID>("uuid")) t.uuid = *uuid;
    if (auto createdOn = c.decodeIfPresent<std::string>("createdOn")) t.createdOn = std::move(*createdOn);
    if (auto lineType = c.decodeIfPresent<Support::UUID>("lineTypeUUID")) t.lineTypeUUID = *lineType;
    t.detectionProbability = c.decode<double>("detectionProbability");
    t.controlParameter = c.decode<ControlParameter>("controlParameter");
    t.thresholdModel = c.decode<ThresholdModel>("thresholdModel");
    t.controlParameterThresholds = c.decode<std::vector<double>>("controlParameterThresholds");
    t.canTrigger = c.decode<bool>("canTrigger");
    t.color = c.decode<Color>("color");
    t.massMargin = c.decode<double>("massMargin");
    t.lineShapeModel = c.decode<LineShapeModel>("lineShapeModel");
    t.privateAccess = c.decodeIfPresent<bool>("privateAccess").value_or(false);
    t.isDefault = c.decodeIfPresent<bool>("isDefault").value_or(false);
    return t;
}

std::optional<TemplateType> TemplateType::templateType(const Support::UUID& uuid) {
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    // There is no catch here, unlike in lookedUp, so a caller can tell a failed query from a
    // record that is not stored.
    return database->perform([&](SQLite::Database& db) { return TemplateTypeTable::query(uuid, db); });
}

std::optional<TemplateType> TemplateType::templateTypeOrDefault(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    if (auto found = templateType(*uuid)) return found;
    return TemplateType();
}

std::vector<LineType> TemplateType::matchingLineTypes(const LineType& lineType) {
    const auto log = Support::namedLogger<"Chemistry">();
    if (auto preloaded = LineType::preloadedLineType(lineType.molecule, lineType.ionType, false)) {
        log->debug("Found type {} within preloaded types", lineType.formula());
        return {*preloaded};
    }
    if (auto found = LineType::lineType(lineType.uuid)) {
        log->debug("Found type {} in library -> id: {}", lineType.formula(), found->uuid.uuidString());
        return {*found};
    }
    const auto database = referenceDatabase();
    if (!database) return {};
    try {
        // This last search can give several candidates, where the earlier ones give one; a failed
        // query gives the same empty list as no match.
        return lineTypesWithMolecule(*database, lineType.molecule, lineType.ionType, lineType.degreeOfIonisation)
            .value_or(std::vector<LineType>{});
    } catch (const std::exception&) {
        return {};
    }
}

// Returns a copy, so changes to it do not reach the registry. Writing an edited copy back with
// setLineTypeRegistry would drop what was registered in between.
std::unordered_map<Support::UUID, LineType> TemplateType::lineTypeRegistry() { return registry().read(); }

void TemplateType::setLineTypeRegistry(std::unordered_map<Support::UUID, LineType> value) {
    registry().write(std::move(value));
}

LineType TemplateType::registerLineType(const LineType& lineType, const CatalogProperties& library,
                                        const CatalogProperties& spectrumTemplate) {
    LineType stamped = lineType;
    stamped.info = LineTypeInfo{Support::Date::now(),   1, {library.name()}, {library.identifier()},
                                {spectrumTemplate.name()}, {spectrumTemplate.identifier()}};
    // Stamping is done before the lock is taken. An entry with the same identifier is overwritten,
    // so the registry keeps the latest library and template names.
    registry().withLock([&](auto& map) { map.insert_or_assign(stamped.uuid, stamped); });
    return stamped;
}

} // namespace Chemistry
