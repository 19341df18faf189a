#pragma once
// Linking a line to a line type of a line catalog from what is known of its
// species before it has a line-type uuid: a name with atomic and mass
// numbers, a line type held in memory (`lineTypeContainer`), or a provisional
// type index. Each ends with a uuid that the look-up by uuid resolves, or
// with the line unassigned; missing types are reported in the log
// ("com.tarvik.DovArerevidInfo.Line+LineType") only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

class MassSpectrum;

// From a line list's species: "?" clears the assignment; an atomic number
// (or a mass number with an element symbol) builds the type from its
// structural formula, which is then taken from the catalog by formula or from
// the preloaded types, else held in `lineTypeContainer` with the line
// unassigned; a mass number alone picks the catalog type of that nucleon
// number nearest to `mass` (the first on equal distance). Never throws.
void assignLineType(Line& line, std::string_view name, int64_t z, int64_t a, double mass,
                    const Chemistry::LineTypeLibrary* library);

// The catalog's type of the held type's formula and ion type; when the
// catalog has none the held type is registered with the catalog and the line
// stays as it was. Throws the look-up's ReferenceDatabaseError.
void assignLineType(Line& line, const std::optional<Chemistry::LineType>& matching,
                    const Chemistry::LineTypeLibrary& library);

// For a line without a line type: its held type, else, with a provisional
// type index, the catalog type nearest to its mass in the spectrum (at mass
// 0 without one).
void resolvePendingLineType(Line& line, const MassSpectrum* spectrum, const Chemistry::LineTypeLibrary& library);

} // namespace DovArerevid
