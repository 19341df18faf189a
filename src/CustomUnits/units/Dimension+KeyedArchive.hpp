#pragma once
// The keyed-archive form of a unit, as NSCoding stores it in older documents
// and archives: a class object of the unit's kind ("NSUnitLength" for the
// platform's kinds, the kind's own name for Corvale's) holding "NS.symbol", a
// string, and "NS.converter", an "NSUnitConverterLinear" object with the
// doubles "NS.coefficient" and "NS.constant". The unit has no field of its own.
//
//   Support::KeyedArchiver archiver;
//   archiver.setRootObject(CustomUnits::archiveUnit(archiver, *UnitLength::kilometers()));
//   auto bytes = archiver.encodedData();
//   auto unit = CustomUnits::unarchiveUnit<UnitLength>(Support::KeyedUnarchiver(bytes).rootObject());

#include <memory>
#include <string>
#include <string_view>

#include "CustomUnits/units/Units.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"

namespace CustomUnits {

// The archive class name of each unit kind.
template <typename Kind> struct ArchiveClass;

#define CORVALE_ARCHIVE_CLASS(Kind, text)                                                                             \
    template <> struct ArchiveClass<Kind> {                                                                           \
        static constexpr std::string_view name = text;                                                                \
    };
CORVALE_ARCHIVE_CLASS(UnitAngle, "NSUnitAngle")
CORVALE_ARCHIVE_CLASS(UnitDuration, "NSUnitDuration")
CORVALE_ARCHIVE_CLASS(UnitElectricCharge, "NSUnitElectricCharge")
CORVALE_ARCHIVE_CLASS(UnitElectricCurrent, "NSUnitElectricCurrent")
CORVALE_ARCHIVE_CLASS(UnitElectricPotentialDifference, "NSUnitElectricPotentialDifference")
CORVALE_ARCHIVE_CLASS(UnitEnergy, "NSUnitEnergy")
CORVALE_ARCHIVE_CLASS(UnitLength, "NSUnitLength")
CORVALE_ARCHIVE_CLASS(UnitMass, "NSUnitMass")
CORVALE_ARCHIVE_CLASS(UnitPower, "NSUnitPower")
CORVALE_ARCHIVE_CLASS(UnitPressure, "NSUnitPressure")
CORVALE_ARCHIVE_CLASS(UnitSpeed, "NSUnitSpeed")
CORVALE_ARCHIVE_CLASS(UnitTemperature, "NSUnitTemperature")
CORVALE_ARCHIVE_CLASS(UnitDensity, "UnitDensity")
CORVALE_ARCHIVE_CLASS(UnitElectricalConductivity, "UnitElectricalConductivity")
CORVALE_ARCHIVE_CLASS(UnitElectricalResistivity, "UnitElectricalResistivity")
CORVALE_ARCHIVE_CLASS(UnitEnergyDensity, "UnitEnergyDensity")
CORVALE_ARCHIVE_CLASS(UnitHeatCapacity, "UnitHeatCapacity")
CORVALE_ARCHIVE_CLASS(UnitMassFlux, "UnitMassFlux")
CORVALE_ARCHIVE_CLASS(UnitMassRate, "UnitMassRate")
CORVALE_ARCHIVE_CLASS(UnitMolarConcentration, "UnitMolarConcentration")
CORVALE_ARCHIVE_CLASS(UnitMolarEnergy, "UnitMolarEnergy")
CORVALE_ARCHIVE_CLASS(UnitMolarHeatCapacity, "UnitMolarHeatCapacity")
CORVALE_ARCHIVE_CLASS(UnitMolarMagneticSusceptibility, "UnitMolarMagneticSusceptibility")
CORVALE_ARCHIVE_CLASS(UnitNumber, "UnitNumber")
CORVALE_ARCHIVE_CLASS(UnitNumberDensity, "UnitNumberDensity")
CORVALE_ARCHIVE_CLASS(UnitRadiationDose, "UnitRadiationDose")
CORVALE_ARCHIVE_CLASS(UnitRate, "UnitRate")
#undef CORVALE_ARCHIVE_CLASS

// Adds `unit` to the archive as an object of class `className` and gives its reference.
Support::KeyedArchiver::UID archiveUnit(Support::KeyedArchiver& archiver, const Dimension& unit,
                                        std::string_view className);

template <typename Kind>
Support::KeyedArchiver::UID archiveUnit(Support::KeyedArchiver& archiver, const Kind& unit) {
    return archiveUnit(archiver, unit, ArchiveClass<Kind>::name);
}

// The symbol and converter of an archived unit. A missing or non-text symbol
// or a missing converter is dataCorrupted, and so is a coefficient that cannot
// convert (zero or not finite), as in the keyed coded form.
struct ArchivedUnit {
    std::string symbol;
    UnitConverterLinear converter;
};
ArchivedUnit unarchivedUnit(const Support::KeyedArchiveObject& object);

// A unit of `Kind` from its archived object; the class name is not checked,
// since the caller knows the kind it stored.
template <typename Kind> std::shared_ptr<const Kind> unarchiveUnit(const Support::KeyedArchiveObject& object) {
    auto unit = unarchivedUnit(object);
    return std::make_shared<const Kind>(std::move(unit.symbol), unit.converter);
}

} // namespace CustomUnits
