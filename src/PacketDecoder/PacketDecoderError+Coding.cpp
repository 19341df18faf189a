/*
 * Writes a decoder error as a single case-name key with a nested payload container, and reads it
 * back. Both directions switch on payload(case), so the case table decides which keys exist, and a
 * change to a case's payload kind changes the stored form.
 */
#include "PacketDecoder/PacketDecoderError.hpp"

#include "Support/core/coding/Coding.hpp"

namespace PacketDecoder {

// One key, the case name, holding the payload: "name" for the sync and CRC
// cases, "_0" for a single value, "_0" (instrument) and "_1" (text) for two.
void PacketDecoderError::encode(Support::Encoder& encoder) const {
    auto container = encoder.keyedContainer();
    // Opened before the switch because cases without a payload are also identified by this key.
    auto payloadContainer = container.nestedKeyedContainer(caseName(case_));
    switch (payload(case_)) {
    case Payload::none: break;
    case Payload::name: payloadContainer.encode("name", text_); break;
    case Payload::text: payloadContainer.encode("_0", text_); break;
    // The constructor fills instrument_ for both instrument payload kinds, so the dereference
    // holds.
    case Payload::instrument: payloadContainer.encode("_0", *instrument_); break;
    case Payload::instrumentAndText:
        payloadContainer.encode("_0", *instrument_);
        payloadContainer.encode("_1", text_);
        break;
    }
}

PacketDecoderError PacketDecoderError::decode(const Support::Decoder& decoder) {
    const auto container = decoder.keyedContainer();
    std::optional<Case> found;
    int recognised = 0;
    // Keys that name no case are skipped without counting. One known key beside a foreign one is
    // therefore accepted, while none or two known keys throw.
    for (const auto& key : container.allKeys())
        if (const auto c = caseNamed(key)) {
            found = c;
            ++recognised;
        }
    if (recognised != 1)
        throw Support::DecodingError::typeMismatch(
            "PacketDecoderError", {container.codingPath(), "Invalid number of keys found, expected one."});
    const auto payloadContainer = container.nestedKeyedContainer(caseName(*found));
    switch (payload(*found)) {
    case Payload::none: return PacketDecoderError(*found);
    case Payload::name: return PacketDecoderError(*found, std::nullopt, payloadContainer.decode<std::string>("name"));
    case Payload::text: return PacketDecoderError(*found, std::nullopt, payloadContainer.decode<std::string>("_0"));
    case Payload::instrument:
        return PacketDecoderError(*found, payloadContainer.decode<Shardmill::InstrumentType>("_0"));
    case Payload::instrumentAndText:
        return PacketDecoderError(*found, payloadContainer.decode<Shardmill::InstrumentType>("_0"),
                                  payloadContainer.decode<std::string>("_1"));
    }
    // Each Payload enumerator returns above; this covers a value outside the enumeration.
    return PacketDecoderError(*found);
}

} // namespace PacketDecoder
