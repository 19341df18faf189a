#pragma once
// One sample of one housekeeping channel: the engineering value of the
// channel's item in one housekeeping packet (Ruma analogue housekeeping, Tavo
// health and status), stamped with the packet's generation time on the
// instrument clock and its date, ephemeris time and Julian date. The trend
// viewer's cache extracts the time series of its channels and keeps them.
//
// Extraction makes one pass over the packets, decoding only the channels'
// own items, split into chunks that run in parallel (oneTBB), then makes the
// channels' lists side by side; the values keep the order of the packets. A decoding failure (`PacketDecoderError`) or
// a failed time conversion (`SpiceError`) ends it with the failure of the
// earliest packet; a stop request throws `Support::CancellationError`.
//
//   auto values = HkValue::extract(channel, packets, InstrumentType::tavo, &timeSetup,
//                                  dictionary, types, states, converters);

#include <optional>
#include <stop_token>
#include <vector>

#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/housekeeping/HKChannel.hpp"

namespace Corvale {

class TimeSetup;

struct HkValue {
    Support::UUID id = Support::UUID::nil(); // the packet's uuid
    double value = 0;                        // the item's engineering value
    double generationTime = 0;               // seconds + sub-seconds / 65535
    Support::Date generationDate;
    std::optional<double> generationET; // none without a loaded SPICE set-up
    double generationJD = 0;

    // The values of one channel, in packet order. Empty (and not logged) for
    // an instrument other than Ruma and Tavo, without the housekeeping item
    // list, or without an item named (or aliased) as the channel's key.
    // Packets of other kinds, without data, without engineering value or
    // without a date contribute nothing, as does every packet without a time
    // set-up.
    static std::vector<HkValue> extract(const HKChannel& channel, const std::vector<Shardmill::PacketPointer>& packets,
                                        Shardmill::InstrumentType instrument, const TimeSetup* timeSetup,
                                        const PacketDecoder::ContentDictionary& packetDictionary,
                                        const PacketDecoder::PacketItemTypes& types,
                                        const PacketDecoder::PacketItemStates& states,
                                        const PacketDecoder::PacketItemConverters& converters,
                                        std::stop_token stop = {});

    // The values of several channels from one pass over the packets: one
    // list per channel, in the channels' order.
    static std::vector<std::vector<HkValue>>
    extract(const std::vector<HKChannel>& channels, const std::vector<Shardmill::PacketPointer>& packets,
            Shardmill::InstrumentType instrument, const TimeSetup* timeSetup,
            const PacketDecoder::ContentDictionary& packetDictionary, const PacketDecoder::PacketItemTypes& types,
            const PacketDecoder::PacketItemStates& states, const PacketDecoder::PacketItemConverters& converters,
            std::stop_token stop = {});
};

} // namespace Corvale
