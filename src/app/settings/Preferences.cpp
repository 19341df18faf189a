/*
 * Expands the settings list into run-time rows, turning each default into its stored form through
 * storedDefault.
 */
#include "app/settings/Preferences.hpp"

#include "app/settings/StoredForm.hpp"

namespace Corvale {
namespace {

template <typename T> std::optional<Support::CodingValue> storedDefault(const T& value) {
    return StoredForm<T>::store(value);
}
// An exact match for std::nullopt, so optional rows take this overload instead of converting the
// argument to an empty T.
template <typename T> std::optional<Support::CodingValue> storedDefault(std::nullopt_t) { return std::nullopt; }

} // namespace

std::vector<PreferenceRow> preferenceTable(Support::Date launchStart, Support::Date launchEnd) {
    using namespace PreferenceTypes;
#define CORVALE_PREFERENCE_ROW(name, key, type, fallback, announcing)                                                  \
    PreferenceRow{key, #name, IsOptionalSetting<type>::value, announcing, storedDefault<type>(fallback)},
    return {CORVALE_PREFERENCES(CORVALE_PREFERENCE_ROW)};
#undef CORVALE_PREFERENCE_ROW
}

} // namespace Corvale
