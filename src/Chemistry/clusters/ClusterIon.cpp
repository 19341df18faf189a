/*
 * Resolves a cluster ion's type from its stored UUID, words the ion as text and converts it to and
 * from its database blob. The description and the formula look the type up anew at each call, so
 * they follow the type's current record.
 */
#include "Chemistry/clusters/ClusterIon.hpp"

#include "Chemistry/clusters/ClusterType.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Support/formatting/ScriptDigits.hpp"

namespace Chemistry {

std::optional<ClusterType> ClusterIon::clusterType() const {
    try {
        return ClusterType::clusterType(clusterTypeUUID);
    } catch (const std::exception&) {
        // A failed look-up counts as no type, so description() falls back to "(unknown)" and
        // formula() to an empty string instead of throwing.
        return std::nullopt;
    }
}

void ClusterIon::setClusterType(const std::optional<ClusterType>& type) {
    clusterTypeUUID = type ? std::optional(type->uuid) : std::nullopt;
}

std::string ClusterIon::description() const {
    const auto type = clusterType();
    return (type ? "(" + type->description() + ")" : std::string("(unknown)")) + " length: " + std::to_string(length);
}

std::string ClusterIon::formula() const {
    const auto type = clusterType();
    if (!type) return "";
    // The molecule is optional; without one the formula starts at the repeating unit, or at the
    // ion when length is 0.
    const auto bound = type->molecule();
    const std::string m = bound ? bound->formula() : std::string();
    const std::string c = type->cluster().formula();
    const std::string i = type->ion().formula();
    if (length == 0) return m + i;
    if (length == 1) return m + c + i;
    return m + "(" + c + ")" + Support::subscriptString(length) + i;
}

std::vector<uint8_t> ClusterIon::blobValue() const {
    // The property list is wrapped in Data so that the archive's root is a data object, which
    // fromBlob() unwraps in reverse order.
    return Support::KeyedArchiver::archivedData(Support::Data(Support::PropertyListEncoder().encode(*this)));
}

std::optional<ClusterIon> ClusterIon::fromBlob(std::span<const uint8_t> blob) {
    try {
        // An empty root is told apart first, since it means no value rather than a damaged blob.
        if (Support::KeyedUnarchiver(blob).rootObject().isNull()) return std::nullopt;
        const auto inner = Support::KeyedUnarchiver::unarchivedData(blob);
        return Support::PropertyListDecoder().decode<ClusterIon>(inner);
    } catch (const Support::DecodingError&) {
        // Decoding errors pass unchanged, keeping their own details; the next handler turns other
        // standard exceptions into the same type.
        throw;
    } catch (const std::exception& error) {
        throw Support::DecodingError::dataCorrupted({{}, std::string("Failed to unarchive ClusterIon object: ") +
                                                             error.what()});
    }
}

} // namespace Chemistry
