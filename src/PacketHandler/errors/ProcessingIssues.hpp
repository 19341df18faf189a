#pragma once
// The problems met while processing packets and events, as the packet module
// names them. They are the event records' processing issues: the same sixteen
// ordinals, texts and stored form ("rawValue", "associatedValue"), so that
// either module reads what the other writes. The packet module knows ordinals
// 14 and 15 as `wrongDataContent` and `wrongTavoType`.

#include <optional>

#include "Shardmill/base/ShardmillError.hpp"
#include "events/records/ProcessingIssues.hpp"

namespace PacketHandler {

using ProcessingIssues = Events::ProcessingIssues;

namespace ProcessingIssueCase {
using C = Events::ProcessingIssues::Case;
inline constexpr C fragmentMergingError = C::fragmentMergingError;
inline constexpr C incompleteEvent = C::incompleteEvent;
inline constexpr C incompletePacket = C::incompletePacket;
inline constexpr C invalidEventContent = C::invalidEventContent;
inline constexpr C missingEventDataChunk = C::missingEventDataChunk;
inline constexpr C missingEventPacket = C::missingEventPacket;
inline constexpr C notAvailableForFSW = C::notAvailableForFSW;
inline constexpr C riceDecodingError = C::riceDecodingError;
inline constexpr C undefinedPacketAPID = C::undefinedPacketAPID;
inline constexpr C wrongEventDataLength = C::wrongEventDataLength;
inline constexpr C wrongEventNumber = C::wrongEventNumber;
inline constexpr C wrongPacketCRC = C::wrongPacketCRC;
inline constexpr C wrongPacketMetadata = C::wrongPacketMetadata;
inline constexpr C wrongPacketSyncPattern = C::wrongPacketSyncPattern;
inline constexpr C wrongDataContent = C::wrongTavoDataContent;
inline constexpr C wrongTavoType = C::wrongTavoDataType;
} // namespace ProcessingIssueCase

// The issue a packet-library error stands for, with the error's text as its
// payload (empty for a wrong event data length, an incomplete packet or event
// and an invalid event content); none for the errors that are no processing
// issue (unsupported FSW or feature, missing header or catalog packet, ...).
std::optional<ProcessingIssues> processingIssue(const Shardmill::ShardmillError& error);

} // namespace PacketHandler
