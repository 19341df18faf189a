/*
 * Composes the whole text before the base class is built, as runtime_error takes it only then.
 */
#include "PacketHandler/import/PacketHandlerError.hpp"

namespace PacketHandler {

namespace {

std::string textOf(PacketHandlerError::Case errorCase, const std::string& payload) {
    switch (errorCase) {
    case PacketHandlerError::Case::channelExtractionFailed:
        return "Channel data extraction failed: " + payload;
    case PacketHandlerError::Case::commandExtractionFailed:
        return "Command extraction failed: " + payload;
    case PacketHandlerError::Case::unknown:
        return "Unknown error: " + payload;
    case PacketHandlerError::Case::cancellationError:
        // Falls to the shared last line, which ignores the payload.
        break;
    }
    return "Task got cancelled";
}

} // namespace

// The text is made from the payload before payload_ moves it away.
PacketHandlerError::PacketHandlerError(Case errorCase, std::string payload)
    : std::runtime_error(textOf(errorCase, payload)), case_(errorCase), payload_(std::move(payload)) {}

} // namespace PacketHandler
