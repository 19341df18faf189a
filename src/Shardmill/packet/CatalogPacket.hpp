#pragma once
// The protocol of science-catalog records (the Tavo science catalog), and the
// two members of a list of them: whether it holds one complete catalog, and
// which instrument it comes from. The science-catalog extractor asks them.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "Shardmill/base/InstrumentType.hpp"

namespace Shardmill {

class CatalogPacket {
public:
    virtual ~CatalogPacket() = default;

    virtual InstrumentType instrumentType() const = 0;
    virtual int64_t catalogAID() const = 0;
    // Items of the whole catalog.
    virtual int64_t numberOfCatalogItems() const = 0;
    // Items this packet carries.
    virtual int64_t numberOfPacketItems() const = 0;
    virtual int64_t chunkNumber() const = 0;

protected:
    CatalogPacket() = default;
    CatalogPacket(const CatalogPacket&) = default;
    CatalogPacket& operator=(const CatalogPacket&) = default;
};

namespace CatalogPackets {

namespace detail {
inline const CatalogPacket& catalog(const CatalogPacket& packet) { return packet; }
template <typename Pointer>
    requires requires(const Pointer& p) { { *p } -> std::convertible_to<const CatalogPacket&>; }
const CatalogPacket& catalog(const Pointer& pointer) {
    return *pointer;
}
} // namespace detail

// A list of catalog packets (values, pointers or smart pointers) is complete
// when it is not empty, every packet has the first one's catalog AID, and the
// packets' item counts add up to the first packet's catalog item count. Order
// and repeats are not examined.
template <typename Range>
bool isComplete(const Range& packets) {
    auto it = std::begin(packets);
    if (it == std::end(packets)) return false;
    const CatalogPacket& first = detail::catalog(*it);
    int64_t items = 0;
    for (const auto& element : packets) {
        const CatalogPacket& packet = detail::catalog(element);
        if (packet.catalogAID() != first.catalogAID()) return false;
        if (__builtin_add_overflow(items, packet.numberOfPacketItems(), &items)) return false;
    }
    return items == first.numberOfCatalogItems();
}

// The instrument of the first packet; `unknown` for an empty list.
template <typename Range>
InstrumentType instrument(const Range& packets) {
    auto it = std::begin(packets);
    if (it == std::end(packets)) return InstrumentType::unknown;
    return detail::catalog(*it).instrumentType();
}

} // namespace CatalogPackets

} // namespace Shardmill
