// The event assembly the event stage hands each gathered event to.

#include <spdlog/spdlog.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/event/RumaEvent.hpp"
#include "Shardmill/event/TavoEvent.hpp"
#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/packet/EventPacket.hpp"

namespace Shardmill {

namespace {

// One event that cannot be assembled or converted is reported with its
// issues and left out; the events after it are still extracted.
InstrumentEventContentPointer skip(const ShardmillError& error, int64_t count,
                                   const std::vector<ShardmillError>& issues, const EventReportHandler& report,
                                   const EventReportHandler& skipped) {
    // The throw leaves build's catch block as well, so it reaches the event stage, which ends its
    // stream with this failure.
    if (error.errorCase() == ShardmillError::Case::notAvailableForFSW ||
        error.errorCase() == ShardmillError::Case::cancellationError)
        throw error;  // the request itself is wrong: every event would fail
    // The first line names the event and each issue adds one more: event 3 with two issues gives a
    // text of three lines that starts with "Event #3 skipped: ".
    std::string text = "Event #" + std::to_string(count) + " skipped: " + error.what();
    for (const auto& issue : issues) text += "\n Issue: " + std::string(issue.what());
    ShardmillLogger::logger()->warn("EventStreamExtractor.assemble.{} {}", __LINE__, text);
    // Either handler may be empty. When both are set, each gets the same full text.
    if (report) report(text);
    if (skipped) skipped(text);
    // The event stage sends nothing for a null content and goes on. The count stays used, so if
    // event 3 is skipped the next one is still event 4.
    return nullptr;
}

// The event is declared outside the try so that its issues can still be read when the extraction
// throws. When the constructor itself throws there is no event, and the skip is reported without
// issues. Other exception types are not caught here and end the stream.
template <typename Event, typename Extract>
InstrumentEventContentPointer build(const std::vector<PacketPointer>& packets, int64_t count,
                                    const EventReportHandler& report, const EventReportHandler& skipped,
                                    Extract extract) {
    std::optional<Event> event;
    try {
        event.emplace(packets, count, report);
        return extract(*event);
    } catch (const ShardmillError& error) {
        return skip(error, count, event ? event->issues : std::vector<ShardmillError>{}, report, skipped);
    }
}

} // namespace

InstrumentEventContentPointer EventStreamExtractor::assemble(const std::vector<PacketPointer>& packets, int64_t count,
                                                             const EventReportHandler& report, bool rawFlashData) {
    return assemble(packets, count, report, rawFlashData, nullptr);
}

InstrumentEventContentPointer EventStreamExtractor::assemble(const std::vector<PacketPointer>& packets, int64_t count,
                                                             const EventReportHandler& report, bool rawFlashData,
                                                             const EventReportHandler& skipped) {
    // Must come before front(), which is undefined on an empty vector.
    if (packets.empty()) throw ShardmillError::unknownInstrument();
    const auto* first = dynamic_cast<const EventPacket*>(packets.front().get());
    // Only the first packet chooses the assembly. One that is no EventPacket counts as unknown and
    // ends in the throw below, outside build, so it fails the stream rather than skipping one
    // event.
    switch (first ? first->instrumentType() : InstrumentType::unknown) {
    case InstrumentType::qor: return nullptr; // Qor events are not assembled from packets
    case InstrumentType::tavo:
        // Only Tavo looks at the raw flag; Ruma events give the same content with or without it.
        return build<TavoEvent>(packets, count, report, skipped, [rawFlashData](TavoEvent& event) {
            return rawFlashData ? event.extractFlashRamContent() : event.extractContent();
        });
    case InstrumentType::ruma:
        return build<RumaEvent>(packets, count, report, skipped, [](RumaEvent& event) { return event.extractContent(); });
    case InstrumentType::hek:
    case InstrumentType::unknown: break;
    }
    throw ShardmillError::unknownInstrument();
}

} // namespace Shardmill
