#pragma once
// One spectral line type: an ionised species (its molecule, or a descriptive
// text when its structure is unknown), its charge, its place and window on the
// mass scale (u per elementary charge), names and identifiers, isotopologue
// relations and the material properties of the substance. A value: every
// holder keeps its own copy (the atoms of its molecule are shared).
//
// Keyed form (catalog archives, ratios, drag and drop as JSON under
// "com.tarvik.Chemistry.lineType"): every key is written, absent optionals as
// null; "iuapacName" and "cristalStructure" are spelled so. Reading derives a
// missing mass and abundance from the molecule and repairs a mass window of
// fewer than three values to [0, 0, 0].

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/clusters/ClusterIon.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/elements/ElementEnumerations.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/elements/MoleculeCategory.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/IonType.hpp"

namespace HaldenModels {
struct HaldenLineTypeDTO;
} // namespace HaldenModels

namespace Chemistry {

class LineTypeLibrary;
class StructFormula;

// Where a line type is used; set by the code that gathers line types, never coded.
struct LineTypeInfo {
    Support::Date lastChanged;
    int64_t buildNumber = 0;
    std::vector<std::string> libraries, libraryIdentifiers, templates, templateIdentifiers;

    // A record of use in one catalog, stamped now.
    static LineTypeInfo inCatalog(const std::string& name, const std::string& identifier) {
        return {Support::Date::now(), 1, {name}, {identifier}, {}, {}};
    }
};

class LineType : public ChemistryDatabaseItem {
public:
    template <typename U>
    using M = CustomUnits::Measurement<U>;
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.lineType";

    // A fresh record with the given identifier (a new one without).
    explicit LineType(std::optional<Support::UUID> uuid = std::nullopt);

    // The record of the remote research database; an alternative's record
    // names its primary line type. Material values are sent in K, J/mol∙K,
    // Ω∙m, cm³/mol, kg/m³, m/s and MPa.
    using Content = HaldenModels::HaldenLineTypeDTO;
    // Defined with the conversions (LineType+ContentConvertable.cpp).
    Content content() const;
    static std::string_view contentName() { return "Line Type"; }
    Content dto(const std::optional<Support::UUID>& primaryTypeID) const;
    // One record per alternative molecule (each with a new id); none without alternatives.
    std::optional<std::vector<Content>> alternativeDTOs() const;
    // Created on "HaldenDB", with the record's mass and the window mass ± 0.5.
    static LineType fromDTO(const Content& dto);

    Support::UUID uuid;
    std::string createdOn;
    Molecule molecule;
    MoleculeCategory moleculeCategory = MoleculeCategory::undefined;
    std::string descriptiveName;
    std::optional<std::vector<Molecule>> alternatives;
    std::string iuapacName, pubChem;
    std::optional<std::string> smiles, inChI;
    std::string shortName, note, source;
    Support::IonType ionType = Support::IonType::cation;
    int64_t degreeOfIonisation = 1;
    std::optional<ClusterIon> clusterIon;
    bool unknownStructure = false;
    double mass = 0;
    std::optional<double> storedMass; // the mass last set through setMass
    std::vector<double> massRange{0, 0, 0};
    bool isotopologue = false;
    std::optional<bool> isMainIsotopologue;
    std::optional<Support::UUID> mainIsotopologue;
    double abundance = 0;
    M<CustomUnits::UnitTemperature> meltingPoint{0, CustomUnits::UnitTemperature::kelvin()};
    M<CustomUnits::UnitTemperature> boilingPoint{0, CustomUnits::UnitTemperature::kelvin()};
    M<CustomUnits::UnitMolarHeatCapacity> heatCapacity{0, CustomUnits::UnitMolarHeatCapacity::kilojoulesPerMoleKelvin()};
    M<CustomUnits::UnitElectricalResistivity> resistivity{0, CustomUnits::UnitElectricalResistivity::ohmMeters()};
    M<CustomUnits::UnitMolarMagneticSusceptibility> susceptibility{
        0, CustomUnits::UnitMolarMagneticSusceptibility::cubicMetersPerMole()};
    MagneticOrdering magneticOrdering = MagneticOrdering::undefined;
    M<CustomUnits::UnitDensity> density{0, CustomUnits::UnitDensity::kilogramsPerCubicMeter()};
    M<CustomUnits::UnitSpeed> speedOfSound{0, CustomUnits::UnitSpeed::kilometersPerSecond()};
    M<CustomUnits::UnitPressure> youngModulus{0, CustomUnits::UnitPressure::megapascals()};
    M<CustomUnits::UnitPressure> bulkModulus{0, CustomUnits::UnitPressure::megapascals()};
    M<CustomUnits::UnitPressure> shearModulus{0, CustomUnits::UnitPressure::megapascals()};
    M<CustomUnits::UnitNumber> poissonRatio{0, CustomUnits::UnitNumber::count()};
    M<CustomUnits::UnitNumber> mohsHardness{0, CustomUnits::UnitNumber::count()};
    std::optional<std::vector<M<CustomUnits::UnitPressure>>> brinellHardness, vickersHardness;
    CrystalStructure cristalStructure = CrystalStructure::undefined;
    double weight = 0;
    bool canTrigger = false;
    std::string descriptiveString;
    bool privateAccess = false;
    bool isDefault = false;
    std::optional<LineTypeInfo> info;

    // Built from a molecule (recomputed, window adjusted to the margin), from
    // atoms, or from a descriptive string.
    static LineType fromMolecule(Molecule molecule, Support::IonType ionType, std::optional<Support::UUID> uuid,
                                 std::optional<Support::UUID> mainIsotopologue, std::optional<bool> isMainIsotopologue,
                                 double massMargin);
    static LineType fromAtoms(const AtomList& atoms, Support::IonType ionType, std::optional<Support::UUID> uuid,
                              std::optional<Support::UUID> mainIsotopologue, std::optional<bool> isMainIsotopologue,
                              double massMargin);
    static LineType fromDescriptiveString(std::string text, std::optional<double> mass, Support::IonType ionType,
                                          std::optional<Support::UUID> uuid, std::optional<bool> isMainIsotopologue,
                                          double massMargin);

    // A cation from a structural formula (unknown structure without atoms),
    // or from a text read as a descriptive string; either keeps the given text
    // as its descriptive string.
    static LineType fromStructFormula(const StructFormula& formula, std::string descriptiveString);
    static LineType fromParsing(std::string_view text, std::string descriptiveString, std::optional<double> mass);
    // The line type of an older line description: an element symbol or a
    // formula text, the atomic and mass numbers and the line's mass, resolved
    // against the library's line types (the one of that nominal mass nearest
    // in mass); none without a library or for "?". Always a copy.
    static std::optional<LineType> lineType(std::string_view symbol, int64_t atomicNumber, int64_t massNumber,
                                            const LineTypeLibrary* library, double mass);

    // The built-in line types, made once; their identifiers are persisted data.
    static const LineType& hydrogenCation();
    static const LineType& hydrogenAnion();
    static const LineType& water();
    static const LineType& sodiumHydroxide();
    static const LineType& hydroxyl();
    static const LineType& carbon12();
    static const LineType& oxygen16();
    static const LineType& sodium23();
    static const LineType& potassium39();
    static const LineType& rhodium103();

    std::string ionLabel() const;
    bool hasIsotopeAtoms() const;
    // The molecule's atoms; for an unknown structure one new unknown atom holding the descriptive string.
    AtomList atoms() const;
    // "UUID:  ²³Na mass=22.99u abundance=100.00%"
    std::string description() const;
    PlatformColor categoryColor() const;
    // The isotopologue line types of the molecule, each taking this line type's names and charge.
    std::optional<std::vector<LineType>> isotopologues(double threshold) const;

    // Sets the mass, remembers it and moves the window's centre to it.
    void setMass(double value);
    // The molecule's mass per charge; for an unknown structure the centre of a
    // three-value window, else 0.
    double massPerCharge() const;
    std::optional<double> moleculeAbundance() const;
    std::string moleculeString() const { return unknownStructure ? descriptiveString : molecule.string; }

    // Notation and mass (the formula texts carry one sign per elementary charge).
    std::string chargeSuperscript() const; // empty for degree 1
    std::string chargeSigns() const;
    std::string formula() const;
    // Stores the text as the descriptive string and re-reads it.
    void setFormula(std::string text);
    std::string formulaIDL() const;
    std::string formulaWithCharge() const;
    std::string elementalFormula() const;
    // The molecule's atoms merged by element, without isotopes, with the charge
    // signs: one text for all isotopologues of a molecule. The descriptive
    // string for an unknown structure.
    std::string atomicFormula() const;
    // The styled formula, without a charge sign: the descriptive string in
    // one plain run for an unknown structure, else the molecule's atoms.
    Support::AttributedText attributedFormula(const Support::AttributedText::Color& color, double fontSize) const;
    std::string displayName() const { return shortName.empty() ? formula() : shortName; }
    int64_t nominalMass() const { return unknownStructure ? 0 : molecule.nominalMass(); }
    bool isSingleAtom() const { return !unknownStructure && molecule.atoms.size() == 1; }
    // Abundance, mass, window centre and, for a single atom, its element's names and material properties.
    void updateMassAndProperties(bool resetProperties, double minimumAbundance);
    void resetProperties();
    // Brings the window around the mass, never wider than mass ± margin.
    void adjustMassRange(double margin);
    void applyDescriptiveString(bool resetProperties, std::optional<double> mass, double massMargin);
    void setAtoms(const AtomList& atoms, bool resetProperties, double massMargin);
    int64_t isotopologueCount() const { return molecule.numberOfIsotopologues(); }
    double massRangeLower() const { return massRange.size() == 3 ? massRange[0] : 0; }
    double massRangeCentre() const { return massRange.size() == 3 ? massRange[1] : 0; }
    double massRangeUpper() const { return massRange.size() == 3 ? massRange[2] : 0; }
    void setMassRangeLower(double value) { setMassRangeValue(0, value); }
    void setMassRangeCentre(double value) { setMassRangeValue(1, value); }
    void setMassRangeUpper(double value) { setMassRangeValue(2, value); }

    // One entry of the default line library ({"molecule", "weight",
    // "ionisationDegree", "polarity"}); none for an unusable entry.
    static std::optional<LineType> fromDefaultLibraryEntry(const Support::CodingValue::Dictionary& entry,
                                                           double massMargin);

    // The formula of the merged atoms, without charge signs.
    std::string sumFormula() const { return sumFormula(molecule); }
    static std::string sumFormula(const Molecule& molecule);
    // The cluster ion's cluster type: its identifier (a new one is kept only
    // when there is a cluster ion), name and colour (none, none and the label
    // colour without a cluster ion or a cluster type found).
    std::optional<Support::UUID> clusterTypeUUID() const {
        return clusterIon ? clusterIon->clusterTypeUUID : std::nullopt;
    }
    void setClusterTypeUUID(const std::optional<Support::UUID>& value) {
        if (clusterIon) clusterIon->clusterTypeUUID = value;
    }
    std::optional<std::string> clusterTypeName() const;
    Color clusterTypeColor() const;

    // Look-up by identifier: the process-wide cache of line types already
    // fetched (a hit is one look-up under a shared lock), then the reference
    // database, whose find is cached under the identifier asked for. Without
    // a database's line-type table only cached line types are found.
    static std::optional<LineType> lineType(const Support::UUID& uuid);
    // The same look-up without a copy: the cached line type itself, which
    // never changes (saving a line type again caches a new one); none when
    // neither the cache nor the database knows the identifier.
    static std::shared_ptr<const LineType> sharedLineType(const Support::UUID& uuid);
    // Changes whenever the cache of line types by identifier changes, so
    // that what was derived from cached line types can tell it is current.
    static uint64_t cachedLineTypesRevision();
    static std::optional<LineType> databaseLineType(const std::optional<Support::UUID>& uuid);
    // Among the cached line types: the first whose molecule, else one of whose
    // alternatives, has the molecule's sum formula.
    static std::optional<LineType> preloadedLineType(const Molecule& molecule, Support::IonType ionType,
                                                     bool anyIonType);
    static void resetPreloadedLineTypes();
    // The stored line types of the molecule's ordered formula, else of an
    // alternative formula, with that charge; none without a database or a match.
    static std::optional<std::vector<LineType>> lineTypes(const Molecule& molecule, Support::IonType ionType,
                                                          int64_t degreeOfIonisation);
    // The line type's row in the reference database (false, nothing without one).
    static bool existsInReferenceDatabase(const std::optional<Support::UUID>& uuid);
    void storeInReferenceDatabase() const;
    void deleteFromReferenceDatabase() const;
    // Stores the line type (in the database when attached) and caches it.
    void save() const;
    // A copy stamped with the library it was taken from, remembered by uuid.
    static LineType libraryLineType(const LineType& lineType, const std::string& libraryName,
                                    const std::string& libraryIdentifier);
    static std::optional<LineType> libraryLineTypeNamed(const Support::UUID& uuid);

    // The same spectral line (not field by field; see LineType+Equality.cpp).
    // Not consistent with a hash: containers key line types by uuid.
    friend bool operator==(const LineType& a, const LineType& b);

    bool isCation() const { return ionType == Support::IonType::cation; }
    bool isAnion() const { return ionType == Support::IonType::anion; }
    bool isCompound() const;
    bool isMassless() const { return mass <= 0; }
    bool isCluster() const { return clusterIon.has_value(); }
    // On: a new cluster ion of length 1 unless there is one; off: none.
    void setIsCluster(bool on);
    int64_t clusterLength() const { return clusterIon ? clusterIon->length : 0; }
    // Written only when there is a cluster ion.
    void setClusterLength(int64_t length);
    int64_t atomCount() const;
    int64_t massNumber() const;
    int64_t neutronNumber() const;
    int64_t atomicNumber() const;
    // The element of a single atom entry of a known structure.
    ElementRef element() const;

    // Ordered by mass alone; identified by uuid.
    friend bool operator<(const LineType& a, const LineType& b) { return a.mass < b.mass; }

    void encode(Support::Encoder& encoder) const;
    static LineType decode(const Support::Decoder& decoder);

private:
    void setMassRangeValue(size_t position, double value);
};

// The first line type of the list with that identifier.
inline const LineType* firstLineType(const std::vector<LineType>& lineTypes, const std::optional<Support::UUID>& uuid) {
    return firstRecord(lineTypes, uuid);
}

} // namespace Chemistry
