// Writes the sample telemetry file that ships with Corvale: a few hours of a
// Tavo instrument (flight software 9) with health and status packets, event
// messages of executed commands, and one science catalog. Every packet is
// made by the project's telemetry writer and follows the sample packet
// definitions, so the whole file decodes to engineering values.
//
//   corvale-make-sample OUTPUT [SECONDS]

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace TelemetryWriter;

namespace {

constexpr uint16_t statusAPID = 0x580, eventMessageAPID = 0x58A, catalogAPID = 0x592;
constexpr uint32_t startSeconds = 700'000'000;

void put(std::vector<uint8_t>& bytes, uint32_t value, int octets) { appendBigEndian(bytes, value, octets); }

// A health and status payload in the layout of the "tavo_stat_hk_frame" definition.
std::vector<uint8_t> statusPayload(uint32_t second, uint16_t accepted, uint16_t executed, uint16_t lastOpcode) {
    std::vector<uint8_t> p;
    put(p, 1, 1);                      // HKVERSION
    put(p, second < 600 ? 2 : 3, 1);   // MODE: standby, then science
    put(p, accepted, 2);               // acptCnt
    put(p, executed, 2);               // execCnt
    put(p, 0, 2);                      // rjctCnt
    for (int n = 0; n < 3; ++n) {      // the last three commands
        put(p, n < executed ? 2 : 0, 1);
        put(p, uint16_t(executed > n ? executed - n : 0), 2);
        put(p, n == 0 ? lastOpcode : 0x0100, 2);
    }
    put(p, 0x80, 1); // HVENABLED, HEATERON, spare bits
    // Forty housekeeping ADC counts with a slow drift.
    const double drift = std::sin(second / 900.0);
    for (int channel = 0; channel < 40; ++channel) {
        const double base = 1200 + 60 * channel % 2400;
        put(p, uint32_t(std::lround(base + 25 * drift)) & 0x0FFF, 2);
    }
    put(p, 3400, 2);                                                // HVTARGETSET
    put(p, uint32_t(std::lround(2100 + 40 * drift)), 2);             // BOARDTEMP
    put(p, 120, 2);                                                 // HEATERCURR
    for (uint16_t level : {100, 200, 300}) put(p, level, 2);        // TRIGLEVELS
    put(p, second / 7, 4);                                          // EVENTCOUNT
    return p;
}

// An event message of an executed command.
std::vector<uint8_t> executedCommand(uint32_t seconds, uint16_t ticks, uint16_t opcode, uint16_t sequence) {
    std::vector<uint8_t> p;
    put(p, seconds, 4);
    put(p, ticks, 2);
    put(p, 1, 2); // ELID: EXEC_CMD
    put(p, 0x0585, 2);
    put(p, sequence, 2);
    put(p, opcode >> 8, 2);
    put(p, opcode & 0xFF, 2);
    return p;
}

// The catalog header chunk: the chunk header, then the catalog header items
// of the "tavo_catalog_hdr_hk_frame" definition.
std::vector<uint8_t> catalogHeaderChunk(uint32_t aid, uint32_t events) {
    TavoCatalogHeader header;
    header.catalogAID = aid;
    header.numberOfCatalogItems = events;
    header.noiseCategory = 20;
    auto p = tavoCatalogChunk(header, {});
    put(p, aid, 4);
    put(p, events, 4);
    put(p, 2, 4);                         // blocks
    put(p, startSeconds + 600, 4);        // start time
    put(p, startSeconds + 3600, 4);       // end time
    put(p, 0x7F, 1);                      // processed channels
    put(p, 4, 1);                         // peak width
    for (uint32_t v : {20u, 64u, 8u}) put(p, v, 2);
    put(p, 2, 1);
    put(p, 1, 1);
    for (uint32_t v : {900u, 3900u}) put(p, v, 2);
    for (uint32_t v : {3u, 5u, 2u, 4u}) put(p, v, 1);
    for (uint32_t v : {12u, 10u, 0x0501u}) put(p, v, 2);
    put(p, 20, 1);                        // noise category
    put(p, 0, 1);
    put(p, 1, 2), put(p, startSeconds + 600, 4), put(p, 0, 2);   // first event
    put(p, events, 2), put(p, startSeconds + 3600, 4), put(p, 0, 2); // last event
    for (int i = 0; i < 2; ++i) put(p, 0, 2), put(p, 0, 4), put(p, 0, 2); // overflow, out of order
    for (int category = 0; category < 32; ++category) put(p, category < 20 ? events / 40 : events / 60, 2);
    return p;
}

std::vector<uint8_t> catalogDataChunk(uint32_t aid, uint32_t events, uint8_t chunk, uint16_t firstEvent,
                                      uint16_t count) {
    TavoCatalogHeader header;
    header.catalogAID = aid;
    header.chunkNumber = chunk;
    header.numberOfCatalogItems = events;
    header.numberOfPacketItems = count;
    header.firstItemIndex = firstEvent - 1;
    header.firstEventNumber = firstEvent;
    header.lastEventNumber = uint16_t(firstEvent + count - 1);
    header.noiseCategory = 20;
    std::vector<TavoCatalogRecord> records(count);
    for (uint16_t i = 0; i < count; ++i) {
        auto& r = records[i];
        r.category = uint8_t((firstEvent + i) % 25);
        r.lowResTimeStamp = uint16_t((firstEvent + i) * 97);
        if (r.category >= header.noiseCategory) {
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corvale-make-sample OUTPUT [SECONDS]\n";
        return 2;
    }
    const uint32_t duration = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 10'800;
    TelemetryFile file;
    uint16_t sequence = 0, accepted = 0, executed = 0, lastOpcode = 0x0100;
    const uint16_t opcodes[] = {0x0110, 0x0200, 0x0201, 0x0202, 0x0300, 0x0301, 0x0400, 0x0402, 0x0600};
    for (uint32_t second = 0; second < duration; ++second) {
        const uint32_t seconds = startSeconds + second;
        if (second % 97 == 5) {
            lastOpcode = opcodes[(second / 97) % std::size(opcodes)];
            ++accepted, ++executed;
            auto spec = tavoPacketSpec(eventMessageAPID, executedCommand(seconds, 25000, lastOpcode, accepted));
            spec.sequenceCount = sequence++ & 0x3FFF;
            spec.seconds = seconds;
            spec.subSeconds = 32768;
            file.packet(tavoPacket(spec));
        }
        auto spec = tavoPacketSpec(statusAPID, statusPayload(second, accepted, executed, lastOpcode));
        spec.sequenceCount = sequence++ & 0x3FFF;
        spec.seconds = seconds;
        file.packet(tavoPacket(spec));
    }
    // One science catalog of 120 events in a header chunk and three data chunks.
    const uint32_t aid = 4711, events = 120;
    std::vector<std::vector<uint8_t>> chunks{catalogHeaderChunk(aid, events)};
    for (uint8_t chunk = 1; chunk <= 3; ++chunk)
        chunks.push_back(catalogDataChunk(aid, events, chunk, uint16_t(1 + (chunk - 1) * 40), 40));
    for (auto& chunk : chunks) {
        auto spec = tavoPacketSpec(catalogAPID, std::move(chunk));
        spec.sequenceCount = sequence++ & 0x3FFF;
        spec.seconds = startSeconds + duration;
        file.packet(tavoPacket(spec));
    }
    file.write(argv[1]);
    std::cout << "wrote " << file.size() << " bytes to " << argv[1] << "\n";
    return 0;
}
