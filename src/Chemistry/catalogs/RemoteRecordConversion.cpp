/*
 * Supplies the remote ion type's texts: display names from a switch, plain names from the
 * enumeration support.
 */
#include "Chemistry/catalogs/RemoteRecordConversion.hpp"

#include <algorithm>

namespace Chemistry::RemoteRecords {

std::string_view displayName(HaldenModels::IonType ionType) {
    switch (ionType) {
    case HaldenModels::IonType::anion: return "Anion";
    case HaldenModels::IonType::cation: return "Cation";
    case HaldenModels::IonType::undefined: break;
    }
    // Reached for the undefined case and for a value outside the named cases.
    return "Undefined";
}

std::string_view name(HaldenModels::IonType ionType) { return Support::text(ionType); }

std::vector<std::string_view> ionTypeDisplayNames() {
    auto cases = Support::allCases<HaldenModels::IonType>();
    // Sorting makes the list follow the raw values, whatever order the cases are declared in.
    std::sort(cases.begin(), cases.end(),
              [](auto a, auto b) { return Support::rawValue(a) < Support::rawValue(b); });
    std::vector<std::string_view> names;
    for (const auto c : cases) names.push_back(displayName(c));
    return names;
}

} // namespace Chemistry::RemoteRecords
