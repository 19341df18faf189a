#pragma once
// What a Tavo science record tells the Tavo event assembly about its fragment
// beyond `EventPacket`: its flight-software version, metadata flags and how
// the samples of its channel are packed into 32-bit words. The answers depend
// on the version group: versions 1 and 2 carry no fragment information,
// versions 3 and 4 no packing, quality or category.

#include <cstdint>
#include <string>

#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"

namespace Shardmill {

class TavoEventPacketData {
public:
    virtual ~TavoEventPacketData() = default;

    virtual TavoFSW fswVersion() const = 0;
    virtual uint32_t aid() const = 0;
    virtual std::string description() const = 0;
    virtual int64_t eventNumber() const = 0;
    // Number of bytes of the record's data.
    virtual int64_t dataCount() const = 0;
    virtual bool isCompressed() const = 0;
    virtual bool isPacked() const = 0;
    virtual bool isFragmented() const = 0;
    // Offset of the fragment's data within its channel in 32-bit words; -1
    // for versions 1 and 2. (`EventPacket::fragmentOffset` is the position of
    // the fragment within its event.)
    virtual int64_t channelFragmentOffset() const = 0;
    virtual TavoSciDataType dataType() const = 0;
    // -1 where the version carries none.
    virtual int64_t quality() const = 0;
    virtual int64_t category() const = 0;
    // 2 bytes for packed samples, else 4.
    virtual int64_t sampleWidth() const = 0;
    // Whether sample `index` of the event's channel lies in this fragment.
    virtual bool containsSample(int64_t index) const = 0;
    // Byte offset of the sample's 32-bit word in the data plus, in the two low
    // bits, its slot within a packed word; -1 for fragments without samples.
    virtual int64_t samplePosition(int64_t index) const = 0;

protected:
    TavoEventPacketData() = default;
    TavoEventPacketData(const TavoEventPacketData&) = default;
    TavoEventPacketData& operator=(const TavoEventPacketData&) = default;
};

} // namespace Shardmill
