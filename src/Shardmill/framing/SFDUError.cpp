/*
 * Builds the two strings an SFDU reading failure passes to its base class: the bare case name, and
 * the same name with the CHDO slot added for the cases that carry one. One predicate decides both
 * whether the slot enters the text and whether it is stored, so the two agree.
 */
#include "Shardmill/framing/SFDUError.hpp"

namespace Shardmill {

namespace {

std::string_view nameOf(SFDUError::Case errorCase) {
    switch (errorCase) {
    case SFDUError::Case::incompleteCHDO: return "incompleteCHDO";
    case SFDUError::Case::wrongCHDOType: return "wrongCHDOType";
    case SFDUError::Case::wrongCHDOLength: return "wrongCHDOLength";
    case SFDUError::Case::damagedPrimaryLabel: return "damagedPrimaryLabel";
    case SFDUError::Case::damagedAggregationHeader: return "damagedAggregationHeader";
    case SFDUError::Case::incompletePrimaryData: return "incompletePrimaryData";
    case SFDUError::Case::incompleteSecondaryData: return "incompleteSecondaryData";
    case SFDUError::Case::incompleteTertiaryData: return "incompleteTertiaryData";
    case SFDUError::Case::incompleteQuaternaryData: return "incompleteQuaternaryData";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

bool carriesName(SFDUError::Case errorCase) {
    return errorCase == SFDUError::Case::incompleteCHDO || errorCase == SFDUError::Case::wrongCHDOType ||
           errorCase == SFDUError::Case::wrongCHDOLength;
}

std::string text(SFDUError::Case errorCase, const std::string& name) {
    std::string result(nameOf(errorCase));
    if (carriesName(errorCase)) result += "(\"" + name + "\")";
    return result;
}

} // namespace

// The base class is initialised before the members, so text reads chdoName before the move into
// name_ can empty it.
SFDUError::SFDUError(Case errorCase, std::string chdoName)
    : Support::Error(std::string(nameOf(errorCase)), text(errorCase, chdoName)),
      case_(errorCase),
      name_(carriesName(errorCase) ? std::move(chdoName) : std::string{}) {}

} // namespace Shardmill
