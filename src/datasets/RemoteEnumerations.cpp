/*
 * Translates enumeration values between the local and remote models, and remote dust sources into
 * display labels, through constant tables of pairs. Two generic searches serve all the tables, one
 * for each direction, and the public functions only choose table and direction. A value without a
 * row raises std::logic_error instead of falling back to a default.
 */
#include "datasets/RemoteEnumerations.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace DataSets {

namespace {

// Compares the first element of each pair and returns the second from the first matching row. The
// second type need not be an enumeration: label() uses this search to get a text.
template <typename Local, typename Remote, size_t N>
Remote toRemote(const std::array<std::pair<Local, Remote>, N>& table, Local local) {
    for (const auto& [l, r] : table)
        if (l == local) return r;
    // Reached at run time only, for example after an enumeration gained a case but its table did
    // not.
    throw std::logic_error("enumeration case missing from its mapping");
}

// The reverse search, by second element. A round trip gives back the starting value only while no
// value occurs twice on either side of a table.
template <typename Local, typename Remote, size_t N>
Local toLocal(const std::array<std::pair<Local, Remote>, N>& table, Remote remote) {
    for (const auto& [l, r] : table)
        if (r == remote) return l;
    throw std::logic_error("enumeration case missing from its mapping");
}

using LocalImpact = DovArerevid::ImpactType;
using RemoteImpact = HaldenModels::ImpactType;
// The size is written out, so a surplus row fails to compile, but a missing one does not: the
// array is then filled up with a value-initialised pair. Change the count together with the rows.
constexpr std::array<std::pair<LocalImpact, RemoteImpact>, 6> impactTypes{{
    {LocalImpact::unknown, RemoteImpact::unknown},
    {LocalImpact::space, RemoteImpact::space},
    {LocalImpact::accelerator, RemoteImpact::accelerator},
    {LocalImpact::laser, RemoteImpact::laser},
    {LocalImpact::waterBeam, RemoteImpact::waterBeam},
    {LocalImpact::iceAccelerator, RemoteImpact::iceAccelerator},
}};

using LocalQuality = DovArerevid::Quality;
using RemoteQuality = HaldenModels::Quality;
constexpr std::array<std::pair<LocalQuality, RemoteQuality>, 6> qualities{{
    {LocalQuality::excellent, RemoteQuality::excellent},
    {LocalQuality::veryGood, RemoteQuality::veryGood},
    {LocalQuality::good, RemoteQuality::good},
    {LocalQuality::fair, RemoteQuality::fair},
    {LocalQuality::fail, RemoteQuality::fail},
    {LocalQuality::notApplicable, RemoteQuality::notApplicable},
}};

using LocalIon = Support::IonType;
using RemoteIon = HaldenModels::IonType;
constexpr std::array<std::pair<LocalIon, RemoteIon>, 3> ionTypes{{
    {LocalIon::anion, RemoteIon::anion},
    {LocalIon::cation, RemoteIon::cation},
    {LocalIon::undefined, RemoteIon::undefined},
}};

// Here the remote case is the key and stands first, unlike in the tables above, so lookups go
// through toRemote().
constexpr std::array<std::pair<RemoteImpact, std::string_view>, 6> impactLabels{{
    {RemoteImpact::unknown, "Unknown"},
    {RemoteImpact::space, "Space"},
    {RemoteImpact::accelerator, "Accelerator"},
    {RemoteImpact::laser, "Laser"},
    {RemoteImpact::waterBeam, "Water Beam"},
    {RemoteImpact::iceAccelerator, "Ice Accelerator"},
}};

} // namespace

DovArerevid::ImpactType impactType(HaldenModels::ImpactType remote) { return toLocal(impactTypes, remote); }
HaldenModels::ImpactType remoteImpactType(DovArerevid::ImpactType local) { return toRemote(impactTypes, local); }
DovArerevid::Quality quality(HaldenModels::Quality remote) { return toLocal(qualities, remote); }
HaldenModels::Quality remoteQuality(DovArerevid::Quality local) { return toRemote(qualities, local); }
Support::IonType ionType(HaldenModels::IonType remote) { return toLocal(ionTypes, remote); }
HaldenModels::IonType remoteIonType(Support::IonType local) { return toRemote(ionTypes, local); }

// The returned view points to a string literal and stays valid for the whole run.
std::string_view label(HaldenModels::ImpactType type) { return toRemote(impactLabels, type); }

std::string_view name(HaldenModels::ImpactType type) { return Support::text(type); }

std::vector<std::string_view> impactTypeLabels() {
    auto cases = HaldenModels::allCases<HaldenModels::ImpactType>();
    // The empty braces select the default ascending comparison, applied to the raw values, so the
    // result does not depend on the order in which allCases() lists them.
    std::ranges::sort(cases, {}, [](HaldenModels::ImpactType type) { return HaldenModels::rawValue(type); });
    std::vector<std::string_view> labels;
    // A case without a row in impactLabels makes the whole call throw, not just skip that label.
    for (const auto type : cases)
        labels.push_back(label(type));
    return labels;
}

std::string_view name(HaldenModels::Quality quality) { return Support::text(quality); }

} // namespace DataSets
