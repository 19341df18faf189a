#include "app/waveforms/WaveformsSidebarRows.hpp"

#include <cstdio>
#include <optional>

#include "app/events/Event.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

std::vector<WaveformsSidebarRow> waveformsSidebarRows(const Event* event, const TimeSetup* timeSetup) {
    std::vector<WaveformsSidebarRow> rows;
    const auto divider = [&] { rows.push_back({"", "", true}); };
    const auto row = [&](std::string label, std::string value) { rows.push_back({std::move(label), std::move(value)}); };
    const auto optionalRow = [&](const char* label, const std::optional<std::string>& value) {
        if (value) row(label, *value);
    };
    divider();
    if (event && event->spectrum) {
        const auto& spectrum = *event->spectrum;
        const auto instrumentValue = [&](const char* name) {
            const auto value = event->instrumentValue(name);
            return value ? value->valueText() : std::string("-");
        };
        std::optional<Shardmill::InstrumentType> type;
        if (const auto project = event->project.lock()) type = project->instrumentType();
        const bool tavo = type == Shardmill::InstrumentType::tavo;
        const bool tavoOrRuma = tavo || type == Shardmill::InstrumentType::ruma;

        row("Event #:", std::to_string(spectrum.nr()));
        if (tavoOrRuma) row("AID:", instrumentValue("AID"));
        char clock[64];
        std::snprintf(clock, sizeof clock, "%.4fs", spectrum.instrumentTime());
        row("Instr. Clock:", clock);
        row("UTC:", timeSetup ? timeSetup->dateString(event->eventDate, "") : std::string());
        if (!event->observationParameters.empty()) {
            divider();
            for (const auto& parameter : event->observationParameters)
                row(parameter.name, parameter.value);
        }
        divider();
        if (tavo) row("Polarity:", spectrum.polarity() == Support::Polarity::positive ? "Cation" : "Anion");
        row("Detector:", instrumentValue("Sensor Voltage"));
        row("Target:", instrumentValue("Target Voltage"));
        row("Reflectron:", instrumentValue("Reflectron Voltage"));
        if (tavoOrRuma) {
            divider();
            row("TOF Blocks:", event->mpTriggerBlocks());
            row("CSA Blocks:", event->csaTriggerBlocks());
            row("Trigger ID:", instrumentValue("Trigger ID"));
            row("TOF L Trigger:", instrumentValue("MP L Triggr Mode"));
            row("TOF M Trigger:", instrumentValue("MP M Triggr Mode"));
            row("TOF H Trigger:", instrumentValue("MP H Triggr Mode"));
        }
        divider();
        row("Packets:", std::to_string(event->packets.size()) + " (" +
                            event->formatter.string(event->totalPacketSize()) + ")");
        optionalRow("TOF L Packets:", event->lowGainTofPacketsInfo);
        optionalRow("TOF M Packets:", event->midGainTofPacketsInfo);
        optionalRow("TOF H Packets:", event->highGainTofPacketsInfo);
        optionalRow("QT Packets:", event->targetPacketsInfo);
        optionalRow("QT H  Packets:", event->highGainTargetPacketsInfo);
        optionalRow("QT L  Packets:", event->lowGainTargetPacketsInfo);
        optionalRow("QI Packets:", event->ionGridPacketsInfo);
        optionalRow("QV Packets:", event->velocityGridPacketsInfo);
        divider();
        optionalRow("TOF L Waveform:", event->lowGainTofWaveformInfo);
        optionalRow("TOF M Waveform:", event->midGainTofWaveformInfo);
        optionalRow("TOF H Waveform:", event->highGainTofWaveformInfo);
        optionalRow("QT Waveform:", event->targetWaveformInfo);
        optionalRow("QT H  Waveform:", event->highGainTargetWaveformInfo);
        optionalRow("QT L  Waveform:", event->lowGainTargetWaveformInfo);
        optionalRow("QI Waveform:", event->ionGridWaveformInfo);
        optionalRow("QV Waveform:", event->velocityGridWaveformInfo);
    }
    divider();
    return rows;
}

} // namespace Corvale
