/*
 * Keeps one table row per error case with its name, payload kind and message pieces, and derives
 * the rest from it. The constructor looks up the row to build the name and description for the
 * base class, then stores just the payload parts that the case carries. The static lookups expose
 * the same rows to the coding and conversion functions, so a case's name serves as its stored key
 * and as the link to the packet library's errors.
 */
#include "PacketDecoder/PacketDecoderError.hpp"

#include <array>

namespace PacketDecoder {

namespace {

using Case = PacketDecoderError::Case;
using Payload = PacketDecoderError::Payload;

// One row of the case table. middle also follows the text in Payload::name cases; Payload::text
// and Payload::none cases do not use it.
struct CaseInfo {
    Case errorCase;
    std::string_view name;
    Payload payload;
    std::string_view prefix; // text before the payload
    std::string_view middle; // text between instrument and text (instrument cases)
};

// The description of each case is its pieces joined without separators.
constexpr std::array<CaseInfo, 37> cases{{
    {Case::wrongPacketSyncPattern, "wrongPacketSyncPattern", Payload::name, "Wrong ", " packet sync pattern"},
    {Case::wrongPacketCRC, "wrongPacketCRC", Payload::name, "Wrong ", " packet CRC"},
    {Case::wrongPacketMetadata, "wrongPacketMetadata", Payload::none, "Wrong packet metadata", ""},
    {Case::wrongDataType, "wrongDataType", Payload::instrumentAndText, "Wrong ", " Science Data Type "},
    {Case::wrongDataContent, "wrongDataContent", Payload::instrumentAndText, "Wrong ", " Science Data Content "},
    {Case::unsupportedFSW, "unsupportedFSW", Payload::instrumentAndText, "Unsupported ", " FSW version "},
    {Case::notAvailableForFSW, "notAvailableForFSW", Payload::text, "Not supported for this FSW version: ", ""},
    {Case::incompletePacket, "incompletePacket", Payload::none, "Incomplete instrument package", ""},
    {Case::undefinedPacketAPID, "undefinedPacketAPID", Payload::text, "Undefined packet APID: ", ""},
    {Case::unsupportedFeature, "unsupportedFeature", Payload::instrumentAndText, "", " does not support feature "},
    {Case::unknownInstrument, "unknownInstrument", Payload::none,
     "The instrument the event is referring to is unknown", ""},
    {Case::missingEventHeader, "missingEventHeader", Payload::instrument, "Missing ", " Event Header"},
    {Case::missingEventPacket, "missingEventPacket", Payload::instrumentAndText, "Missing ", " Event Data Packet: "},
    {Case::missingEventDataChunk, "missingEventDataChunk", Payload::instrumentAndText, "Missing ",
     " Event Data Chunk: "},
    {Case::missingEventMetaData, "missingEventMetaData", Payload::none, "Missing event metadata", ""},
    {Case::wrongEventDataLength, "wrongEventDataLength", Payload::instrument, "Wrong ", " event data length"},
    {Case::wrongEventNumber, "wrongEventNumber", Payload::instrumentAndText, "Wrong ", " Event Nymber: "},
    {Case::fragmentMergingError, "fragmentMergingError", Payload::text, "Event data fragment merging error: ", ""},
    {Case::missingCatalogPacket, "missingCatalogPacket", Payload::text, "Missing Catalog Packet: ", ""},
    {Case::invalidCatalogHeader, "invalidCatalogHeader", Payload::text, "Invalid Catalog Header: ", ""},
    {Case::riceDecodingError, "riceDecodingError", Payload::text, "Rice decoding failed: ", ""},
    {Case::invalidEventContent, "invalidEventContent", Payload::none, "Invalid event data container", ""},
    {Case::incompleteEvent, "incompleteEvent", Payload::none, "Insufficient packet data to complete event", ""},
    {Case::isAlreadyRunning, "isAlreadyRunning", Payload::none, "The extractor method must only be called once!", ""},
    {Case::invalidURL, "invalidURL", Payload::none, "Invalid packet data URL", ""},
    {Case::invalidStream, "invalidStream", Payload::none, "Invalid packet data stream", ""},
    {Case::streamError, "streamError", Payload::none, "A stream error occured", ""},
    {Case::extractionError, "extractionError", Payload::text, "Failed to extract data from resource: ", ""},
    {Case::urlResourceError, "urlResourceError", Payload::text, "Failed to access URL resource: ", ""},
    {Case::packetXMLError, "packetXMLError", Payload::text, "Packet XML error: ", ""},
    {Case::didNotFoundStartPackage, "didNotFoundStartPackage", Payload::text, "Did not found start package ", ""},
    {Case::didNotFoundBDSEmulatorHeader, "didNotFoundBDSEmulatorHeader", Payload::none,
     "Did not found BDS Emulator header", ""},
    {Case::unknownError, "unknownError", Payload::text, "Unknown error: ", ""},
    {Case::adpWrongMetaDataLength, "adpWrongMetaDataLength", Payload::text, "Wrong ADP metadata length", ""},
    {Case::adpDecodingError, "adpDecodingError", Payload::text, "ADP decoding error", ""},
    {Case::outsideOfRange, "outsideOfRange", Payload::text, "Value is outside of expected range: ", ""},
    {Case::cancellationError, "cancellationError", Payload::none, "Cancellation", ""},
}};

// The enumerator's value is the row index, with no check, so the table must list its rows in
// exactly the order of the enumeration: incompletePacket has value 7 and must be row 7. A case
// inserted in one place but not in the other shifts the names, payloads and messages of the cases
// after it.
const CaseInfo& info(Case errorCase) { return cases[static_cast<size_t>(errorCase)]; }

// Joins the row's pieces with the payload: wrongPacketCRC with the text "ABC" gives "Wrong ABC
// packet CRC". Spaces come from the table's pieces alone, so a new row must bring its own.
std::string describe(Case errorCase, std::optional<Shardmill::InstrumentType> instrument, const std::string& text) {
    const auto& c = info(errorCase);
    // An absent instrument is described as unknown, the same fallback the constructor stores, so
    // message and payload agree.
    const std::string instrumentName(Shardmill::description(instrument.value_or(Shardmill::InstrumentType::unknown)));
    std::string result(c.prefix);
    switch (c.payload) {
    case Payload::none: break;
    case Payload::name: result += text; result += c.middle; break;
    // Text cases end with the payload, hence a prefix such as "Unknown error: " carries its own
    // colon and space.
    case Payload::text:
        // The ADP cases keep their text to themselves.
        if (errorCase != Case::adpWrongMetaDataLength && errorCase != Case::adpDecodingError) result += text;
        break;
    case Payload::instrument: result += instrumentName; result += c.middle; break;
    case Payload::instrumentAndText: result += instrumentName; result += c.middle; result += text; break;
    }
    return result;
}

} // namespace

// The base class is initialised first, so describe reads text before the body moves it away.
// Moving it any earlier would empty the message.
PacketDecoderError::PacketDecoderError(Case errorCase, std::optional<Shardmill::InstrumentType> instrument,
                                       std::string text)
    : Support::Error(std::string(info(errorCase).name), describe(errorCase, instrument, text)), case_(errorCase) {
    // Only what the payload kind names is stored; the rest stays nullopt or empty. Two errors of a
    // case thus compare equal even if one was given values that the case ignores, and an encoded
    // error equals its decoded copy.
    const auto p = info(errorCase).payload;
    // An instrument case always holds a value here, which encode relies on when it dereferences
    // instrument_.
    if (p == Payload::instrument || p == Payload::instrumentAndText)
        instrument_ = instrument.value_or(Shardmill::InstrumentType::unknown);
    // For the two ADP cases the text is kept here although their description leaves it out, so
    // text() is the way to read it.
    if (p == Payload::name || p == Payload::text || p == Payload::instrumentAndText) text_ = std::move(text);
}

PacketDecoderError::Payload PacketDecoderError::payload(Case errorCase) { return info(errorCase).payload; }

// The view points at a string literal in the table and stays valid for the whole run.
std::string_view PacketDecoderError::caseName(Case errorCase) { return info(errorCase).name; }

// Scans for an exact, case-sensitive match and gives nullopt for an unknown name. Callers decide
// what that means: decode skips the key, from falls back to unknownError.
std::optional<PacketDecoderError::Case> PacketDecoderError::caseNamed(std::string_view name) {
    for (const auto& c : cases)
        if (c.name == name) return c.errorCase;
    return std::nullopt;
}

} // namespace PacketDecoder
