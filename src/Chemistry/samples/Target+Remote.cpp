/*
 * Translates targets to and from the record exchanged with a remote side. dto() reads the target's
 * properties into a record, and fromDTO() gathers a record into Stamps and Contents for the
 * constructor. Contaminations travel as JSON text and molarities as plain numbers in molar. The
 * record takes no references, identifier, version or revision from the target, so a target made
 * from it has the defaults of Stamps and Contents there.
 */
#include "Chemistry/samples/Target.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/HaldenTargetDTO.hpp"

namespace Chemistry {

HaldenModels::HaldenTargetDTO Target::content() const { return dto(); }

namespace {

// The contamination list as the record's JSON text (dates as ISO 8601); none
// when it cannot be written.
std::optional<std::string> contaminationText(const std::vector<Contamination>& contaminations) {
    try {
        Support::JSONEncoder encoder;
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::iso8601;
        return encoder.encode(contaminations);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Absent text and text that cannot be decoded both give an empty list, so a bad list does not keep
// the rest of the record from being read.
std::vector<Contamination> contaminationsOf(const std::optional<std::string>& text) {
    if (!text) return {};
    try {
        return Support::JSONDecoder().decode<std::vector<Contamination>>(*text);
    } catch (const std::exception&) {
        return {};
    }
}

// The receiving side reads molarities in molar.
std::optional<double> molar(const std::optional<Molarity>& molarity) {
    if (!molarity) return std::nullopt;
    // The unit is not sent, so the value has to be converted first: 250 millimolar goes out as
    // 0.25 and comes back through molarity() as 0.25 molar.
    return molarity->converted(CustomUnits::UnitMolarConcentration::molar()).value;
}

std::optional<Molarity> molarity(const std::optional<double>& value) {
    if (!value) return std::nullopt;
    return Molarity(*value, CustomUnits::UnitMolarConcentration::molar());
}

} // namespace

HaldenModels::HaldenTargetDTO Target::dto() const {
    HaldenModels::HaldenTargetDTO record;
    record.id = uuid();
    record.name = name();
    // A two-way choice: whatever is not ice is sent as metal, and fromDTO() reads it by the same
    // rule.
    record.type = type() == TargetType::ice ? HaldenModels::TargetType::ice : HaldenModels::TargetType::metal;
    record.material = material();
    record.serial = serial();
    record.contaminations = contaminationText(contaminations());
    record.solvent = solventID();
    record.solute1 = soluteID(1);
    record.solute1Molarity = molar(soluteMolarity(1));
    record.solute2 = soluteID(2);
    record.solute2Molarity = molar(soluteMolarity(2));
    record.solute3 = soluteID(3);
    record.solute3Molarity = molar(soluteMolarity(3));
    record.info = info();
    record.updatedAt = lastSaved();
    return record;
}

// The static form for a target that may be null; null gives no record.
std::optional<HaldenModels::HaldenTargetDTO> Target::dto(const std::shared_ptr<Target>& target) {
    if (!target) return std::nullopt;
    return target->dto();
}

std::shared_ptr<Target> Target::fromDTO(const HaldenModels::HaldenTargetDTO& record) {
    Stamps stamps;
    // Without an id the target gets a new UUID, so reading the same record twice gives two
    // different targets.
    stamps.id = record.id.value_or(Support::UUID());
    stamps.name = record.name;
    // A record without a date counts as saved at the moment it is read.
    stamps.lastSaved = record.updatedAt.value_or(Support::Date::now());
    Contents contents;
    contents.type = record.type == HaldenModels::TargetType::ice ? TargetType::ice : TargetType::metal;
    contents.contaminations = contaminationsOf(record.contaminations);
    contents.material = record.material;
    contents.serial = record.serial;
    contents.solventID = record.solvent;
    contents.solute1ID = record.solute1;
    contents.solute1Molarity = molarity(record.solute1Molarity);
    contents.solute2ID = record.solute2;
    contents.solute2Molarity = molarity(record.solute2Molarity);
    contents.solute3ID = record.solute3;
    contents.solute3Molarity = molarity(record.solute3Molarity);
    contents.info = record.info;
    return std::make_shared<Target>(stamps, std::move(contents));
}

// The counterpart of the static dto(): no record gives a null target.
std::shared_ptr<Target> Target::target(const std::optional<HaldenModels::HaldenTargetDTO>& record) {
    if (!record) return nullptr;
    return fromDTO(*record);
}

} // namespace Chemistry
