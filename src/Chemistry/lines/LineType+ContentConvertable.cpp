// Line types to and from the line-type records of the remote research
// database. Material values travel as numbers in the units the records hold
// (K, J/mol∙K, Ω∙m, cm³/mol, kg/m³, m/s, MPa) whatever unit the line type
// holds them in; the structure travels as the molecule's JSON text.
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/catalogs/RemoteRecordConversion.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"

namespace Chemistry {

// A record made this way names no primary type, which sets it apart from the records of
// alternatives.
HaldenModels::HaldenLineTypeDTO LineType::content() const { return dto(std::nullopt); }

using namespace RemoteRecords;
using namespace CustomUnits;

namespace {

// Written to createdOn of every type read from a record, marking where it came from; dto does not
// send that field.
constexpr std::string_view remoteCreatedOn = "HaldenDB";

// Keeps the order of the list, and an empty list gives an empty vector.
template <typename Kind>
std::vector<double> valuesIn(const std::vector<Measurement<Kind>>& list, const std::shared_ptr<const Kind>& unit) {
    std::vector<double> values;
    values.reserve(list.size());
    for (const auto& m : list) values.push_back(valueIn(m, unit));
    return values;
}

// A missing value becomes zero in zeroUnit, which may differ from the unit of received values. For
// the speed of sound, 343 becomes 343 m/s but a missing value becomes 0 km/s. After reading, a
// missing value and a recorded zero are both numerically zero.
template <typename Kind>
Measurement<Kind> received(const std::optional<double>& value, const std::shared_ptr<const Kind>& unit,
                           const std::shared_ptr<const Kind>& zeroUnit) {
    return value ? Measurement<Kind>(*value, unit) : Measurement<Kind>(0, zeroUnit);
}

// The molecule of a record's text; an empty one when there is none or it does not decode.
Molecule moleculeOf(const std::optional<std::string>& text) {
    if (auto molecule = fromJSONText<Molecule>(text)) return std::move(*molecule);
    return Molecule();
}

} // namespace

// primaryTypeID is set only for the record of an alternative and then holds the id of the type it
// belongs to. Units chosen here must match those in fromDTO, since the records carry bare numbers.
HaldenModels::HaldenLineTypeDTO LineType::dto(const std::optional<Support::UUID>& primaryTypeID) const {
    HaldenModels::HaldenLineTypeDTO d;
    d.id = uuid;
    d.primaryTypeID = primaryTypeID;
    // Without alternatives the record's list keeps its default, which fromDTO reads as no
    // alternatives if it is empty.
    if (const auto records = alternativeDTOs()) d.alternatives = std::move(*records);
    // For an unknown structure the name is the only carrier of the descriptive string, and fromDTO
    // restores it from here. For a known one it is a formula derived from the molecule, which
    // fromDTO does not read back.
    d.name = unknownStructure ? descriptiveString : formulaIDL();
    d.mass = mass;
    d.ionType = sameCase<HaldenModels::IonType>(ionType);
    d.isStructureUnknown = unknownStructure;
    d.molecule = molecule.jsonString();
    d.iuapacName = iuapacName;
    d.pubChem = pubChem;
    d.smiles = smiles;
    d.inChI = inChI;
    d.shortName = shortName;
    d.degreeOfIonisation = degreeOfIonisation;
    // Worked out from the molecule at the time of sending, not taken from the isotopologue member.
    d.isIsotopologue = molecule.hasIsotopologues();
    d.isMainIsotopologue = isMainIsotopologue;
    d.mainIsotopologue = mainIsotopologue;
    d.moleculeCategory = sameCase<HaldenModels::MoleculeCategory>(moleculeCategory);
    d.meltingPoint = valueIn(meltingPoint, UnitTemperature::kelvin());
    d.boilingPoint = valueIn(boilingPoint, UnitTemperature::kelvin());
    d.heatCapacity = valueIn(heatCapacity, UnitMolarHeatCapacity::joulesPerMoleKelvin());
    d.resistivity = valueIn(resistivity, UnitElectricalResistivity::ohmMeters());
    d.susceptibility = valueIn(susceptibility, UnitMolarMagneticSusceptibility::cubicCentimetersPerMole());
    d.density = valueIn(density, UnitDensity::kilogramsPerCubicMeter());
    d.speedOfSound = valueIn(speedOfSound, UnitSpeed::metersPerSecond());
    d.youngModulus = valueIn(youngModulus, UnitPressure::megapascals());
    d.bulkModulus = valueIn(bulkModulus, UnitPressure::megapascals());
    d.shearModulus = valueIn(shearModulus, UnitPressure::megapascals());
    d.poissonRatio = valueIn(poissonRatio, UnitNumber::count());
    d.mohsHardness = valueIn(mohsHardness, UnitNumber::count());
    // An absent hardness list leaves the field unset, while an empty list is sent as an empty one,
    // so the difference survives the round trip.
    if (brinellHardness) d.brinellHardness = valuesIn(*brinellHardness, UnitPressure::megapascals());
    if (vickersHardness) d.vickersHardness = valuesIn(*vickersHardness, UnitPressure::megapascals());
    d.note = note;
    return d;
}

// Alternatives are held as bare molecules, so each is first turned into a temporary line type and
// then into a record through dto, with this type's uuid as its primary id. The recursion goes no
// deeper when that temporary type has no alternatives of its own.
std::optional<std::vector<HaldenModels::HaldenLineTypeDTO>> LineType::alternativeDTOs() const {
    if (!alternatives) return std::nullopt;
    std::vector<HaldenModels::HaldenLineTypeDTO> records;
    records.reserve(alternatives->size());
    // Each alternative is sent as a cation, whatever this type's own ion type is.
    for (const auto& alternative : *alternatives)
        records.push_back(
            fromMolecule(alternative, Support::IonType::cation, std::nullopt, std::nullopt, std::nullopt, 0.5).dto(uuid));
    return records;
}

// Takes mass, category and flags from the record as they stand and does not call
// updateMassAndProperties, so received values are not replaced by ones computed from the molecule.
LineType LineType::fromDTO(const HaldenModels::HaldenLineTypeDTO& d) {
    LineType t(d.id);
    t.createdOn = remoteCreatedOn;
    // Must come before the abundance is set below, which is read from this decoded molecule.
    t.molecule = moleculeOf(d.molecule);
    t.moleculeCategory = sameCase<MoleculeCategory>(d.moleculeCategory);
    // An empty list leaves alternatives unset. Of each alternative's record only the molecule is
    // kept; text that does not decode still adds an empty molecule, so positions match the
    // record's list.
    if (!d.alternatives.empty()) {
        t.alternatives.emplace();
        for (const auto& alternative : d.alternatives) t.alternatives->push_back(moleculeOf(alternative.molecule));
    }
    t.iuapacName = d.iuapacName.value_or("");
    t.pubChem = d.pubChem.value_or("");
    t.smiles = d.smiles.value_or("");
    t.inChI = d.inChI.value_or("");
    t.shortName = d.shortName.value_or("");
    t.note = d.note.value_or("");
    t.ionType = sameCase<Support::IonType>(d.ionType);
    // A record without a degree of ionisation is read as singly ionised.
    t.degreeOfIonisation = d.degreeOfIonisation.value_or(1);
    t.unknownStructure = d.isStructureUnknown;
    t.mass = d.mass;
    // The identification window around the record's mass.
    t.massRange = {d.mass - 0.5, d.mass, d.mass + 0.5};
    t.isMainIsotopologue = d.isMainIsotopologue;
    t.mainIsotopologue = d.mainIsotopologue;
    // Abundance is not a field of its own in the record: it comes with the molecule's JSON, and is
    // 0 when the structure is unknown.
    t.abundance = d.isStructureUnknown ? 0 : t.molecule.abundance;
    t.meltingPoint = received(d.meltingPoint, UnitTemperature::kelvin(), UnitTemperature::kelvin());
    t.boilingPoint = received(d.boilingPoint, UnitTemperature::kelvin(), UnitTemperature::kelvin());
    // Received values are in J/mol∙K, but a missing one becomes zero in kJ/mol∙K; susceptibility
    // and speed of sound likewise use a different unit for the zero.
    t.heatCapacity = received(d.heatCapacity, UnitMolarHeatCapacity::joulesPerMoleKelvin(),
                              UnitMolarHeatCapacity::kilojoulesPerMoleKelvin());
    t.resistivity = received(d.resistivity, UnitElectricalResistivity::ohmMeters(), UnitElectricalResistivity::ohmMeters());
    t.susceptibility = received(d.susceptibility, UnitMolarMagneticSusceptibility::cubicCentimetersPerMole(),
                                UnitMolarMagneticSusceptibility::cubicMetersPerMole());
    t.density = received(d.density, UnitDensity::kilogramsPerCubicMeter(), UnitDensity::kilogramsPerCubicMeter());
    t.speedOfSound = received(d.speedOfSound, UnitSpeed::metersPerSecond(), UnitSpeed::kilometersPerSecond());
    t.youngModulus = received(d.youngModulus, UnitPressure::megapascals(), UnitPressure::megapascals());
    t.bulkModulus = received(d.bulkModulus, UnitPressure::megapascals(), UnitPressure::megapascals());
    t.shearModulus = received(d.shearModulus, UnitPressure::megapascals(), UnitPressure::megapascals());
    t.poissonRatio = received(d.poissonRatio, UnitNumber::count(), UnitNumber::count());
    t.mohsHardness = received(d.mohsHardness, UnitNumber::count(), UnitNumber::count());
    // Pairs pointers to the record's optional lists with pointers to the type's own, so one body
    // fills both. In it *values is the optional and **values the vector.
    for (auto [values, list] : {std::pair{&d.brinellHardness, &t.brinellHardness},
                                std::pair{&d.vickersHardness, &t.vickersHardness}}) {
        if (!*values) continue;
        // Creates the list before filling it, so an empty received list ends up present but empty
        // instead of absent.
        list->emplace();
        for (const double v : **values) (*list)->emplace_back(v, UnitPressure::megapascals());
    }
    // The counterpart of the name choice in dto: only an unknown structure takes its text from the
    // name, and a missing name gives an empty string.
    t.descriptiveString = d.isStructureUnknown ? d.name.value_or("") : "";
    return t;
}

} // namespace Chemistry
