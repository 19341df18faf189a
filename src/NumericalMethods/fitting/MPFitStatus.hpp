/*
 * Ties each way a fit can end to a stored integer and a sentence for the log, by giving the
 * project's enum table a specialisation for the enumeration.
 */
#pragma once
// How a successful fit of `MPFit` ended; the raw value is MINPACK's info code
// of the same outcome and the text is what the fit logs at its end.

#include <array>
#include <cstdint>

#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

// No enumerator has an explicit value, so their order alone numbers them 0 to 8, the same codes as
// in the table below. Inserting one in the middle would make the two numberings differ.
enum class MPFitStatus {
    unknown,
    successFTOL,
    successXTOL,
    // Both tests held at once; codes 1 and 2 stand for one of them alone.
    successFTOLandXTOL,
    successGTOL,
    successMaxIterations,
    successFTOLtooSmall,
    successXTOLtooSmall,
    successGTOLtooSmall,
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::MPFitStatus> {
    using S = NumericalMethods::MPFitStatus;
    // The row count is part of the type: a tenth row does not compile until the 9 is raised as
    // well.
    static constexpr std::array<EnumEntry<S, int64_t>, 9> entries{{
        {S::unknown, 0, "Improper input parameters."},
        {S::successFTOL, 1, "Both actual and predicted relative reductions in the sum of squares are at most ftol."},
        {S::successXTOL, 2, "Relative error between two consecutive iterates is at most xtol."},
        {S::successFTOLandXTOL, 3,
         "Both actual and predicted relative reductions in the sum of squares are at mostftol and relative error "
         "between two consecutive iterates is at most xtol."},
        {S::successGTOL, 4,
         "The cosine of the angle between fvec and any column of the jacobian is at most gtol in absolute value."},
        {S::successMaxIterations, 5,
         "The number of calls to function has reached or exceeded max. number of iterations."},
        {S::successFTOLtooSmall, 6, "ftol is too small. no further reduction in the sum of squares is possible."},
        {S::successXTOLtooSmall, 7,
         "xtol is too small. no further improvement in the approximate solution x is possible."},
        {S::successGTOLtooSmall, 8,
         "gtol is too small. fvec is orthogonal to the columns of the jacobian to machine precision."},
    }};
};
