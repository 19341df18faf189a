#include "Shardmill/base/ShardmillError.hpp"

#include <typeinfo>

#include "Support/core/concurrency/CancellationError.hpp"

namespace Shardmill {

namespace {

using Case = ShardmillError::Case;

constexpr std::array<ShardmillError::CaseInfo, ShardmillError::caseCount> caseTable{{
    {Case::wrongPacketSyncPattern, "wrongPacketSyncPattern", false, true, "name"},
    {Case::wrongPacketCRC, "wrongPacketCRC", false, true, "name"},
    {Case::wrongPacketMetadata, "wrongPacketMetadata", false, false, ""},
    {Case::wrongDataType, "wrongDataType", true, true, "_1"},
    {Case::wrongDataContent, "wrongDataContent", true, true, "_1"},
    {Case::unsupportedFSW, "unsupportedFSW", true, true, "_1"},
    {Case::notAvailableForFSW, "notAvailableForFSW", false, true, "_0"},
    {Case::incompletePacket, "incompletePacket", false, false, ""},
    {Case::undefinedPacketAPID, "undefinedPacketAPID", false, true, "_0"},
    {Case::unsupportedFeature, "unsupportedFeature", true, true, "_1"},
    {Case::unknownInstrument, "unknownInstrument", false, false, ""},
    {Case::missingEventHeader, "missingEventHeader", true, false, ""},
    {Case::missingEventPacket, "missingEventPacket", true, true, "_1"},
    {Case::missingEventDataChunk, "missingEventDataChunk", true, true, "_1"},
    {Case::missingEventMetaData, "missingEventMetaData", false, false, ""},
    {Case::wrongEventDataLength, "wrongEventDataLength", true, false, ""},
    {Case::wrongEventNumber, "wrongEventNumber", true, true, "_1"},
    {Case::fragmentMergingError, "fragmentMergingError", false, true, "_0"},
    {Case::missingCatalogPacket, "missingCatalogPacket", false, true, "_0"},
    {Case::invalidCatalogHeader, "invalidCatalogHeader", false, true, "_0"},
    {Case::riceDecodingError, "riceDecodingError", false, true, "_0"},
    {Case::invalidEventContent, "invalidEventContent", false, false, ""},
    {Case::incompleteEvent, "incompleteEvent", false, false, ""},
    {Case::isAlreadyRunning, "isAlreadyRunning", false, false, ""},
    {Case::invalidURL, "invalidURL", false, false, ""},
    {Case::invalidStream, "invalidStream", false, false, ""},
    {Case::streamError, "streamError", false, false, ""},
    {Case::extractionError, "extractionError", false, true, "_0"},
    {Case::urlResourceError, "urlResourceError", false, true, "_0"},
    {Case::packetXMLError, "packetXMLError", false, true, "_0"},
    {Case::didNotFoundStartPackage, "didNotFoundStartPackage", false, true, "_0"},
    {Case::didNotFoundBDSEmulatorHeader, "didNotFoundBDSEmulatorHeader", false, false, ""},
    {Case::unknownError, "unknownError", false, true, "_0"},
    {Case::adpWrongMetaDataLength, "adpWrongMetaDataLength", false, true, "_0"},
    {Case::adpDecodingError, "adpDecodingError", false, true, "_0"},
    {Case::cancellationError, "cancellationError", false, false, ""},
}};

std::string describe(Case c, std::optional<InstrumentType> instrument, const std::string& t) {
    const std::string i(description(instrument.value_or(InstrumentType::unknown)));
    switch (c) {
    case Case::wrongPacketSyncPattern: return "Wrong " + t + " packet sync pattern";
    case Case::wrongPacketCRC: return "Wrong " + t + " packet CRC";
    case Case::wrongPacketMetadata: return "Wrong packet metadata";
    case Case::wrongDataType: return "Wrong " + i + " Science Data Type " + t;
    case Case::wrongDataContent: return "Wrong " + i + " Science Data Content " + t;
    case Case::unsupportedFSW: return "Unsupported " + i + " FSW version " + t;
    case Case::notAvailableForFSW: return "Not supported for this FSW version: " + t;
    case Case::incompletePacket: return "Incomplete instrument package";
    case Case::undefinedPacketAPID: return "Undefined packet APID: " + t;
    case Case::unsupportedFeature: return i + " does not support feature " + t;
    case Case::unknownInstrument: return "The instrument the event is referring to is unknown";
    case Case::missingEventHeader: return "Missing " + i + " Event Header";
    case Case::missingEventPacket: return "Missing " + i + " Event Data Packet: " + t;
    case Case::missingEventDataChunk: return "Missing " + i + " Event Data Chunk: " + t;
    case Case::missingEventMetaData: return "Missing event metadata";
    case Case::wrongEventDataLength: return "Wrong " + i + " event data length";
    case Case::wrongEventNumber: return "Wrong " + i + " Event Nymber: " + t;
    case Case::fragmentMergingError: return "Event data fragment merging error: " + t;
    case Case::missingCatalogPacket: return "Missing Catalog Packet: " + t;
    case Case::invalidCatalogHeader: return "Invalid Catalog Header: " + t;
    case Case::riceDecodingError: return "Rice decoding failed: " + t;
    case Case::invalidEventContent: return "Invalid event data container";
    case Case::incompleteEvent: return "Insufficient packet data to complete event";
    case Case::isAlreadyRunning: return "The extractor method must only be called once!";
    case Case::invalidURL: return "Invalid packet data URL";
    case Case::invalidStream: return "Invalid packet data stream";
    case Case::streamError: return "A stream error occured";
    case Case::extractionError: return "Failed to extract data from resource: " + t;
    case Case::urlResourceError: return "Failed to access URL resource: " + t;
    case Case::packetXMLError: return "Packet XML error: " + t;
    case Case::didNotFoundStartPackage: return "Did not found start package " + t;
    case Case::didNotFoundBDSEmulatorHeader: return "Did not found BDS Emulator header";
    case Case::unknownError: return "Unknown error: " + t;
    case Case::adpWrongMetaDataLength: return "Wrong ADP metadata length";
    case Case::adpDecodingError: return "ADP decoding error";
    case Case::cancellationError: return "Cancellation";
    }
    return {};
}

} // namespace

const std::array<ShardmillError::CaseInfo, ShardmillError::caseCount>& ShardmillError::cases() { return caseTable; }

const ShardmillError::CaseInfo& ShardmillError::info(Case errorCase) {
    return caseTable[static_cast<std::size_t>(errorCase)];
}

std::optional<ShardmillError::Case> ShardmillError::caseNamed(std::string_view name) {
    for (const auto& entry : caseTable)
        if (entry.name == name) return entry.errorCase;
    return std::nullopt;
}

ShardmillError::ShardmillError(Case errorCase, std::optional<InstrumentType> instrument, std::string text)
    : Support::Error(std::string(info(errorCase).name),
                     describe(errorCase, info(errorCase).hasInstrument ? instrument.value_or(InstrumentType::unknown)
                                                                      : std::optional<InstrumentType>{},
                              info(errorCase).hasText ? text : std::string{})),
      case_(errorCase),
      instrument_(info(errorCase).hasInstrument ? std::optional(instrument.value_or(InstrumentType::unknown))
                                                : std::nullopt),
      text_(info(errorCase).hasText ? std::move(text) : std::string{}) {}

ShardmillError ShardmillError::from(const std::exception& error) {
    if (const auto* library = dynamic_cast<const ShardmillError*>(&error)) return *library;
    if (dynamic_cast<const Support::CancellationError*>(&error)) return cancellationError();
    if (const auto* base = dynamic_cast<const Support::Error*>(&error);
        base && (base->caseName() == "cancellationError" || base->caseName() == "cancelled"))
        return cancellationError();
    return unknownError(error.what());
}

ShardmillError ShardmillError::from(std::exception_ptr error) {
    if (!error) return unknownError("");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return from(caught);
    } catch (...) {
        return unknownError("unknown exception");
    }
}

} // namespace Shardmill
