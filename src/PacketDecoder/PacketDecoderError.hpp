#pragma once
// The decoder's error: every fallible operation of the packet decoder (reading
// definition files, the packet store, item extraction, packet decoding, the
// science-catalog extractor) throws it. It mirrors the packet library's errors
// case for case (same names, same payloads) and adds `outsideOfRange`.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Error.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace PacketDecoder {

class PacketDecoderError : public Support::Error {
public:
    enum class Case {
        wrongPacketSyncPattern, wrongPacketCRC, wrongPacketMetadata, wrongDataType, wrongDataContent,
        unsupportedFSW, notAvailableForFSW, incompletePacket, undefinedPacketAPID, unsupportedFeature,
        unknownInstrument, missingEventHeader, missingEventPacket, missingEventDataChunk, missingEventMetaData,
        wrongEventDataLength, wrongEventNumber, fragmentMergingError, missingCatalogPacket, invalidCatalogHeader,
        riceDecodingError, invalidEventContent, incompleteEvent, isAlreadyRunning, invalidURL, invalidStream,
        streamError, extractionError, urlResourceError, packetXMLError, didNotFoundStartPackage,
        didNotFoundBDSEmulatorHeader, unknownError, adpWrongMetaDataLength, adpDecodingError, outsideOfRange,
        cancellationError,
    };

    // What a case carries besides its name.
    enum class Payload { none, name, text, instrument, instrumentAndText };

    // Builds the case with its payload; values a case does not carry are ignored.
    PacketDecoderError(Case errorCase, std::optional<Shardmill::InstrumentType> instrument = std::nullopt,
                       std::string text = {});

    Case errorCase() const { return case_; }
    std::optional<Shardmill::InstrumentType> instrument() const { return instrument_; }
    const std::string& text() const { return text_; }

    static Payload payload(Case errorCase);
    static std::string_view caseName(Case errorCase);
    static std::optional<Case> caseNamed(std::string_view name);

    // Any error in, a decoder error out (never fails): a decoder error stays as
    // it is, a packet-library error keeps its case and payload, a cancellation
    // becomes `cancellationError`, anything else `unknownError` with its text.
    static PacketDecoderError from(std::exception_ptr error);

    // Keyed coding: one key, the case name, holding the payload.
    void encode(Support::Encoder& encoder) const;
    static PacketDecoderError decode(const Support::Decoder& decoder);

    friend bool operator==(const PacketDecoderError& a, const PacketDecoderError& b) {
        return a.case_ == b.case_ && a.instrument_ == b.instrument_ && a.text_ == b.text_;
    }

private:
    Case case_;
    std::optional<Shardmill::InstrumentType> instrument_;
    std::string text_;
};

// Thrown where an operation notices that its caller gave up.
using CancellationError = Support::CancellationError;

} // namespace PacketDecoder
