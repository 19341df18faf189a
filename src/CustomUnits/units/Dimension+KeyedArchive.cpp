/*
 * Turns a unit into two linked archive objects and reads them back into plain data, from which the
 * header's template builds a unit of the wanted kind. Writing trusts the unit's converter as it
 * is; reading rejects one that cannot convert.
 */
#include "CustomUnits/units/Dimension+KeyedArchive.hpp"

#include <cmath>

#include "Support/core/coding/DecodingError.hpp"

namespace CustomUnits {

namespace {

// The empty first member is the coding path: a keyed-archive object supplies none here.
[[noreturn]] void corrupted(const std::string& text) {
    throw Support::DecodingError::dataCorrupted({{}, text});
}

} // namespace

Support::KeyedArchiver::UID archiveUnit(Support::KeyedArchiver& archiver, const Dimension& unit,
                                        std::string_view className) {
    // The converter comes first because the unit's object refers to it.
    auto converter = archiver.makeObject("NSUnitConverterLinear", {"NSUnitConverterLinear", "NSUnitConverter", "NSObject"});
    converter.encode("NS.coefficient", unit.converter().coefficient);
    converter.encode("NS.constant", unit.converter().constant);
    const std::string name(className);
    auto object = archiver.makeObject(name, {name, "NSDimension", "NSUnit", "NSObject"});
    object.encodeObject("NS.symbol", Support::CodingValue(unit.symbol()));
    object.encodeObject("NS.converter", converter);
    return object.uid();
}

ArchivedUnit unarchivedUnit(const Support::KeyedArchiveObject& object) {
    const auto symbol = object.decodeObject("NS.symbol");
    if (symbol.isNull()) corrupted("The archived unit has no symbol.");
    ArchivedUnit unit{symbol.string(), {}};
    const auto converter = object.decodeObject("NS.converter");
    if (converter.isNull()) corrupted("The archived unit \"" + unit.symbol + "\" has no converter.");
    unit.converter = {converter.decodeDouble("NS.coefficient"), converter.decodeDouble("NS.constant")};
    // UnitConverterLinear::value divides by the coefficient, so zero must not get through; a
    // constant of zero is normal.
    if (unit.converter.coefficient == 0 || !std::isfinite(unit.converter.coefficient) ||
        !std::isfinite(unit.converter.constant))
        corrupted("The unit converter of \"" + unit.symbol + "\" cannot convert values.");
    return unit;
}

} // namespace CustomUnits
