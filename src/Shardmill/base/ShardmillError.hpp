#pragma once
// The one error of the telemetry packet library. The stream extractor, the
// typed-packet construction, the packet families, the event assembly and the
// ADP reader throw it; the extractor front ends hand it to their callers, and
// assembled events keep the ones they met as their issues, so its coded form
// is fixed for the whole system. `what()` is the error's English text.

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/errors/Error.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Shardmill {

class ShardmillError : public Support::Error {
public:
    // The cases in declaration order (which is also the order of the coding keys).
    enum class Case {
        wrongPacketSyncPattern,
        wrongPacketCRC,
        wrongPacketMetadata,
        wrongDataType,
        wrongDataContent,
        unsupportedFSW,
        notAvailableForFSW,
        incompletePacket,
        undefinedPacketAPID,
        unsupportedFeature,
        unknownInstrument,
        missingEventHeader,
        missingEventPacket,
        missingEventDataChunk,
        missingEventMetaData,
        wrongEventDataLength,
        wrongEventNumber,
        fragmentMergingError,
        missingCatalogPacket,
        invalidCatalogHeader,
        riceDecodingError,
        invalidEventContent,
        incompleteEvent,
        isAlreadyRunning,
        invalidURL,
        invalidStream,
        streamError,
        extractionError,
        urlResourceError,
        packetXMLError,
        didNotFoundStartPackage,
        didNotFoundBDSEmulatorHeader,
        unknownError,
        adpWrongMetaDataLength,
        adpDecodingError,
        cancellationError,
    };
    static constexpr std::size_t caseCount = 36;

    // What a case carries: an instrument (coded "_0"), a text (coded "name",
    // "_0" or "_1"), both, or nothing.
    struct CaseInfo {
        Case errorCase;
        std::string_view name;
        bool hasInstrument;
        bool hasText;
        std::string_view textKey;
    };
    static const std::array<CaseInfo, caseCount>& cases();
    static const CaseInfo& info(Case errorCase);
    static std::optional<Case> caseNamed(std::string_view name);

    // Any case from its parts; payload parts the case does not carry are ignored.
    ShardmillError(Case errorCase, std::optional<InstrumentType> instrument = std::nullopt, std::string text = {});

    static ShardmillError wrongPacketSyncPattern(std::string name) { return {Case::wrongPacketSyncPattern, {}, std::move(name)}; }
    static ShardmillError wrongPacketCRC(std::string name) { return {Case::wrongPacketCRC, {}, std::move(name)}; }
    static ShardmillError wrongPacketMetadata() { return {Case::wrongPacketMetadata}; }
    static ShardmillError wrongDataType(InstrumentType i, std::string t) { return {Case::wrongDataType, i, std::move(t)}; }
    static ShardmillError wrongDataContent(InstrumentType i, std::string t) { return {Case::wrongDataContent, i, std::move(t)}; }
    static ShardmillError unsupportedFSW(InstrumentType i, std::string t) { return {Case::unsupportedFSW, i, std::move(t)}; }
    static ShardmillError notAvailableForFSW(std::string t) { return {Case::notAvailableForFSW, {}, std::move(t)}; }
    static ShardmillError incompletePacket() { return {Case::incompletePacket}; }
    static ShardmillError undefinedPacketAPID(std::string t) { return {Case::undefinedPacketAPID, {}, std::move(t)}; }
    static ShardmillError unsupportedFeature(InstrumentType i, std::string t) { return {Case::unsupportedFeature, i, std::move(t)}; }
    static ShardmillError unknownInstrument() { return {Case::unknownInstrument}; }
    static ShardmillError missingEventHeader(InstrumentType i) { return {Case::missingEventHeader, i}; }
    static ShardmillError missingEventPacket(InstrumentType i, std::string t) { return {Case::missingEventPacket, i, std::move(t)}; }
    static ShardmillError missingEventDataChunk(InstrumentType i, std::string t) { return {Case::missingEventDataChunk, i, std::move(t)}; }
    static ShardmillError missingEventMetaData() { return {Case::missingEventMetaData}; }
    static ShardmillError wrongEventDataLength(InstrumentType i) { return {Case::wrongEventDataLength, i}; }
    static ShardmillError wrongEventNumber(InstrumentType i, std::string t) { return {Case::wrongEventNumber, i, std::move(t)}; }
    static ShardmillError fragmentMergingError(std::string t) { return {Case::fragmentMergingError, {}, std::move(t)}; }
    static ShardmillError missingCatalogPacket(std::string t) { return {Case::missingCatalogPacket, {}, std::move(t)}; }
    static ShardmillError invalidCatalogHeader(std::string t) { return {Case::invalidCatalogHeader, {}, std::move(t)}; }
    static ShardmillError riceDecodingError(std::string t) { return {Case::riceDecodingError, {}, std::move(t)}; }
    static ShardmillError invalidEventContent() { return {Case::invalidEventContent}; }
    static ShardmillError incompleteEvent() { return {Case::incompleteEvent}; }
    static ShardmillError isAlreadyRunning() { return {Case::isAlreadyRunning}; }
    static ShardmillError invalidURL() { return {Case::invalidURL}; }
    static ShardmillError invalidStream() { return {Case::invalidStream}; }
    static ShardmillError streamError() { return {Case::streamError}; }
    static ShardmillError extractionError(std::string t) { return {Case::extractionError, {}, std::move(t)}; }
    static ShardmillError urlResourceError(std::string t) { return {Case::urlResourceError, {}, std::move(t)}; }
    static ShardmillError packetXMLError(std::string t) { return {Case::packetXMLError, {}, std::move(t)}; }
    static ShardmillError didNotFoundStartPackage(std::string t) { return {Case::didNotFoundStartPackage, {}, std::move(t)}; }
    static ShardmillError didNotFoundBDSEmulatorHeader() { return {Case::didNotFoundBDSEmulatorHeader}; }
    static ShardmillError unknownError(std::string t) { return {Case::unknownError, {}, std::move(t)}; }
    static ShardmillError adpWrongMetaDataLength(std::string t) { return {Case::adpWrongMetaDataLength, {}, std::move(t)}; }
    static ShardmillError adpDecodingError(std::string t) { return {Case::adpDecodingError, {}, std::move(t)}; }
    static ShardmillError cancellationError() { return {Case::cancellationError}; }

    Case errorCase() const noexcept { return case_; }
    // The instrument payload, for the cases that carry one.
    std::optional<InstrumentType> instrument() const noexcept { return instrument_; }
    // The text payload ("name" of the sync and CRC cases), empty for cases without one.
    const std::string& text() const noexcept { return text_; }

    // Any caught error as a library error: a ShardmillError unchanged, a
    // cancellation as `cancellationError`, anything else as `unknownError`
    // with the error's text. Every failure that leaves a front end goes
    // through it.
    static ShardmillError from(std::exception_ptr error);
    static ShardmillError from(const std::exception& error);

    // Keyed coding: a container with one key, the case name, holding a nested
    // container of the payload ("name", or "_0" and "_1"; an instrument as its
    // integer raw value). Decoding fails with a type mismatch unless exactly
    // one key is a case name.
    void encode(Support::Encoder& encoder) const;
    static ShardmillError decode(const Support::Decoder& decoder);

private:
    Case case_;
    std::optional<InstrumentType> instrument_;
    std::string text_;
};

} // namespace Shardmill
