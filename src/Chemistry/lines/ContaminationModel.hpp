#pragma once
// How the strength of a target contaminant's line follows the control
// parameter of an impact: not at all (none), a constant, or a power law of
// the control value scaled by the reference species' line. The spectral-line
// code evaluates power-law contaminations to get the expected area of the
// contaminant's line with its uncertainty.
//
// Keyed form: the bare integer 0, 1 or 2 (any other integer fails); in the
// reference database an INTEGER column where every other integer reads as
// none.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

enum class ContaminationModel { none = 0, constant = 1, powerLaw = 2 };

// A value with its one-sigma uncertainty.
using ValuePair = std::array<double, 2>;

std::string_view description(ContaminationModel model);
bool hasModelParameters(ContaminationModel model);
bool dependsOnControlParameter(ContaminationModel model);
// The expected value and uncertainty. constant: (p0, s0). powerLaw:
// x = a·p0·c^p1 with the relative uncertainties of a, c, p0 and p1 added in
// quadrature, the exponent's term being (ln c · s1)², its first-order
// propagation. None for the model none, for wrong parameter counts and for a
// power law without a control pair; the last two are logged.
std::optional<ValuePair> evaluate(ContaminationModel model, const ValuePair& reference,
                                  const std::optional<ValuePair>& control, const std::vector<double>& parameters,
                                  const std::vector<double>& sigmas);

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::ContaminationModel> {
    using E = Chemistry::ContaminationModel;
    static constexpr std::string_view name = "ContaminationModel";
    static constexpr std::array<EnumEntry<E, int64_t>, 3> entries{
        {{E::none, 0, "None"}, {E::constant, 1, "Constant"}, {E::powerLaw, 2, "Power Law"}}};
};

// The stored column value: 1 constant, 2 power law, any other integer none.
template <>
struct Support::DatabaseValue<Chemistry::ContaminationModel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::ContaminationModel value) { return rawValue(value); }
    static Chemistry::ContaminationModel fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::ContaminationModel>(stored).value_or(Chemistry::ContaminationModel::none);
    }
};
