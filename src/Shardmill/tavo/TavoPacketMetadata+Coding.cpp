#include "Shardmill/packet/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketMetadata.hpp"

namespace Shardmill {

void TavoPacketMetadata::encode(Support::Encoder& encoder) const {
    const auto kind = layout(fswVersion);
    if (!kind) encoder.throwInvalidValue("version7", "Version 7 not implemented yet");
    auto c = encoder.keyedContainer();
    c.encode("aid", aid);
    c.encode("eventNumber", eventNumber);
    c.encode("fswVersion", fswVersion);
    if (rawData)
        c.encode("rawData", Support::Data(*rawData));
    else
        c.encodeNil("rawData");
    switch (*kind) {
    case Layout::current:
        c.encode("dataType", dataType);
        c.encode("dataContent", dataContent);
        c.encode("isFragmented", isFragmented);
        c.encode("isCompressed", isCompressed);
        c.encode("fragmentOffset", fragmentOffset);
        c.encode("isPacked", isPacked);
        c.encode("category", category);
        c.encode("quality", quality);
        c.encode("eventTime", eventTime);
        break;
    case Layout::middle:
        c.encode("dataType", dataType);
        c.encode("dataContent", dataContent);
        c.encode("isFragmented", isFragmented);
        c.encode("isCompressed", isCompressed);
        c.encode("fragmentOffset", fragmentOffset);
        c.encode("timestamp1", timestamp1);
        c.encode("timestamp2", timestamp2);
        break;
    case Layout::early:
        c.encodeOrNil("apid", apid);
        c.encodeOrNil("pktCount", pktCount);
        c.encode("timestamp1", timestamp1);
        c.encode("timestamp2", timestamp2);
        break;
    }
}

TavoPacketMetadata TavoPacketMetadata::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    TavoPacketMetadata m;
    m.apid = c.decodeIfPresent<uint32_t>("apid");
    c.decode("aid", m.aid);
    c.decodeIfPresent("eventNumber", m.eventNumber);
    m.pktCount = c.decodeIfPresent<uint32_t>("pktCount");
    if (const auto version = c.decodeIfPresent<uint32_t>("version")) {
        if (*version > 0xFFFF) throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::to_string(*version));
        m.fswVersion = TavoFSWs::fromVersionNumber(static_cast<uint16_t>(*version));
    } else {
        c.decode("fswVersion", m.fswVersion);
    }
    c.decodeIfPresent("dataType", m.dataType);
    c.decodeIfPresent("dataContent", m.dataContent);
    c.decodeIfPresent("isFragmented", m.isFragmented);
    c.decodeIfPresent("isCompressed", m.isCompressed);
    c.decodeIfPresent("fragmentOffset", m.fragmentOffset);
    c.decodeIfPresent("timestamp1", m.timestamp1);
    c.decodeIfPresent("timestamp2", m.timestamp2);
    c.decodeIfPresent("isPacked", m.isPacked);
    c.decodeIfPresent("category", m.category);
    c.decodeIfPresent("quality", m.quality);
    c.decodeIfPresent("eventTime", m.eventTime);
    if (auto raw = c.decodeIfPresent<Support::Data>("rawData")) m.rawData = std::vector<uint8_t>(raw->begin(), raw->end());
    return m;
}

} // namespace Shardmill
