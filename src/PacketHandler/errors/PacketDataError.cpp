/*
 * Composes the error's name and text once, at construction, from two lookups over the same enum,
 * and keeps the case and payload for callers who need to tell errors apart. Foreign exceptions are
 * folded into this type through the same constructor.
 */
#include "PacketHandler/errors/PacketDataError.hpp"

#include "PacketHandler/import/PacketHandlerError.hpp"

namespace PacketHandler {

namespace {
std::string_view nameOf(PacketDataError::Case errorCase) {
    using C = PacketDataError::Case;
    switch (errorCase) {
    case C::incorrectSpectrometer: return "incorrectSpectrometer";
    case C::compressionFailed: return "compressionFailed";
    case C::uncompressionFailed: return "uncompressionFailed";
    case C::undefinedAPID: return "undefinedAPID";
    case C::extractionError: return "extractionError";
    case C::shardmillError: return "shardmillError";
    case C::unsuportedInstrument: return "unsuportedInstrument";
    case C::unknown: return "unknown";
    case C::undefinedEvent: return "undefinedEvent";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a case left out.
    return "unknown";
}
} // namespace

// Prefixes that take a payload end in a colon and a space, because the payload is appended as it
// is.
std::string_view PacketDataError::fixedText(Case errorCase) {
    switch (errorCase) {
    case Case::incorrectSpectrometer: return "Incorrect Spectromter Setup: ";
    case Case::compressionFailed: return "Packet data compression failed: ";
    case Case::uncompressionFailed: return "Packet data uncompression failed: ";
    case Case::undefinedAPID: return "Undefined APID: ";
    case Case::extractionError: return "Packet content extraction failed: ";
    case Case::shardmillError: return "Packet extraction failed: ";
    case Case::unsuportedInstrument: return "Unsuported Instrument: ";
    case Case::unknown: return "Unknown error: ";
    case Case::undefinedEvent: return "Unsupported Event Data";
    }
    return "";
}

// The base is initialized first and copies the payload into the text; only then does payload_ move
// it away. For undefinedEvent both drop the payload.
PacketDataError::PacketDataError(Case errorCase, std::string payload)
    : Support::Error(std::string(nameOf(errorCase)),
                     std::string(fixedText(errorCase)) + (errorCase == Case::undefinedEvent ? std::string() : payload)),
      case_(errorCase),
      payload_(errorCase == Case::undefinedEvent ? std::string() : std::move(payload)) {}

// Prefixes add up: a command extraction failure with payload "x" becomes "Packet extraction
// failed: Command extraction failed: x".
PacketDataError PacketDataError::from(const std::exception& error) {
    if (const auto* handler = dynamic_cast<const PacketHandlerError*>(&error))
        return PacketDataError(Case::shardmillError, handler->description());
    return PacketDataError(Case::unknown, error.what());
}

} // namespace PacketHandler
