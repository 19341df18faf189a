#pragma once
// A stretch of a Tavo mission (flight software 9) as the shipped sample file
// and the end-to-end benchmark hold it: a health and status packet every
// second, a hardware housekeeping packet every 16 seconds, an event message
// for each executed command, a Rice-coded dust event every three minutes in
// science data packets, and at the end the science catalogs of those events:
// one per acquisition (AID 4711, 4712, ...) of up to 10,000 events, so that
// a catalog's chunks stay within their numbering.
// Every packet follows the shipped packet definitions, so the whole stretch
// decodes to engineering values. The output depends on nothing but the calls
// made, so a file written twice is the same to the byte.

#include <cstdint>
#include <utility>
#include <vector>

#include "TelemetryWriter/TelemetryFile.hpp"

namespace TelemetryWriter {

class TavoSampleMission {
public:
    static constexpr uint16_t statusAPID = 0x580, hardwareAPID = 0x585, eventMessageAPID = 0x58A,
                              scienceAPID = 0x590, catalogAPID = 0x592;
    static constexpr uint32_t catalogAID = 4711;  // the first acquisition
    static constexpr uint32_t eventsPerCatalog = 10'000;

    explicit TavoSampleMission(uint32_t startSeconds = 700'000'000) : startSeconds_(startSeconds) {}

    // Appends the telemetry of the next `seconds` seconds.
    void append(TelemetryFile& file, uint32_t seconds);
    // Appends the science catalogs of the events written so far, each a
    // header chunk and data chunks of up to 40 events.
    void appendCatalog(TelemetryFile& file);

    uint32_t secondsWritten() const { return second_; }
    uint32_t eventsWritten() const { return events_; }

private:
    uint16_t nextSequenceCount() { return sequence_++ & 0x3FFF; }

    uint32_t startSeconds_;
    uint32_t second_ = 0;
    uint32_t events_ = 0;
    uint16_t sequence_ = 0, eventSequence_ = 0;
    uint16_t accepted_ = 0, executed_ = 0, lastOpcode_ = 0x0100;
    // The first and last event times of each acquisition.
    std::vector<std::pair<uint32_t, uint32_t>> catalogTimes_;
};

} // namespace TelemetryWriter
