#pragma once
// Bringing a line's line type into agreement with the reference database:
// identification from a descriptive formula text (catalog, preloaded types,
// then the database), and repair of a line-type uuid the local look-up does
// not know (a recorded compatibility, a given list holding the type, or the
// line's mass in the catalog's windows, which is then recorded as
// compatible). Searches are for the line's own ion type. Reference-database
// errors are thrown at once and leave the line as it was; missing and
// ambiguous types are reported in the log
// ("com.tarvik.DovArerevidInfo.Line+ReferenceDatabasse") only.

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

void assignLineType(Line& line, const std::optional<std::string>& descriptiveString,
                    const Chemistry::LineTypeLibrary* library);

void resolveUnknownLineType(Line& line, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                            const Chemistry::LineTypeLibrary& library, std::optional<double> shift,
                            std::optional<double> stretch);

} // namespace DovArerevid
