/*
 * Stores a packet list as one keyed array per record type and rebuilds the list from those arrays.
 * A single type list drives both directions: the place of a type in it selects the coding key, so
 * its order must match the key table's. Encoding first sorts the packets into buckets by exact
 * type, then writes either the full records or just empty arrays whose packets are handed back to
 * the caller. Decoding joins the arrays in key order and sorts the result by generation time,
 * because the order between packets of different types is not stored.
 */
#include "PacketHandler/store/PacketData.hpp"

#include <algorithm>
#include <array>
#include <typeinfo>
#include <utility>

#include "PacketHandler/store/PacketDataCodingKey.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorHrdPacket.hpp"
#include "Shardmill/qor/QorMroPacket.hpp"
#include "Shardmill/qor/QorSci2HkPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "Shardmill/qor/QorScience3Packet.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"
#include "Shardmill/tavo/TavoAdcRegPacket.hpp"
#include "Shardmill/tavo/TavoAdpPacket.hpp"
#include "Shardmill/tavo/science/TavoCatalogListPacket.hpp"
#include "Shardmill/tavo/TavoCmdlogPacket.hpp"
#include "Shardmill/tavo/TavoDumpPacket.hpp"
#include "Shardmill/tavo/TavoDwellPacket.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoEvtlogPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Shardmill/tavo/TavoPmlogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Shardmill/tavo/TavoSwPacket.hpp"
#include "Shardmill/tavo/TavoTablePacket.hpp"
#include "Support/core/coding/Coding.hpp"

namespace PacketHandler {

namespace {

using Shardmill::Packet;
using Shardmill::PacketPointer;

// One record of a stored array, read straight into the shared packet the
// list holds.
template <typename Record>
struct StoredRecord {
    PacketPointer packet;
    // Constructs the packet from the decoder directly in shared storage, typed as Record; the
    // pointer then converts to the base type, and no record is copied on the way to the list.
    static StoredRecord decode(const Support::Decoder& decoder) { return {std::make_shared<Record>(decoder)}; }
};

// The record types of the arrays, in key order after "instrument".
template <typename... Records>
struct StoredArrays {
    // Counts the record arrays without the instrument entry: 36 types, against 37 entries in the
    // key table.
    static constexpr size_t count = sizeof...(Records);

    // The array position of a packet's exact record type; `count` for a type
    // without an array.
    static size_t position(const Packet& packet) {
        // Built on the first call and kept, in the order of the type list, so an index found here
        // is also the bucket number and, plus one, the key table index.
        static const std::array<const std::type_info*, count> types{&typeid(Records)...};
        // Applied to a reference of a polymorphic type, typeid gives the dynamic type. A class
        // derived from a listed record does not match that record.
        const std::type_info& type = typeid(packet);
        // Each record type has one type_info in the program: compared by
        // address first, by name only when none is the same object.
        for (size_t i = 0; i < count; ++i)
            if (types[i] == &type) return i;
        for (size_t i = 0; i < count; ++i)
            if (*types[i] == type) return i;
        return count;
    }

    // Reads every array in key order and appends its packets to `packets`.
    static void read(const Support::KeyedDecodingContainer& c, std::vector<PacketPointer>& packets) {
        // Entry 0 is the instrument, so arrays start at 1. The comma fold runs left to right,
        // which makes the increment safe to rely on for pairing: TavoSciDataPacket reads entry 1,
        // TavoStatusPacket entry 5 and QorScience3Packet entry 36.
        size_t key = 1;
        (readArray<Records>(c, Support::EnumTable<PacketDataCodingKey>::entries[key++].value, packets), ...);
    }

    template <typename Record>
    static void readArray(const Support::KeyedDecodingContainer& c, PacketDataCodingKey key,
                          std::vector<PacketPointer>& packets) {
        // Starts empty, so an optional array that is absent from the data adds no packets.
        std::vector<StoredRecord<Record>> records;
        // A required array goes through the throwing decode, so its absence fails the whole read
        // instead of passing for an empty array.
        if (isRequired(key))
            records = c.decode<std::vector<StoredRecord<Record>>>(stringValue(key));
        else
            c.decodeIfPresent(stringValue(key), records);
        // Moves the pointers out, since the temporary records are dropped right after; the stored
        // order within the array is kept.
        for (auto& record : records) packets.push_back(std::move(record.packet));
    }
};

using Arrays = StoredArrays<Shardmill::TavoSciDataPacket,
                                 Shardmill::TavoSciFetchPacket,
                                 Shardmill::TavoSciCatalogPacket,
                                 Shardmill::TavoCatalogListPacket,
                                 Shardmill::TavoStatusPacket,
                                 Shardmill::TavoEvtMsgPacket,
                                 Shardmill::TavoSwPacket,
                                 Shardmill::TavoHwPacket,
                                 Shardmill::TavoAdpPacket,
                                 Shardmill::TavoEvtlogPacket,
                                 Shardmill::TavoPmlogPacket,
                                 Shardmill::TavoCmdlogPacket,
                                 Shardmill::TavoDumpPacket,
                                 Shardmill::TavoTablePacket,
                                 Shardmill::TavoDwellPacket,
                                 Shardmill::TavoAdcRegPacket,
                                 Shardmill::RumaSciDataPacket,
                                 Shardmill::RumaAnalogHKPacket,
                                 Shardmill::RumaEvtMsgPacket,
                                 Shardmill::RumaSwPacket,
                                 Shardmill::RumaHwPacket,
                                 Shardmill::RumaAutonomyPacket,
                                 Shardmill::RumaEvtlogPacket,
                                 Shardmill::RumaPmlogPacket,
                                 Shardmill::RumaCmdlogPacket,
                                 Shardmill::RumaDumpPacket,
                                 Shardmill::RumaTablePacket,
                                 Shardmill::RumaDwellPacket,
                                 Shardmill::RumaAdcRegPacket,
                                 Shardmill::QorHkPacket,
                                 Shardmill::QorSciencePacket,
                                 Shardmill::QorScience2Packet,
                                 Shardmill::QorSci2HkPacket,
                                 Shardmill::QorHrdPacket,
                                 Shardmill::QorMroPacket,
                                 Shardmill::QorScience3Packet>;

// Checks the number of entries but not their order. A new record type must be inserted at the same
// place as its key, or the arrays after it are read and written under the wrong keys.
static_assert(Arrays::count + 1 == Support::EnumTable<PacketDataCodingKey>::entries.size());

} // namespace

namespace {

// The snapshot's packets by array, in list order; the last holds the packets of no array.
std::array<std::vector<Shardmill::PacketPointer>, Arrays::count + 1> byArray(const PacketList& snapshot) {
    // The additional bucket gives position() a valid index when it answers `count`, so a packet of
    // an unlisted type lands in bucket 36 rather than outside the array.
    std::array<std::vector<Shardmill::PacketPointer>, Arrays::count + 1> arrays;
    for (const auto& packet : snapshot)
        arrays[Arrays::position(*packet)].push_back(packet);
    return arrays;
}

// The arrays written: a Qor science-3 array only when it has packets, as
// only readers that know it read it back.
template <typename Each>
void forEachWrittenArray(std::array<std::vector<Shardmill::PacketPointer>, Arrays::count + 1>& arrays, Each each) {
    // Stops before the additional bucket, so packets of unlisted types are not written.
    for (size_t i = 0; i < Arrays::count; ++i) {
        const auto key = Support::EnumTable<PacketDataCodingKey>::entries[i + 1].value;
        // Other empty arrays are still written, which keeps the required keys present for
        // decoding.
        if (key == PacketDataCodingKey::qorScience3 && arrays[i].empty()) continue;
        each(stringValue(key), arrays[i]);
    }
}

} // namespace

void PacketData::encode(Support::Encoder& encoder) const {
    // Works on copied pointers, so the store's own list stays as it is while the buckets are
    // walked.
    auto arrays = byArray(packets_);
    auto c = encoder.keyedContainer();
    // One place for the instrument and one for each array; when the science-3 array is skipped,
    // one place stays unused.
    c.reserve(Arrays::count + 1);
    c.encode(stringValue(PacketDataCodingKey::instrument), instrument_);
    forEachWrittenArray(arrays, [&](std::string_view key, const std::vector<Shardmill::PacketPointer>& packets) {
        auto array = c.nestedUnkeyedContainer(key);
        array.reserve(packets.size());
        for (const auto& packet : packets)
            array.encode(*packet);
    });
}

// Writes the same keys in the same order as encode(), but leaves the arrays empty and returns
// their packets, so the caller can supply the records separately. The returned entries follow the
// order of the written keys, empty arrays included.
std::vector<PacketData::StoredArray> PacketData::encodeOutline(Support::Encoder& encoder) const {
    auto arrays = byArray(packets_);
    auto c = encoder.keyedContainer();
    c.reserve(Arrays::count + 1);
    c.encode(stringValue(PacketDataCodingKey::instrument), instrument_);
    std::vector<StoredArray> stored;
    forEachWrittenArray(arrays, [&](std::string_view key, std::vector<Shardmill::PacketPointer>& packets) {
        // Opening the nested container is what puts the empty array under its key; the returned
        // container is not needed.
        c.nestedUnkeyedContainer(key);
        // The bucket belongs to this call, so its pointers can be moved out instead of copied.
        stored.push_back({key, std::move(packets)});
    });
    return stored;
}

std::shared_ptr<PacketData> PacketData::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    const auto instrument = c.decode<Shardmill::InstrumentType>(stringValue(PacketDataCodingKey::instrument));
    std::vector<PacketPointer> packets;
    Arrays::read(c, packets);
    // Stability settles equal times: they keep key order between arrays and stored order within
    // one. Science data at times 5 and 9 and status at 5 and 7 become science 5, status 5, status
    // 7, science 9. A list that was not in time order before encoding comes back in time order.
    std::stable_sort(packets.begin(), packets.end(), [](const PacketPointer& a, const PacketPointer& b) {
        return a->packetGenerationTime() < b->packetGenerationTime();
    });
    auto store = std::make_shared<PacketData>(instrument);
    // Goes through the setter so that the list and the subject's current value agree from the
    // start.
    store->setPackets(std::move(packets));
    return store;
}

} // namespace PacketHandler
