#pragma once
// The failure of reading one SFDU record with its CHDOs. It has no text of
// its own: where one is needed (the stream extractor's log line, the
// `unknownError` the front ends turn it into) the case name is used, followed
// for the CHDO cases by the slot name in parentheses and quotation marks,
// as in `incompleteCHDO("secondary")`.

#include <string>
#include <string_view>

#include "Support/core/errors/Error.hpp"

namespace Shardmill {

class SFDUError : public Support::Error {
public:
    enum class Case {
        incompleteCHDO,
        wrongCHDOType,
        wrongCHDOLength,
        damagedPrimaryLabel,
        damagedAggregationHeader,
        incompletePrimaryData,
        incompleteSecondaryData,
        incompleteTertiaryData,
        incompleteQuaternaryData,
    };

    // `chdoName` is the payload of the three CHDO cases and ignored otherwise.
    explicit SFDUError(Case errorCase, std::string chdoName = {});

    Case errorCase() const noexcept { return case_; }
    // The name of the CHDO slot for the CHDO cases, empty otherwise.
    const std::string& chdoName() const noexcept { return name_; }

private:
    Case case_;
    std::string name_;
};

} // namespace Shardmill
