/*
 * Holds the behaviour of a target, either metal with contaminations or ice with a solvent and up
 * to three solutes. Construction from values goes through setStamps() for the header and
 * setContents() for the rest, and metal() and ice() fill in the part of Contents that fits their
 * type. Solutes are addressed by the numbers 1 to 3 in copying, coding and description alike.
 * Contaminations can be found by mass, by line type or by reference line type. Upgrading does not
 * alter the target itself: it empties the line type registry of Contamination, which is not tied
 * to one target.
 */
#include "Chemistry/samples/Target.hpp"

#include <cmath>

#include "Chemistry/elements/NumberText.hpp"
#include "CustomUnits/units/Measurement+Coding.hpp"

namespace Chemistry {

using Support::UUID;

std::string_view description(TargetType type) { return Support::text(type); }

const UUID& Target::defaultUUID() {
    // Dereferenced without a check, so the text must remain a valid UUID.
    static const UUID id = *UUID::parse("ACC7BDF2-9EBF-4137-A0A2-CDED91359B55");
    return id;
}

// Starts at the current format version, so upgrade() leaves a fresh target alone.
Target::Target() {
    setName(std::string(defaultName));
    setVersion(formatVersion);
}

Target::Target(const Stamps& stamps, Contents contents) {
    setStamps(stamps);
    setContents(std::move(contents));
}

void Target::setStamps(const Stamps& s) {
    setUUID(s.id);
    setName(s.name);
    setIdentifier(s.identifier);
    setSource(s.source);
    setVersion(s.version);
    setRevision(s.revision);
    setLastSaved(s.lastSaved);
    setLastRevisedBy(s.lastRevisedBy);
    // Where the stamps name no origin, this machine's identifier is used.
    setCreatedOn(s.createdOn.value_or(ChemistryInfo::id()));
    setPrivateAccess(s.privateAccess);
    setIsDefault(s.isDefault);
}

// Takes its argument by value so that the strings, lists and molarities can be moved out of it; a
// caller that passes its contents with std::move must not use them afterwards.
void Target::setContents(Contents c) {
    setType(c.type);
    setContaminations(std::move(c.contaminations));
    setMaterial(std::move(c.material));
    setSerial(std::move(c.serial));
    setSolventID(c.solventID);
    setSoluteID(1, c.solute1ID);
    setSoluteMolarity(1, std::move(c.solute1Molarity));
    setSoluteID(2, c.solute2ID);
    setSoluteMolarity(2, std::move(c.solute2Molarity));
    setSoluteID(3, c.solute3ID);
    setSoluteMolarity(3, std::move(c.solute3Molarity));
    setReferences(std::move(c.references));
    setInfo(std::move(c.info));
}

// The solvent and the solutes keep the defaults of Contents.
std::shared_ptr<Target> Target::metal(const Stamps& stamps, std::optional<std::string> material,
                                      std::optional<std::string> serial, std::vector<UUID> references,
                                      std::optional<std::string> info, std::vector<Contamination> contaminations) {
    Contents c;
    c.type = TargetType::metal;
    c.material = std::move(material);
    c.serial = std::move(serial);
    c.references = std::move(references);
    c.info = std::move(info);
    c.contaminations = std::move(contaminations);
    return std::make_shared<Target>(stamps, std::move(c));
}

// The solvent is the one required part. A solute's id and molarity are not checked against each
// other, so one can be set without the other; debugDescription() leaves such a solute out.
// Material, serial and contaminations keep their defaults.
std::shared_ptr<Target> Target::ice(const Stamps& stamps, const UUID& solventID, std::optional<UUID> solute1ID,
                                    std::optional<Molarity> solute1Molarity, std::optional<UUID> solute2ID,
                                    std::optional<Molarity> solute2Molarity, std::optional<UUID> solute3ID,
                                    std::optional<Molarity> solute3Molarity, std::vector<UUID> references,
                                    std::optional<std::string> info) {
    Contents c;
    c.type = TargetType::ice;
    c.solventID = solventID;
    c.solute1ID = solute1ID;
    c.solute1Molarity = std::move(solute1Molarity);
    c.solute2ID = solute2ID;
    c.solute2Molarity = std::move(solute2Molarity);
    c.solute3ID = solute3ID;
    c.solute3Molarity = std::move(solute3Molarity);
    c.references = std::move(references);
    c.info = std::move(info);
    return std::make_shared<Target>(stamps, std::move(c));
}

// Differs from copyFrom() in what it carries: the source, nameIDL, createdOn, privateAccess and
// isDefault are not passed on, so they stay as the new target has them. The version is copied, so
// a duplicate of an old target still counts as old for upgrade().
std::shared_ptr<Target> Target::duplicating(const Target& other, bool keepID) {
    auto made = std::make_shared<Target>();
    made->setUUID(keepID ? other.uuid() : UUID());
    made->setName(other.name());
    made->setIdentifier(other.identifier());
    made->setVersion(other.version());
    made->setRevision(other.revision());
    made->setLastSaved(other.lastSaved());
    made->setLastRevisedBy(other.lastRevisedBy());
    made->setType(other.type());
    made->setMaterial(other.material());
    made->setSerial(other.serial());
    made->setSolventID(other.solventID());
    for (int n = 1; n <= 3; ++n) {
        made->setSoluteID(n, other.soluteID(n));
        made->setSoluteMolarity(n, other.soluteMolarity(n));
    }
    made->setReferences(other.references());
    made->setInfo(other.info());
    made->setContaminations(other.contaminations());
    return made;
}

void Target::copyFrom(const Target& other) {
    if (this == &other) return;
    // Read before copyCatalogProperties() and put back after it, so the target keeps its own IDL
    // name whatever the other one has. The order of these three lines matters.
    const auto ownNameIDL = nameIDL();
    copyCatalogProperties(other);
    setNameIDL(ownNameIDL);
    setSource(other.source());
    setType(other.type());
    setContaminations(other.contaminations());
    setMaterial(other.material());
    setSerial(other.serial());
    setSolventID(other.solventID());
    for (int n = 1; n <= 3; ++n) {
        setSoluteID(n, other.soluteID(n));
        setSoluteMolarity(n, other.soluteMolarity(n));
    }
    setReferences(other.references());
    setInfo(other.info());
}

// The type decides which half is printed. A metal of material Rh with no serial and two
// contaminations ends in "material: Rh  2 contaminations", with two spaces because each part
// brings its own.
std::string Target::debugDescription() const {
    std::string text = name() + " (" + uuid().uuidString() + ") v" + numberText(version()) + " r" +
                       std::to_string(revision()) + " - " + std::string(Chemistry::description(type())) + ": ";
    if (type() == TargetType::metal) {
        if (const auto m = material()) text += "material: " + *m + " ";
        if (const auto s = serial()) text += "serial: " + *s + " ";
        text += " " + std::to_string(contaminations().size()) + " contaminations";
        return text;
    }
    if (const auto solvent = solventID()) text += "solvent: " + solvent->uuidString() + " ";
    for (int n = 1; n <= 3; ++n) {
        const auto id = soluteID(n);
        const auto molarity = soluteMolarity(n);
        // A solute is written only with both its id and its molarity. The number is that of its
        // slot, so a lone third solute appears as solute3.
        if (id && molarity)
            text += "solute" + std::to_string(n) + ": " + id->uuidString() + " " + numberText(molarity->value) + " " +
                    molarity->unit->symbol() + " ";
    }
    return text;
}

namespace {

// The solutes' values, numbered 1 to 3.
template <int n>
constexpr CatalogField<Target> soluteIDField(std::string_view key) {
    // The lambdas capture nothing, so the solute's number has to come in as a template argument. A
    // missing value is written as nil.
    return {key, [](Support::KeyedEncodingContainer& c, std::string_view k, const Target& t) { c.encodeOrNil(k, t.soluteID(n)); },
            [](const Support::KeyedDecodingContainer& c, std::string_view k, Target& t) {
                // A key that is absent when reading clears the solute's id instead of keeping an
                // earlier one.
                t.setSoluteID(n, c.decodeIfPresent<UUID>(k));
            }};
}
// The same scheme for the molarity. Id and molarity have separate keys, so either can be present
// without the other.
template <int n>
constexpr CatalogField<Target> soluteMolarityField(std::string_view key) {
    return {key,
            [](Support::KeyedEncodingContainer& c, std::string_view k, const Target& t) {
                c.encodeOrNil(k, t.soluteMolarity(n));
            },
            [](const Support::KeyedDecodingContainer& c, std::string_view k, Target& t) {
                t.setSoluteMolarity(n, c.decodeIfPresent<Molarity>(k));
            }};
}

} // namespace

// The single table for both directions, so a key renamed here changes reading and writing
// together. The solutes need their own helpers because their accessors take a number, which a
// plain getter and setter pair cannot supply. The IDL name and the source have no entry and are
// therefore not stored through this table.
std::span<const CatalogField<Target>> Target::codingFields() {
    using F = CatalogField<Target>;
    using H = HeaderKey;
    // contaminations is overloaded, so the cast picks the version without arguments; the bare name
    // would be ambiguous as a template argument.
    constexpr auto contaminations = static_cast<std::vector<Contamination> (Target::*)() const>(&Target::contaminations);
    static constexpr F fields[]{
        F::header(H::uuid, "id"),
        F::required(H::name),
        F::required(H::identifier),
        F::required(H::version),
        F::required(H::revision),
        F::required(H::lastSaved),
        F::required(H::lastRevisedBy),
        F::own<contaminations, &Target::setContaminations>("contaminations"),
        F::own<&Target::material, &Target::setMaterial>("material"),
        F::own<&Target::serial, &Target::setSerial>("serial"),
        F::own<&Target::info, &Target::setInfo>("info"),
        F::defaulted<&Target::type, &Target::setType>("type"),
        F::own<&Target::solventID, &Target::setSolventID>("solventID"),
        soluteIDField<1>("solute1ID"),
        soluteMolarityField<1>("solute1Molarity"),
        soluteIDField<2>("solute2ID"),
        soluteMolarityField<2>("solute2Molarity"),
        soluteIDField<3>("solute3ID"),
        soluteMolarityField<3>("solute3Molarity"),
        F::defaulted<&Target::references, &Target::setReferences>("references"),
        F::header(H::privateAccess),
        F::header(H::isDefault),
        F::header(H::createdOn),
    };
    return fields;
}

// Returns the first match in list order, not the nearest one. The comparison is strict, so a
// difference of exactly massTolerance does not match.
std::optional<Contamination> Target::contamination(double mass) const {
    for (const auto& c : contaminations())
        if (std::abs(c.mass - mass) < massTolerance) return c;
    return std::nullopt;
}

// Goes by mass, so a different line type of nearly the same mass counts too; contamination() with
// a line type compares UUIDs instead. No line type gives false.
bool Target::isContamination(const std::optional<LineType>& lineType) const {
    return lineType && isContamination(lineType->mass);
}

std::optional<Contamination> Target::contamination(const std::optional<LineType>& specie) const {
    if (!specie) return std::nullopt;
    for (const auto& c : contaminations())
        if (c.specieUUID == specie->uuid) return c;
    return std::nullopt;
}

// Enough as a test because contaminations() gives no value instead of an empty list.
bool Target::hasContaminationWithReferenceSpecie(const std::optional<LineType>& referenceSpecie) const {
    return contaminations(referenceSpecie).has_value();
}

// Gives every contamination measured against that reference line type, in list order. A missing
// line type and a search without matches look the same to the caller.
std::optional<std::vector<Contamination>> Target::contaminations(const std::optional<LineType>& referenceSpecie) const {
    if (!referenceSpecie) return std::nullopt;
    std::vector<Contamination> found;
    for (const auto& c : contaminations())
        if (c.referenceSpecieUUID == referenceSpecie->uuid) found.push_back(c);
    if (found.empty()) return std::nullopt;
    return found;
}

// Can be const because it replaces the registry and not the target. The target's version stays as
// it is, so calling this again on an old target empties the registry again.
void Target::upgradeContaminations() const {
    if (version() < formatVersion) Contamination::setLineTypeRegistry({});
}

void Target::upgrade() const {
    const float stored = version();
    // A negative version is left alone, as is one that is already current.
    if (stored >= 0 && stored < formatVersion) upgradeContaminations();
}

} // namespace Chemistry
