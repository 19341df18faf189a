#include "Chemistry/samples/Target.hpp"

#include <cmath>

#include "Chemistry/elements/NumberText.hpp"
#include "CustomUnits/units/Measurement+Coding.hpp"

namespace Chemistry {

using Support::UUID;

std::string_view description(TargetType type) { return Support::text(type); }

const UUID& Target::defaultUUID() {
    static const UUID id = *UUID::parse("ACC7BDF2-9EBF-4137-A0A2-CDED91359B55");
    return id;
}

CatalogState& Target::state() {
    static CatalogState shared{std::string(typeName)};
    return shared;
}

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
    setCreatedOn(s.createdOn.value_or(ChemistryInfo::id()));
    setPrivateAccess(s.privateAccess);
    setIsDefault(s.isDefault);
}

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

std::shared_ptr<Target> Target::copy() const {
    auto made = std::make_shared<Target>();
    made->copyFrom(*this);
    return made;
}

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
        if (id && molarity)
            text += "solute" + std::to_string(n) + ": " + id->uuidString() + " " + numberText(molarity->value) + " " +
                    molarity->unit->symbol() + " ";
    }
    return text;
}

void Target::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", uuid());
    c.encode("name", name());
    c.encode("identifier", identifier());
    c.encode("version", version());
    c.encode("revision", revision());
    c.encode("lastSaved", lastSaved());
    c.encode("lastRevisedBy", lastRevisedBy());
    c.encode("contaminations", contaminations());
    c.encodeOrNil("material", material());
    c.encodeOrNil("serial", serial());
    c.encodeOrNil("info", info());
    c.encode("type", type());
    c.encodeOrNil("solventID", solventID());
    c.encodeOrNil("solute1ID", soluteID(1));
    c.encodeOrNil("solute1Molarity", soluteMolarity(1));
    c.encodeOrNil("solute2ID", soluteID(2));
    c.encodeOrNil("solute2Molarity", soluteMolarity(2));
    c.encodeOrNil("solute3ID", soluteID(3));
    c.encodeOrNil("solute3Molarity", soluteMolarity(3));
    c.encode("references", references());
    c.encode("privateAccess", privateAccess());
    c.encode("isDefault", isDefault());
    c.encode("createdOn", createdOn());
}

std::shared_ptr<Target> Target::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Stamps s;
    s.id = c.decodeIfPresent<UUID>("id").value_or(UUID());
    s.name = c.decode<std::string>("name");
    s.identifier = c.decode<std::string>("identifier");
    s.version = c.decode<float>("version");
    s.revision = c.decode<int64_t>("revision");
    s.lastSaved = c.decode<Support::Date>("lastSaved");
    s.lastRevisedBy = c.decode<std::string>("lastRevisedBy");
    s.createdOn = c.decodeIfPresent<std::string>("createdOn");
    s.privateAccess = c.decodeIfPresent<bool>("privateAccess").value_or(false);
    s.isDefault = c.decodeIfPresent<bool>("isDefault").value_or(false);
    Contents contents;
    contents.type = c.decodeIfPresent<TargetType>("type").value_or(TargetType::metal);
    contents.material = c.decodeIfPresent<std::string>("material");
    contents.serial = c.decodeIfPresent<std::string>("serial");
    contents.solventID = c.decodeIfPresent<UUID>("solventID");
    contents.solute1ID = c.decodeIfPresent<UUID>("solute1ID");
    contents.solute1Molarity = c.decodeIfPresent<Molarity>("solute1Molarity");
    contents.solute2ID = c.decodeIfPresent<UUID>("solute2ID");
    contents.solute2Molarity = c.decodeIfPresent<Molarity>("solute2Molarity");
    contents.solute3ID = c.decodeIfPresent<UUID>("solute3ID");
    contents.solute3Molarity = c.decodeIfPresent<Molarity>("solute3Molarity");
    contents.references = c.decodeIfPresent<std::vector<UUID>>("references").value_or(std::vector<UUID>{});
    contents.info = c.decodeIfPresent<std::string>("info");
    contents.contaminations = c.decode<std::vector<Contamination>>("contaminations");
    return std::make_shared<Target>(s, std::move(contents));
}

std::optional<Contamination> Target::contamination(double mass) const {
    for (const auto& c : contaminations())
        if (std::abs(c.mass - mass) < massTolerance) return c;
    return std::nullopt;
}

bool Target::isContamination(const std::optional<LineType>& lineType) const {
    return lineType && isContamination(lineType->mass);
}

std::optional<Contamination> Target::contamination(const std::optional<LineType>& specie) const {
    if (!specie) return std::nullopt;
    for (const auto& c : contaminations())
        if (c.specieUUID == specie->uuid) return c;
    return std::nullopt;
}

bool Target::hasContaminationWithReferenceSpecie(const std::optional<LineType>& referenceSpecie) const {
    return contaminations(referenceSpecie).has_value();
}

std::optional<std::vector<Contamination>> Target::contaminations(const std::optional<LineType>& referenceSpecie) const {
    if (!referenceSpecie) return std::nullopt;
    std::vector<Contamination> found;
    for (const auto& c : contaminations())
        if (c.referenceSpecieUUID == referenceSpecie->uuid) found.push_back(c);
    if (found.empty()) return std::nullopt;
    return found;
}

void Target::upgradeContaminations() const {
    if (version() < formatVersion) Contamination::setLineTypeRegistry({});
}

void Target::upgrade() const {
    const float stored = version();
    if (stored >= 0 && stored < formatVersion) upgradeContaminations();
}

} // namespace Chemistry
