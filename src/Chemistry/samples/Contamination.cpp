/*
 * Builds, compares, serialises and finds contaminants, keeping shared state in three process-wide
 * maps: a cache of contaminations and two registries that callers fill. A look-up by identifier
 * asks the cache first and the reference database second, then brings the cache in line with the
 * answer; saving goes the other way, database before cache. Species are stored as identifiers only
 * and resolved again on each use, so the display text and equality depend on what the line-type
 * look-up finds at that moment.
 */
#include "Chemistry/samples/Contamination.hpp"

#include <utility>

#include "Chemistry/lines/LineTypeRatio.hpp"
#include "Chemistry/elements/NumberText.hpp"
#include "Chemistry/database/ReferenceDatabase+Contamination.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::UUID;

namespace {

// Each map has its own lock, and no function here holds two of them at once, so there is no lock
// order to keep. A change that must touch two maps as one step would need such an order.
struct SharedValues {
    Support::Synchronized<std::map<UUID, Contamination>> cache;
    Support::Synchronized<std::map<UUID, Contamination>> registry;
    Support::Synchronized<std::map<UUID, LineType>> lineTypeRegistry;
};

// A function-local static is built on the first call, and the language makes that construction
// thread-safe. It also spares other static objects from depending on the initialisation order
// between translation units.
SharedValues& shared() {
    static SharedValues values;
    return values;
}

// Turns a thrown standard exception into an empty result, so that display and comparison go on
// when a look-up fails. Callers therefore cannot tell an unset identifier from an unknown or
// failing one.
std::optional<LineType> lookUp(const std::optional<UUID>& uuid) {
    if (!uuid) return std::nullopt;
    try {
        return LineType::lineType(*uuid);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Equality compares through this instead of the stored identifiers. An identifier that finds
// nothing counts as unset, so it equals both an empty one and another that finds nothing.
std::optional<UUID> foundUUID(const std::optional<UUID>& uuid) {
    const auto lineType = lookUp(uuid);
    return lineType ? std::optional(lineType->uuid) : std::nullopt;
}

} // namespace

Contamination::Contamination() = default;

// The threshold switch and value are settled together: false with 5.0 gives on at 5.0, true
// without a value gives on at the default 1.0, and false without a value gives off at 1.0. Inside
// the initialisers the names mean the parameters, which is why the optional thresholds can be
// tested there. The mass is copied from the species once and not followed afterwards.
Contamination::Contamination(const LineType& specie, const std::optional<LineType>& referenceSpecie,
                             ControlParameter controlParameter, ContaminationModel model,
                             std::vector<double> parameters, std::vector<double> sigmas, bool hasLowerThreshold,
                             std::optional<double> lowerThreshold, bool hasUpperThreshold,
                             std::optional<double> upperThreshold)
    : mass(specie.mass), specieUUID(specie.uuid),
      referenceSpecieUUID(referenceSpecie ? std::optional(referenceSpecie->uuid) : std::nullopt),
      controlParameter(controlParameter), contaminationModel(model),
      contaminationModelParameters(std::move(parameters)), contaminationModelParametersSigma(std::move(sigmas)),
      hasLowerThreshold(hasLowerThreshold || lowerThreshold.has_value()), lowerThreshold(lowerThreshold.value_or(1.0)),
      hasUpperThreshold(hasUpperThreshold || upperThreshold.has_value()),
      upperThreshold(upperThreshold.value_or(100.0)) {}

Contamination Contamination::fromRatio(const LineTypeRatio& ratio, ControlParameter controlParameter,
                                       ContaminationModel model, std::vector<double> parameters,
                                       std::vector<double> sigmas, bool hasLowerThreshold,
                                       std::optional<double> lowerThreshold, bool hasUpperThreshold,
                                       std::optional<double> upperThreshold) {
    // The ratio is not kept: its two line types are reduced to their identifiers and the upper
    // one's mass.
    return Contamination(ratio.upper, ratio.lower, controlParameter, model, std::move(parameters), std::move(sigmas),
                         hasLowerThreshold, lowerThreshold, hasUpperThreshold, upperThreshold);
}

Contamination Contamination::copy(bool keepingIdentifier) const {
    Contamination made = *this;
    // The new identifier gives the copy its own cache key, so saving it does not replace the
    // cached original.
    if (!keepingIdentifier) made.uuid = UUID();
    return made;
}

std::optional<Contamination> Contamination::copy(const std::optional<Contamination>& source, bool keepingIdentifier) {
    if (!source) return std::nullopt;
    return source->copy(keepingIdentifier);
}

std::optional<LineType> Contamination::specie() const { return lookUp(specieUUID); }
// Only the identifier changes. The mass keeps its old value, so a caller that switches to a
// species of another mass must set it too, or the description will pair the new formula with the
// old mass.
void Contamination::setSpecie(const std::optional<LineType>& lineType) {
    specieUUID = lineType ? std::optional(lineType->uuid) : std::nullopt;
}
std::optional<LineType> Contamination::referenceSpecie() const { return lookUp(referenceSpecieUUID); }
void Contamination::setReferenceSpecie(const std::optional<LineType>& lineType) {
    referenceSpecieUUID = lineType ? std::optional(lineType->uuid) : std::nullopt;
}

std::string Contamination::specieText() const {
    const auto lineType = specie();
    return lineType ? lineType->formula() : "?";
}

std::optional<ValuePair> Contamination::estimate(ContaminationModel model, const ValuePair& reference,
                                                 const std::optional<ValuePair>& control) const {
    // The model comes from the argument, not from the stored contaminationModel, so another model
    // can be tried on the same parameters. The thresholds play no part here.
    return evaluate(model, reference, control, contaminationModelParameters, contaminationModelParametersSigma);
}

std::string Contamination::description() const { return specieText() + " @ mass: " + numberText(mass); }

bool operator==(const Contamination& a, const Contamination& b) {
    // The mass is tested first, so a difference there avoids the species look-ups, of which there
    // can be four. Numbers are compared exactly, with no tolerance, and threshold values count
    // even while their switches are off.
    return a.mass == b.mass && foundUUID(a.specieUUID) == foundUUID(b.specieUUID) &&
           foundUUID(a.referenceSpecieUUID) == foundUUID(b.referenceSpecieUUID) &&
           a.controlParameter == b.controlParameter && a.contaminationModel == b.contaminationModel &&
           a.contaminationModelParameters == b.contaminationModelParameters &&
           a.contaminationModelParametersSigma == b.contaminationModelParametersSigma &&
           a.hasLowerThreshold == b.hasLowerThreshold && a.lowerThreshold == b.lowerThreshold &&
           a.hasUpperThreshold == b.hasUpperThreshold && a.upperThreshold == b.upperThreshold;
}

void Contamination::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("mass", mass);
    c.encodeOrNil("specieUUID", specieUUID);
    c.encodeOrNil("referenceSpecieUUID", referenceSpecieUUID);
    c.encode("controlParameter", controlParameter);
    c.encode("contaminationModel", contaminationModel);
    c.encode("contaminationModelParameters", contaminationModelParameters);
    c.encode("contaminationModelParametersSigma", contaminationModelParametersSigma);
    c.encode("hasLowerThreshold", hasLowerThreshold);
    c.encode("lowerThreshold", lowerThreshold);
    c.encode("hasUpperThreshold", hasUpperThreshold);
    c.encode("upperThreshold", upperThreshold);
}

Contamination Contamination::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Contamination made;
    made.uuid = c.decodeIfPresent<UUID>("uuid").value_or(UUID());
    c.decode("mass", made.mass);
    // Species identifiers are taken as stored, without checking that they name a known line type;
    // that shows only when specie() or referenceSpecie() is called.
    made.specieUUID = c.decodeIfPresent<UUID>("specieUUID");
    made.referenceSpecieUUID = c.decodeIfPresent<UUID>("referenceSpecieUUID");
    c.decode("controlParameter", made.controlParameter);
    c.decode("contaminationModel", made.contaminationModel);
    c.decode("contaminationModelParameters", made.contaminationModelParameters);
    c.decode("contaminationModelParametersSigma", made.contaminationModelParametersSigma);
    // The switches are read as written. Unlike in the constructor, a threshold value does not turn
    // its switch on: false with 5.0 stays off.
    c.decode("hasLowerThreshold", made.hasLowerThreshold);
    c.decode("lowerThreshold", made.lowerThreshold);
    c.decode("hasUpperThreshold", made.hasUpperThreshold);
    c.decode("upperThreshold", made.upperThreshold);
    return made;
}

std::optional<Contamination> Contamination::contamination(const UUID& uuid) {
    auto& cache = shared().cache;
    // The lock covers only the map search and is released before the database is read, so a slow
    // query does not hold up other users of the cache. Two threads that miss together may both
    // query.
    const auto cached = cache.withLock([&](const auto& map) -> std::optional<Contamination> {
        const auto found = map.find(uuid);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
    if (cached) return cached;
    const auto database = referenceDatabase();
    // Without a database a miss ends here and leaves the cache untouched.
    if (!database) return std::nullopt;
    // The namespace must be spelled out, because inside the class the plain name finds this static
    // member instead of the database function.
    auto found = Chemistry::contamination(*database, uuid);
    cache.withLock([&](auto& map) {
        if (found)
            map.insert_or_assign(uuid, *found);
        else
            map.erase(uuid);
    });
    return found;
}

std::optional<Contamination> Contamination::contaminationOrDefault(const std::optional<UUID>& uuid) {
    if (!uuid) return std::nullopt;
    if (auto found = contamination(*uuid)) return found;
    return Contamination();
}

void Contamination::save(const Contamination& contamination) {
    // The database is written first, so if that throws, the cache does not show a value that was
    // never stored.
    if (const auto database = referenceDatabase()) upsertContamination(*database, contamination);
    shared().cache.withLock([&](auto& map) { map.insert_or_assign(contamination.uuid, contamination); });
}

// Empties the cache alone and leaves both registries as they are. A contamination saved while no
// database was attached exists only in the cache and is lost here.
void Contamination::clearCache() { shared().cache.write({}); }

// The registry is separate from the cache: contamination() does not consult it. Registering the
// same identifier again replaces the earlier entry.
void Contamination::registerContamination(const Contamination& contamination) {
    shared().registry.withLock([&](auto& map) { map.insert_or_assign(contamination.uuid, contamination); });
}
// The map is returned by value, so changing it has no effect on the registry until it is handed to
// setRegistry, which replaces the whole map.
std::map<UUID, Contamination> Contamination::registry() { return shared().registry.read(); }
void Contamination::setRegistry(std::map<UUID, Contamination> registry) { shared().registry.write(std::move(registry)); }

LineType Contamination::registerLineType(const LineType& lineType, const CatalogProperties& library,
                                         const CatalogProperties& templateCatalog) {
    LineType registered = lineType;
    // The whole info is replaced, not merged, and only in the copy; the caller's line type stays
    // as it was. Registering one line type for a second pair of catalogs therefore keeps just the
    // latest pair.
    registered.info = LineTypeInfo{Support::Date::now(), 1, {library.name()}, {library.identifier()},
                                   {templateCatalog.name()}, {templateCatalog.identifier()}};
    shared().lineTypeRegistry.withLock([&](auto& map) { map.insert_or_assign(registered.uuid, registered); });
    return registered;
}
std::map<UUID, LineType> Contamination::lineTypeRegistry() { return shared().lineTypeRegistry.read(); }
void Contamination::setLineTypeRegistry(std::map<UUID, LineType> registry) {
    shared().lineTypeRegistry.write(std::move(registry));
}

} // namespace Chemistry
