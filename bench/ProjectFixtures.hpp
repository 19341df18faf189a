#pragma once
// The project contents the document benchmarks share: Tavo packets of five
// kinds, the built-in Tavo definition with three gain stages, the shipped
// sample's events repeated under new identifiers, and the process's resident
// memory figures.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace Bench {

// `count` packets cycling through status, hw, sw, event-message and event-log
// packets, four to a second.
inline std::vector<Shardmill::PacketPointer> tavoPackets(size_t count) {
    using T = Shardmill::TavoPacketType;
    std::vector<Shardmill::PacketPointer> kinds;
    const std::vector<uint8_t> payload(24, 0x5A);
    for (auto type : {T::status, T::hw, T::sw, T::evtmsg, T::evtlog}) {
        auto spec = TelemetryWriter::tavoPacketSpec(uint16_t(Support::rawValue(type)), payload);
        kinds.emplace_back(
            Shardmill::TavoRecordKinds::record(type, *Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec))));
    }
    std::vector<Shardmill::PacketPointer> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Shardmill::PacketPointer packet = kinds[(i * 7) % kinds.size()]->clone();
        packet->setSequenceCount(int64_t(i % 16384));
        packet->setPacketGenerationTimeSeconds(uint32_t(1'000'000 + i / 4));
        list.push_back(std::move(packet));
    }
    return list;
}

// The built-in Tavo definition with three gain stages, as the import uses it.
inline std::shared_ptr<Instruments::Spectrometer> tavoSpectrometer() {
    auto s = Instruments::spectrometerFromCatalog(1);
    s->family.write("TAVO");
    std::vector<Instruments::GainStageDefinition> stages;
    const char* names[] = {"low", "mid", "high"};
    for (int i = 0; i < 3; ++i)
        stages.emplace_back(Support::UUID(), std::string(names[i]), i, float(std::pow(10.0, i)),
                            Waveforms::WaveformType::undefined, 1, 0, 0.0, 0.9f, true, false, false, true);
    s->dynodesDefinition.write(stages);
    return s;
}

// The events of the shipped sample, repeated to `count` under new identifiers.
inline std::vector<Shardmill::InstrumentEventContentPointer> sampleEvents(size_t count) {
    const auto file = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources/samples/tavo-fsw9-sample.tlm";
    PacketHandler::PacketImportSetup setup;
    const auto reading = PacketHandler::TelemetryReading::prepare(setup, file);
    Shardmill::Extractor extractor(Shardmill::InstrumentType::tavo);
    const auto result =
        reading.start(extractor, setup, file, PacketHandler::firstPacketTypes(Shardmill::InstrumentType::tavo), {})
            .get();
    std::vector<Shardmill::InstrumentEventContentPointer> list;
    for (size_t i = 0; i < count; ++i) {
        auto copy = std::make_shared<Shardmill::TavoEventContent>(
            dynamic_cast<const Shardmill::TavoEventContent&>(*result.events[i % result.events.size()]));
        copy->uuid = Support::UUID();
        list.push_back(std::move(copy));
    }
    return list;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when absent.
inline long statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

} // namespace Bench
