/*
 * Turns the fragments of a Ruma event into six sample arrays and then into its published content.
 * `extractContent()` runs `extractFSW9()`, which walks a channel table and stores each result in
 * the event. Errors gather in `issues` along the way, and the content is built last because it
 * copies both samples and issues.
 */
#include "Shardmill/event/RumaEvent.hpp"

#include <spdlog/spdlog.h>

#include "Shardmill/base/ShardmillError+EventIssues.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/event/RumaEventContent.hpp"

namespace Shardmill {

namespace {

// Member pointers tie a data type to its destination in the event, so one loop can serve the whole
// table.
struct Channel {
    RumaSciDataType type;
    std::vector<int32_t> RumaEvent::*samples;
    double RumaEvent::*compression;
};

const Channel channels[] = {
    {RumaSciDataType::highGainWaveform, &RumaEvent::highGainAmplitudes, &RumaEvent::highGainAmplitudesCompression},
    {RumaSciDataType::midGainWaveform, &RumaEvent::midGainAmplitudes, &RumaEvent::midGainAmplitudesCompression},
    {RumaSciDataType::lowGainWaveform, &RumaEvent::lowGainAmplitudes, &RumaEvent::lowGainAmplitudesCompression},
    {RumaSciDataType::targetHighGainWaveform, &RumaEvent::lsAdcCh0, &RumaEvent::lsAdcCh0Compression},
    {RumaSciDataType::ionGridWaveform, &RumaEvent::lsAdcCh1, &RumaEvent::lsAdcCh1Compression},
    {RumaSciDataType::targetLowGainWaveform, &RumaEvent::lsAdcCh2, &RumaEvent::lsAdcCh2Compression},
};

bool announces(RumaSciPacketContent content, RumaSciDataType type) {
    if (type == RumaSciDataType::undefined) return false;
    const uint8_t bit = rawValue(type);
    // All bits of the type must be set in the content: with content 0b0101, type 0b0100 passes and
    // 0b0010 does not.
    return (content.rawValue & bit) == bit;
}

} // namespace

void RumaEvent::extractFSW9() {
    if (packets.empty()) return;
    const auto& first = packets.front()->metaData();
    const RumaSciPacketContent content = first.dataContent;
    const bool isCompressed = first.isCompressed;
    const bool isPacked = first.isPacked;
    const auto& log = ShardmillLogger::logger();

    // The first packet's content mask judges all packets. The loop stops at the first mismatch, so
    // at most one such issue is recorded, and extraction goes on regardless.
    for (const auto& packet : packets)
        if (!announces(content, packet->metaData().dataType)) {
            issues.push_back(ShardmillError::missingEventPacket(InstrumentType::ruma, "Content: " + content.description()));
            break;
        }
    if (log->should_log(spdlog::level::debug))
        log->debug("RumaEvent.extractFSW9().{} content: {}", __LINE__, content.description());

    for (const auto& channel : channels) {
        try {
            auto result = extractWaveform(channel.type, isCompressed, isPacked);
            // A channel without data is no issue; its samples stay empty and its compression 0.
            if (!result) continue;
            if (log->should_log(spdlog::level::debug))
                log->debug("RumaEvent.extractFSW9().{} {} {}", __LINE__, description(channel.type),
                           result->samples.size());
            this->*channel.samples = std::move(result->samples);
            this->*channel.compression = result->compressionFactor;
        } catch (const ShardmillError& error) {
            // One damaged channel does not cost the others.
            issues.push_back(error);
        }
    }
}

// Meant for one call per event: a second would decode again and append the same issues again.
InstrumentEventContentPointer RumaEvent::extractContent() {
    try {
        extractFSW9();
    } catch (const ShardmillError& error) {
        if (!isKeptEventIssue(error)) throw;
        issues.push_back(error);
    }
    // Built outside the try block, so a failure of the content itself reaches the caller instead
    // of becoming an issue.
    return std::make_shared<const RumaEventContent>(*this);
}

} // namespace Shardmill
