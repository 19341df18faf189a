/*
 * Writes and reads the keyed form of a science packet's metadata block. Writing picks its keys by
 * the layout of the version, while reading tries the keys of all layouts and lets absent ones keep
 * their defaults.
 */
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketMetadata.hpp"

namespace Shardmill {

void TavoPacketMetadata::encode(Support::Encoder& encoder) const {
    const auto kind = layout(fswVersion);
    // Has to precede the switch, which dereferences the layout.
    if (!kind) encoder.throwInvalidValue("version7", "Version 7 not implemented yet");
    auto c = encoder.keyedContainer();
    encodeIdentity(c);
    switch (*kind) {
    case Layout::current:
        encodeFragment(c);
        encodeProcessing(c);
        break;
    case Layout::middle:
        encodeFragment(c);
        c.encode("timestamp1", timestamp1);
        c.encode("timestamp2", timestamp2);
        break;
    case Layout::early:
        // These two are optional fields that the block parser fills for the early layout alone.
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
    // When both version keys are present "version" wins, and "fswVersion" is not read.
    if (const auto version = c.decodeIfPresent<uint32_t>("version")) {
        // Tested before the narrowing cast, since 65545 (0x10009) would otherwise be cut to 9 and
        // pass as version 9.
        if (*version > 0xFFFF) throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::to_string(*version));
        m.fswVersion = TavoFSWs::fromVersionNumber(static_cast<uint16_t>(*version));
    } else {
        c.decode("fswVersion", m.fswVersion);
    }
    m.decodeFragment(c);
    c.decodeIfPresent("timestamp1", m.timestamp1);
    c.decodeIfPresent("timestamp2", m.timestamp2);
    m.decodeProcessing(c);
    m.decodeRawData(c);
    return m;
}

} // namespace Shardmill
