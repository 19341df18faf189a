#pragma once
// The protocol of science records that carry an optional event header decoded
// from their data (Ruma science transfer, Tavo science data and fetch):
// `loadHeader()` fills it when the record's data type says it holds one.

namespace Shardmill {

class SciencePacketHeader {
public:
    virtual ~SciencePacketHeader() = default;
    virtual void loadHeader() = 0;

protected:
    SciencePacketHeader() = default;
    SciencePacketHeader(const SciencePacketHeader&) = default;
    SciencePacketHeader& operator=(const SciencePacketHeader&) = default;
};

} // namespace Shardmill
