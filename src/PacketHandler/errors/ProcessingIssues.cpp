/*
 * Translates packet-library errors into the issues kept with event records, choosing for each case
 * whether the error's text goes along.
 */
#include "PacketHandler/errors/ProcessingIssues.hpp"

namespace PacketHandler {

std::optional<ProcessingIssues> processingIssue(const Shardmill::ShardmillError& error) {
    using S = Shardmill::ShardmillError::Case;
    namespace I = ProcessingIssueCase;
    // Captures the error by reference, which is enough because the lambda is called only before
    // this function returns.
    const auto withText = [&](Events::ProcessingIssues::Case issue) { return ProcessingIssues(issue, error.what()); };
    const auto empty = [](Events::ProcessingIssues::Case issue) { return ProcessingIssues(issue, std::string()); };
    switch (error.errorCase()) {
    case S::wrongPacketSyncPattern: return withText(I::wrongPacketSyncPattern);
    case S::wrongPacketCRC: return withText(I::wrongPacketCRC);
    // The names differ across the modules: wrongDataType becomes wrongTavoType, an alias of the
    // event records' wrongTavoDataType.
    case S::wrongDataType: return withText(I::wrongTavoType);
    case S::wrongDataContent: return withText(I::wrongDataContent);
    case S::notAvailableForFSW: return withText(I::notAvailableForFSW);
    case S::undefinedPacketAPID: return withText(I::undefinedPacketAPID);
    case S::missingEventPacket: return withText(I::missingEventPacket);
    case S::missingEventDataChunk: return withText(I::missingEventDataChunk);
    case S::wrongEventDataLength: return empty(I::wrongEventDataLength);
    case S::wrongEventNumber: return withText(I::wrongEventNumber);
    case S::fragmentMergingError: return withText(I::fragmentMergingError);
    case S::riceDecodingError: return withText(I::riceDecodingError);
    case S::wrongPacketMetadata: return withText(I::wrongPacketMetadata);
    case S::incompletePacket: return empty(I::incompletePacket);
    case S::invalidEventContent: return empty(I::invalidEventContent);
    case S::incompleteEvent: return empty(I::incompleteEvent);
    // A case newly added to the library also lands here and yields no issue without a compiler
    // warning, so it has to be mapped above by hand.
    default: return std::nullopt;
    }
}

} // namespace PacketHandler
