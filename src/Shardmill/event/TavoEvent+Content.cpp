/*
 * Publishes a Tavo event either as decoded content or as a raw flash-RAM record. The software
 * version picks the extraction routine, decides whether the header sets the polarity, and limits
 * the raw record to versions 1 and 2.
 */
#include "Shardmill/event/TavoEvent.hpp"

#include "Shardmill/base/ShardmillError+EventIssues.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/event/TavoRawEventDTO.hpp"

namespace Shardmill {

InstrumentEventContentPointer TavoEvent::extractContent() {
    try {
        switch (fswVersion) {
        case TavoFSW::version1:
        case TavoFSW::version2: extractFSW1(); break;
        case TavoFSW::version3:
        case TavoFSW::version4: extractFSW3(); break;
        case TavoFSW::version7:
            // Thrown inside the try block, so `isKeptEventIssue` decides whether it ends the
            // extraction or becomes an issue.
            throw ShardmillError::unsupportedFSW(InstrumentType::tavo, "Version 7 not implemented yet");
        default: extractFSW5(); break;
        }
    } catch (const ShardmillError& error) {
        if (!isKeptEventIssue(error)) throw;
        issues.push_back(error);
    }
    // Runs even after a kept issue. A set status bit means negative polarity, as does a lacking
    // header; other versions leave the flag alone.
    if (fswVersion == TavoFSW::version6 || fswVersion == TavoFSW::version8 || fswVersion == TavoFSW::version9)
        polarityIsPositive = header ? !header->hvpsPolarityStatus : false;
    return std::make_shared<const TavoEventContent>(*this);
}

InstrumentEventContentPointer TavoEvent::extractFlashRamContent() const {
    if (fswVersion != TavoFSW::version1 && fswVersion != TavoFSW::version2)
        throw ShardmillError::notAvailableForFSW("Raw flash ram data cannot be extracted for FSW > 2, have " +
                                                 std::string(fswDescription(fswVersion)));
    // A `packetLength` of 100 demands 144 bytes; without a header only empty raw data passes.
    const int64_t expected = header ? 4 * header->packetLength - 256 : 0;
    if (int64_t(rawData.size()) != expected) throw ShardmillError::wrongEventDataLength(InstrumentType::tavo);
    return std::make_shared<const TavoRawEventDTO>(*this);
}

} // namespace Shardmill
