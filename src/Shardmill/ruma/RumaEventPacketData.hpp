#pragma once
// What the Ruma science transfer record tells the Ruma event assembly about
// its fragment beyond `EventPacket`: its metadata flags and how the samples of
// its channel are packed into 32-bit words.

#include <cstdint>
#include <string>

#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/ruma/RumaSciDataType.hpp"

namespace Shardmill {

class RumaEventPacketData {
public:
    virtual ~RumaEventPacketData() = default;

    virtual RumaFSW fswVersion() const = 0;
    virtual uint32_t aid() const = 0;
    virtual std::string eventDescription() const = 0;
    virtual int64_t eventNumber() const = 0;
    virtual int64_t dataLength() const = 0;
    virtual bool isCompressed() const = 0;
    virtual bool isPacked() const = 0;
    virtual bool isFragmented() const = 0;
    virtual int64_t fragmentOffset() const = 0;
    virtual RumaSciDataType dataType() const = 0;
    virtual uint32_t quality() const = 0;
    virtual uint32_t category() const = 0;
    // 2 for packed samples, else 4.
    virtual int64_t bytesPerSample() const = 0;
    // Whether sample `index` of the event's channel lies in this fragment.
    virtual bool containsSample(int64_t index) const = 0;
    // Byte position of the sample's word in the data, plus its place within a
    // packed word; -1 for records without samples.
    virtual int64_t sampleLocation(int64_t index) const = 0;

protected:
    RumaEventPacketData() = default;
    RumaEventPacketData(const RumaEventPacketData&) = default;
    RumaEventPacketData& operator=(const RumaEventPacketData&) = default;
};

} // namespace Shardmill
