#pragma once
// The membership of a line type in a cluster series: the cluster type (by
// UUID) and the number of repeating units. Keyed form: "length" (required),
// "clusterTypeUUID" and "uuid" (null when absent); a form without "uuid"
// reads with a fresh one.

#include <cstdint>
#include <optional>

#include "Support/core/Coding.hpp"
#include "Support/core/UUID.hpp"

namespace Chemistry {

struct ClusterIon {
    std::optional<Support::UUID> uuid = Support::UUID();
    int64_t length = 1;
    std::optional<Support::UUID> clusterTypeUUID;

    friend bool operator==(const ClusterIon&, const ClusterIon&) = default;

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("length", length);
        c.encodeOrNil("clusterTypeUUID", clusterTypeUUID);
        c.encodeOrNil("uuid", uuid);
    }
    static ClusterIon decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        ClusterIon ion;
        c.decode("length", ion.length);
        ion.clusterTypeUUID = c.decodeIfPresent<Support::UUID>("clusterTypeUUID");
        ion.uuid = c.decodeIfPresent<Support::UUID>("uuid").value_or(Support::UUID());
        return ion;
    }
};

} // namespace Chemistry
