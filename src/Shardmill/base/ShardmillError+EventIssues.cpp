#include "Shardmill/base/ShardmillError+EventIssues.hpp"

namespace Shardmill {

bool isKeptEventIssue(const ShardmillError& error) {
    using C = ShardmillError::Case;
    switch (error.errorCase()) {
    case C::wrongPacketSyncPattern:
    case C::wrongPacketCRC:
    case C::wrongDataType:
    case C::wrongDataContent:
    case C::notAvailableForFSW:
    case C::undefinedPacketAPID:
    case C::missingEventPacket:
    case C::missingEventDataChunk:
    case C::wrongEventDataLength:
    case C::wrongEventNumber:
    case C::fragmentMergingError:
    case C::riceDecodingError:
    case C::wrongPacketMetadata:
    case C::incompletePacket:
    case C::invalidEventContent:
    case C::incompleteEvent:
        return true;
    default:
        return false;
    }
}

} // namespace Shardmill
