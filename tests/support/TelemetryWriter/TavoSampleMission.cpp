/*
 * Simulates the mission one second at a time: append builds payloads from the running counters,
 * wraps them with tavoPacketSpec and tavoPacket, and hands them to the TelemetryFile. Dust events
 * instead go through tavoEventPackets, which returns whole packets. While events are written,
 * append notes the time span of each acquisition in catalogTimes_; appendCatalog later turns these
 * spans and the event total into header and data chunks. It therefore belongs after the append
 * calls whose events it is to list. The values are arithmetic on the second or the event number,
 * with no clock or random source.
 */
#include "TelemetryWriter/TavoSampleMission.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace TelemetryWriter {

namespace {

constexpr uint32_t eventInterval = 180, hardwareInterval = 16, commandInterval = 97, eventsPerChunk = 40;

void put(std::vector<uint8_t>& bytes, uint32_t value, int octets) { appendBigEndian(bytes, value, octets); }

// A health and status payload in the layout of the "tavo_stat_hk_frame" definition.
std::vector<uint8_t> statusPayload(uint32_t second, uint16_t accepted, uint16_t executed, uint16_t lastOpcode) {
    // `second` counts from the mission start, not from the spacecraft epoch. The fields add up to
    // 120 bytes, and their order and widths are the layout, so a changed width shifts what
    // follows.
    std::vector<uint8_t> p;
    put(p, 1, 1);                     // HKVERSION
    put(p, second < 600 ? 2 : 3, 1);  // MODE: standby, then science
    put(p, accepted, 2);              // acptCnt
    put(p, executed, 2);              // execCnt
    put(p, 0, 2);                     // rjctCnt
    // Newest first, with zeros where fewer than three commands have run: after two commands the
    // numbers are 2, 1, 0. Only the newest entry carries its real opcode; the others hold a fixed
    // one.
    for (int n = 0; n < 3; ++n) {     // the last three commands
        put(p, n < executed ? 2 : 0, 1);
        put(p, uint16_t(executed > n ? executed - n : 0), 2);
        put(p, n == 0 ? lastOpcode : 0x0100, 2);
    }
    put(p, 0x80, 1);  // HVENABLED, HEATERON, no counter overflow
    // Forty housekeeping ADC counts with a slow drift.
    const double drift = std::sin(second / 900.0);
    // The base runs from 1200 for channel 0 to 3540 for channel 39, and the drift adds at most 25
    // either way. The counts thus stay positive and below 4096, and the 12-bit mask cuts nothing
    // off.
    for (int channel = 0; channel < 40; ++channel) {
        const double base = 1200 + 60 * channel % 2400;
        put(p, uint32_t(std::lround(base + 25 * drift)) & 0x0FFF, 2);
    }
    put(p, 3400, 2);                                          // HVTARGETSET
    put(p, uint32_t(std::lround(2100 + 40 * drift)), 2);      // BOARDTEMP
    put(p, 120, 2);                                           // HEATERCURR
    for (uint16_t level : {100, 200, 300}) put(p, level, 2);  // TRIGLEVELS
    put(p, second / 7, 4);                                    // EVENTCOUNT
    return p;
}

// A hardware packet payload in the layout of the "tavo_hw_hk_frame" definition.
std::vector<uint8_t> hardwarePayload(uint32_t second) {
    std::vector<uint8_t> p;
    put(p, 0x0203, 2);                          // FPGAVERSION
    put(p, 0x0501, 2);                          // FPGABUILD
    put(p, 0x00010000u | (second & 0xFF), 4);   // HWSTATUS
    put(p, 0x0007, 2);                          // TRIGCTRL
    put(p, 0x00C3, 2);                          // ADCCTRL
    // Each register holds its own index in the third byte from the right and the second in the low
    // half, so a swapped register shows up: register 3 at second 32 is 0xA5030020.
    for (uint32_t n = 0; n < 16; ++n) put(p, 0xA5000000u | (n << 16) | (second & 0xFFFF), 4);  // HWREGS
    return p;
}

// An event message of an executed command.
std::vector<uint8_t> executedCommand(uint32_t seconds, uint16_t ticks, uint16_t opcode, uint16_t sequence) {
    std::vector<uint8_t> p;
    put(p, seconds, 4);
    put(p, ticks, 2);
    put(p, 1, 2);  // ELID: EXEC_CMD
    put(p, 0x0585, 2);
    put(p, sequence, 2);
    // The opcode travels as two 16-bit words, one for each of its bytes: 0x0201 becomes 0x0002 and
    // 0x0001.
    put(p, opcode >> 8, 2);
    put(p, opcode & 0xFF, 2);
    return p;
}

// The catalog header chunk: the chunk header, then the catalog header items
// of the "tavo_catalog_hdr_hk_frame" definition.
std::vector<uint8_t> catalogHeaderChunk(uint32_t aid, uint32_t events, uint32_t start, uint32_t end) {
    // Chunk and block number stay at their default of 0, which marks the header chunk; data chunks
    // start at 1.
    TavoCatalogHeader header;
    header.catalogAID = aid;
    header.numberOfCatalogItems = events;
    header.noiseCategory = 20;
    // With no records this yields just the 48-byte chunk header, and the items below follow
    // directly.
    auto p = tavoCatalogChunk(header, {});
    put(p, aid, 4);
    put(p, events, 4);
    // Rounds up to match the data chunks appendCatalog makes: 95 events give (95 + 39) / 40 = 3.
    put(p, (events + eventsPerChunk - 1) / eventsPerChunk, 4);  // blocks
    put(p, start, 4);                                            // start time
    put(p, end, 4);                                              // end time
    put(p, 0x7F, 1);                                             // processed channels
    put(p, 4, 1);                                                // peak width
    for (uint32_t v : {20u, 64u, 8u}) put(p, v, 2);
    put(p, 2, 1);
    put(p, 1, 1);
    for (uint32_t v : {900u, 3900u}) put(p, v, 2);
    for (uint32_t v : {3u, 5u, 2u, 4u}) put(p, v, 1);
    for (uint32_t v : {12u, 10u, 0x0501u}) put(p, v, 2);
    put(p, 20, 1);  // noise category
    put(p, 0, 1);
    put(p, 1, 2), put(p, start, 4), put(p, 0, 2);                           // first event
    put(p, events & 0xFFFF, 2), put(p, end, 4), put(p, 0, 2);               // last event
    for (int i = 0; i < 2; ++i) put(p, 0, 2), put(p, 0, 4), put(p, 0, 2);  // overflow, out of order
    // Shares of the event total, rounded down, not tallies of the records: 120 events give 3 for
    // each category below 20 and 2 for the rest.
    for (int category = 0; category < 32; ++category) put(p, category < 20 ? events / 40 : events / 60, 2);
    return p;
}

// Data chunk `index` (from 0) of a catalog: chunks are numbered 1 to 63
// within blocks of 63 (chunk number 0 is the header chunk's).
std::vector<uint8_t> catalogDataChunk(uint32_t aid, uint32_t events, uint32_t index, uint16_t firstEvent,
                                      uint16_t count) {
    TavoCatalogHeader header;
    header.catalogAID = aid;
    // Index 62 is chunk 63 of block 0, and index 63 is chunk 1 of block 1. A full catalog of
    // 10,000 events has 250 chunks and ends at chunk 61 of block 3.
    header.chunkNumber = uint8_t(index % 63 + 1);
    header.blockNumber = uint16_t(index / 63);
    header.numberOfCatalogItems = events;
    header.numberOfPacketItems = count;
    // Event numbers start at 1 but item indexes at 0, so `firstEvent` must be at least 1. The
    // second chunk holds events 41 to 80 and has item index 40.
    header.firstItemIndex = firstEvent - 1;
    header.firstEventNumber = firstEvent;
    header.lastEventNumber = uint16_t(firstEvent + count - 1);
    header.noiseCategory = 20;
    std::vector<TavoCatalogRecord> records(count);
    for (uint16_t i = 0; i < count; ++i) {
        auto& r = records[i];
        // Categories cycle through 0 to 24, so 20 to 24 give noise records. Events 1 to 40 make 5
        // noise and 35 processed records.
        r.category = uint8_t((firstEvent + i) % 25);
        // Wraps at 16 bits: event 676 gives 65572, stored as 36.
        r.lowResTimeStamp = uint16_t((firstEvent + i) * 97);
        if (r.category >= header.noiseCategory) {
            // The counts must be complete before tavoCatalogChunk runs, since it writes the header
            // ahead of the records.
            ++header.numberOfNoiseEvents;
            r.qtMaximumAmplitude = uint8_t(i % 64);
            r.qiMaximumAmplitude = uint8_t(i % 32);
        } else {
            ++header.numberOfProcessedEvents;
            r.firstWordLowBits = uint16_t(0x180 | (i % 128));
            r.words = {0x10020040u + i, 0x08030060u, 0x00A01234u + i, 0x44806420u, 0x30200A05u, 0x20180C03u};
        }
    }
    return tavoCatalogChunk(header, records);
}

} // namespace

// Progress lives in the members, so a call carries on where the last one stopped: two calls of 60
// seconds cover the same stretch as one of 120.
void TavoSampleMission::append(TelemetryFile& file, uint32_t seconds) {
    static constexpr uint16_t opcodes[] = {0x0110, 0x0200, 0x0201, 0x0202, 0x0300, 0x0301, 0x0400, 0x0402, 0x0600};
    for (const uint32_t end = second_ + seconds; second_ < end; ++second_) {
        const uint32_t now = startSeconds_ + second_;
        // Commands fall at seconds 5, 102, 199 and so on. They come before the status packet, so
        // the status of the same second already reports the new counts and opcode.
        if (second_ % commandInterval == 5) {
            lastOpcode_ = opcodes[(second_ / commandInterval) % std::size(opcodes)];
            ++accepted_, ++executed_;
            auto spec = tavoPacketSpec(eventMessageAPID, executedCommand(now, 25000, lastOpcode_, accepted_));
            spec.sequenceCount = nextSequenceCount();
            spec.seconds = now;
            spec.subSeconds = 32768;
            file.packet(tavoPacket(spec));
        }
        auto status = tavoPacketSpec(statusAPID, statusPayload(second_, accepted_, executed_, lastOpcode_));
        status.sequenceCount = nextSequenceCount();
        status.seconds = now;
        file.packet(tavoPacket(status));
        if (second_ % hardwareInterval == 0) {
            auto hardware = tavoPacketSpec(hardwareAPID, hardwarePayload(second_));
            hardware.sequenceCount = nextSequenceCount();
            hardware.seconds = now;
            file.packet(tavoPacket(hardware));
        }
        // The first event comes at second 630, the next at 810; the earlier matches at 90, 270 and
        // 450 fall in standby.
        if (second_ >= 600 && second_ % eventInterval == 90) {
            // A dust impact: header and six Rice-coded channels of the next event.
            // Events are numbered from 1 within their acquisition.
            const uint32_t index = events_++;
            // Opens a new span at every 10,000th event, before back() is used below. The first
            // span starts at the switch to science mode, later ones at their first event.
            if (index % eventsPerCatalog == 0)
                catalogTimes_.push_back({index == 0 ? startSeconds_ + 600 : now, now});
            catalogTimes_.back().second = now;
            TavoEventSpec event;
            event.version = 9;
            // Event index 10,000 moves on to AID 4712, and its number in the event header restarts
            // at 1.
            event.aid = catalogAID + index / eventsPerCatalog;
            event.coding = WaveformCoding::rice;
            event.header = EventHeaderWriter::withBlocks(4, 4, 2, 2, int64_t(index % eventsPerCatalog + 1));
            event.channels = tavoTestChannels(event.header, events_);
            event.fragmentWords = 1000;
            event.firstSequenceCount = eventSequence_;
            event.seconds = now;
            // Spreads the events over the second, wrapping at 16 bits: the ninth gives 71271 -
            // 65536 = 5735.
            event.subSeconds = uint16_t(events_ * 7919);
            const auto packets = tavoEventPackets(event);
            // Science packets count separately from the other packets, which share sequence_. The
            // next event starts after this one's packets, modulo 16384: 16380 plus 6 packets gives
            // 2.
            eventSequence_ = uint16_t((eventSequence_ + packets.size()) & 0x3FFF);
            for (const auto& packet : packets) file.packet(packet);
        }
    }
}

// Without events nothing is written. The state is kept, so a second call writes the catalogs again
// under new sequence counts.
void TavoSampleMission::appendCatalog(TelemetryFile& file) {
    const uint32_t end = startSeconds_ + second_;
    for (uint32_t catalog = 0; catalog < catalogTimes_.size(); ++catalog) {
        const uint32_t aid = catalogAID + catalog;
        // Earlier catalogs are full and the last takes the remainder: 10,050 events give 10,000
        // and 50.
        const uint32_t events = std::min(eventsPerCatalog, events_ - catalog * eventsPerCatalog);
        const bool last = catalog + 1 == catalogTimes_.size();
        std::vector<std::vector<uint8_t>> chunks{
            catalogHeaderChunk(aid, events, catalogTimes_[catalog].first, last ? end : catalogTimes_[catalog].second)};
        // For 95 events the chunks start at events 1, 41 and 81 and hold 40, 40 and 15.
        for (uint32_t first = 1, index = 0; first <= events; first += eventsPerChunk, ++index)
            chunks.push_back(catalogDataChunk(aid, events, index, uint16_t(first),
                                              uint16_t(std::min(eventsPerChunk, events - first + 1))));
        for (auto& bytes : chunks) {
            auto spec = tavoPacketSpec(catalogAPID, std::move(bytes));
            spec.sequenceCount = nextSequenceCount();
            spec.seconds = end;
            file.packet(tavoPacket(spec));
        }
    }
}

} // namespace TelemetryWriter
