#pragma once
// One entry of the periodic table and the table itself. The table is read
// once from the shipped "Elements" property list (ChemistryInfo::elementsURL)
// on the first look-up, by exactly one thread; later look-ups read an
// immutable snapshot without locking. An explicit reload builds the new table
// first and then swaps it in, so a reader never sees a half-read table.
//
// An element's identity is its atomic number: entries of two loads of the
// same file compare equal, and so do the atoms and molecules built on them.
// The `uuid` is kept for lists and selections.
//
// A missing resource throws ChemistryError ("Could not locate the elements
// plist!"); a file that is no property list of dictionaries throws
// ChemistryError and keeps the table loaded before.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/elements/ElementEnumerations.hpp"
#include "Chemistry/elements/Isotope.hpp"
#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitDensity.hpp"
#include "CustomUnits/units/UnitElectricalResistivity.hpp"
#include "CustomUnits/units/UnitMolarEnergy.hpp"
#include "CustomUnits/units/UnitMolarHeatCapacity.hpp"
#include "CustomUnits/units/UnitMolarMagneticSusceptibility.hpp"
#include "CustomUnits/units/UnitNumber.hpp"
#include "CustomUnits/units/UnitPressure.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"
#include "CustomUnits/units/UnitTemperature.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class Element;
using ElementRef = std::shared_ptr<const Element>;

class Element {
public:
    template <typename U>
    using M = CustomUnits::Measurement<U>;

    Support::UUID uuid;
    std::string name = "?";
    std::string symbol = "?";
    std::string casNumber = "?";
    int64_t atomicNumber = 0;
    double atomicWeight = 0;
    std::string discoveryYear = "?";
    ElementCategory elementCategory = ElementCategory::unknown;
    StateOfMatter stateOfMatter = StateOfMatter::unknown;
    bool isRadioactive = false;
    int64_t group = 0;
    int64_t horizontalPosition = 0;
    int64_t verticalPosition = 0;
    std::vector<Isotope> isotopes;
    M<CustomUnits::UnitMolarEnergy> ionisationEnergy{0, CustomUnits::UnitMolarEnergy::joulesPerMole()};
    std::optional<M<CustomUnits::UnitMolarEnergy>> ionisationEnergySecond;
    std::optional<M<CustomUnits::UnitMolarEnergy>> ionisationEnergyThird;
    std::optional<std::vector<int64_t>> oxidationStates;
    std::optional<std::string> electronConfiguration;
    std::optional<M<CustomUnits::UnitNumber>> electronegativity;
    std::optional<M<CustomUnits::UnitTemperature>> meltingPoint;
    std::optional<M<CustomUnits::UnitTemperature>> boilingPoint;
    std::optional<M<CustomUnits::UnitMolarHeatCapacity>> heatCapacity;
    std::optional<M<CustomUnits::UnitDensity>> density;
    std::optional<M<CustomUnits::UnitElectricalResistivity>> resistivity;
    std::optional<M<CustomUnits::UnitMolarMagneticSusceptibility>> susceptibility;
    std::optional<MagneticOrdering> magneticOrdering;
    std::optional<M<CustomUnits::UnitNumber>> mohsHardness;
    std::optional<std::vector<M<CustomUnits::UnitPressure>>> brinellHardness;
    std::optional<std::vector<M<CustomUnits::UnitPressure>>> vickersHardness;
    std::optional<M<CustomUnits::UnitSpeed>> speedOfSound;
    std::optional<M<CustomUnits::UnitPressure>> youngModulus;
    std::optional<M<CustomUnits::UnitPressure>> bulkModulus;
    std::optional<M<CustomUnits::UnitPressure>> shearModulus;
    std::optional<M<CustomUnits::UnitNumber>> poissonRatio;
    std::optional<CrystalStructure> crystalStructure;

    // One table entry; every key is optional (defaults as in the layout).
    static Element fromDictionary(const Support::CodingValue::Dictionary& dictionary);

    friend bool operator==(const Element& a, const Element& b) { return a.atomicNumber == b.atomicNumber; }

    // Instance look-ups; a missing isotope is logged.
    std::optional<Isotope> isotope(int64_t neutronNumber) const;
    double isotopicMass(int64_t neutronNumber) const;
    double abundance(int64_t neutronNumber) const;
    bool hasIsotope(int64_t neutronNumber) const;
    int64_t numberOfIsotopes() const { return int64_t(isotopes.size()); }
    // 0 without isotopes, 1 with one, else the largest abundance.
    double maximumAbundance() const;
    // The isotope with the greatest abundance (the first of equals); none without isotopes.
    std::optional<Isotope> mostAbundantIsotope() const;
    std::string description() const;

    // The table.
    using Table = std::vector<ElementRef>;
    // (Re)loads the table from `path`, or from the shipped list when empty.
    static void loadAtomicData(const std::filesystem::path& path = {}, bool debug = false);
    // Reads a table file without installing it.
    static Table readTable(const std::filesystem::path& path);
    static bool isLoaded();
    // The loaded table (loading it first when needed).
    static std::shared_ptr<const Table> elements();

    // Look-ups by symbol (case-sensitive) and atomic number; the first match wins.
    static ElementRef element(const std::optional<std::string_view>& symbol);
    static std::optional<int64_t> atomicNumberOf(std::string_view symbol);
    static std::optional<double> atomicWeightOf(std::string_view symbol);
    static std::optional<M<CustomUnits::UnitMolarEnergy>> ionisationEnergyOf(std::string_view symbol);
    static std::optional<double> maximumAbundance(std::string_view symbol);
    static std::optional<std::vector<Isotope>> isotopesOf(std::string_view symbol);
    static bool hasIsotope(std::string_view symbol, int64_t neutronNumber);
    static std::optional<int64_t> massNumber(std::string_view symbol, int64_t neutronNumber);
    static std::optional<double> isotopicMass(std::string_view symbol, int64_t neutronNumber);
    static std::optional<double> abundance(std::string_view symbol, int64_t neutronNumber);
    static std::optional<double> isotopicMassForMassNumber(std::string_view symbol, int64_t massNumber);
    static std::optional<double> abundanceForMassNumber(std::string_view symbol, int64_t massNumber);
    static std::vector<std::string> symbols(int64_t atomicNumber);
    static ElementRef element(int64_t atomicNumber);
    static std::optional<double> atomicWeightOf(int64_t atomicNumber);
    static std::optional<M<CustomUnits::UnitMolarEnergy>> ionisationEnergyOf(int64_t atomicNumber);
    static std::optional<double> maximumAbundance(int64_t atomicNumber);
    static std::optional<std::vector<Isotope>> isotopesOf(int64_t atomicNumber);
    static bool hasIsotope(int64_t atomicNumber, int64_t neutronNumber);
    static std::optional<int64_t> massNumber(int64_t atomicNumber, int64_t neutronNumber);
    static std::optional<double> isotopicMass(int64_t atomicNumber, int64_t neutronNumber);
    static std::optional<double> abundance(int64_t atomicNumber, int64_t neutronNumber);

    // Searches of a given list; nothing is loaded.
    static ElementRef element(std::string_view symbol, const Table& in);
    static ElementRef element(int64_t atomicNumber, const Table& in);
};

} // namespace Chemistry
