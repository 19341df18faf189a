#pragma once
// The membership of a line type in a cluster series: the cluster type (by
// UUID) and the number of repeating units. Keyed form: "uuid" and
// "clusterTypeUUID" (null when absent) and "length" (required); a form
// without "uuid" reads with a fresh one. Equal and ordered by length and
// cluster type; the uuid takes no part.
//
// In the reference database a cluster ion is a BLOB: a keyed archive whose
// root is a data object holding the keyed form as a binary property list.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class ClusterType;

struct ClusterIon {
    std::optional<Support::UUID> uuid = Support::UUID();
    int64_t length = 1;
    std::optional<Support::UUID> clusterTypeUUID;

    friend bool operator==(const ClusterIon& a, const ClusterIon& b) {
        return a.length == b.length && a.clusterTypeUUID == b.clusterTypeUUID;
    }
    friend bool operator<(const ClusterIon& a, const ClusterIon& b) { return a.length < b.length; }

    // The uuid, or a fresh one at every call when there is none.
    Support::UUID id() const { return uuid.value_or(Support::UUID()); }
    // The cluster type looked up (none when not found or the look-up fails).
    std::optional<ClusterType> clusterType() const;
    void setClusterType(const std::optional<ClusterType>& type);
    // "(<cluster type>) length: 3", or "(unknown) length: 3".
    std::string description() const;
    // Molecule, repeating unit and ion: "¹H" (0), "H₂O¹H" (1), "(H₂O)₃¹H"
    // (more); empty without a cluster type.
    std::string formula() const;

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encodeOrNil("uuid", uuid);
        c.encodeOrNil("clusterTypeUUID", clusterTypeUUID);
        c.encode("length", length);
    }
    static ClusterIon decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        ClusterIon ion;
        ion.uuid = c.decodeIfPresent<Support::UUID>("uuid").value_or(Support::UUID());
        ion.clusterTypeUUID = c.decodeIfPresent<Support::UUID>("clusterTypeUUID");
        c.decode("length", ion.length);
        return ion;
    }

    std::vector<uint8_t> blobValue() const;
    // None for an archive with an empty root; a blob that is no archive of a
    // cluster ion throws Support::DecodingError.
    static std::optional<ClusterIon> fromBlob(std::span<const uint8_t> blob);
};

// A list of cluster ions addressed by identifier: the first one whose uuid
// is that identifier (an ion without a uuid is never found), and replacing
// it in place (never appending, nothing for no identifier or no value).
inline const ClusterIon* firstClusterIon(const std::vector<ClusterIon>& ions, const std::optional<Support::UUID>& uuid) {
    return firstRecord(ions, uuid);
}
inline void replaceClusterIon(std::vector<ClusterIon>& ions, const std::optional<Support::UUID>& uuid,
                              const std::optional<ClusterIon>& value) {
    replaceRecord(ions, uuid, value);
}

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::ClusterIon> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::ClusterIon& value) { return value.blobValue(); }
    static std::optional<Chemistry::ClusterIon> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::ClusterIon::fromBlob(blob);
    }
};
