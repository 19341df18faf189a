/*
 * Appends label and value rows to one vector from top to bottom, so the order of the statements is
 * the order of the rows. Small lambdas do the appending and settle how missing data looks: a dash,
 * an empty value or no row at all. The instrument type, read once from the event's project,
 * switches the Tavo and Ruma rows on. The packet and waveform rows come from two tables of member
 * pointers, walked by loops of the same form.
 */
#include "app/waveforms/WaveformsSidebarRows.hpp"

#include <cstdio>
#include <optional>

#include "app/events/Event.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

// Both pointers may be null. An event whose spectrum is null gives the same two dividers as no
// event.
std::vector<WaveformsSidebarRow> waveformsSidebarRows(const Event* event, const TimeSetup* timeSetup) {
    std::vector<WaveformsSidebarRow> rows;
    const auto divider = [&] { rows.push_back({"", "", true}); };
    const auto row = [&](std::string label, std::string value) { rows.push_back({std::move(label), std::move(value)}); };
    // Leaves the row out when the text is missing, unlike instrumentValue below, which keeps its
    // row with a dash.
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
        // The event holds its project weakly. If the project is gone, the type stays empty, both
        // comparisons are false and the Tavo and Ruma rows drop out.
        std::optional<Shardmill::InstrumentType> type;
        if (const auto project = event->project.lock()) type = project->instrumentType();
        const bool tavo = type == Shardmill::InstrumentType::tavo;
        const bool tavoOrRuma = tavo || type == Shardmill::InstrumentType::ruma;

        row("Event #:", std::to_string(spectrum.nr()));
        if (tavoOrRuma) row("AID:", instrumentValue("AID"));
        // Four fixed decimals: 12.5 reads "12.5000s". snprintf cuts a text that would overrun the
        // buffer.
        char clock[64];
        std::snprintf(clock, sizeof clock, "%.4fs", spectrum.instrumentTime());
        row("Instr. Clock:", clock);
        // Without a time setup the row stays, with an empty value.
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
        using Text = std::optional<std::string> Event::*;
        // The packet rows, a divider, then the waveform rows, of the kinds the event has.
        const std::pair<const char*, Text> packetRows[] = {
            {"TOF L Packets:", &Event::lowGainTofPacketsInfo},
            {"TOF M Packets:", &Event::midGainTofPacketsInfo},
            {"TOF H Packets:", &Event::highGainTofPacketsInfo},
            {"QT Packets:", &Event::targetPacketsInfo},
            {"QT H  Packets:", &Event::highGainTargetPacketsInfo},
            {"QT L  Packets:", &Event::lowGainTargetPacketsInfo},
            {"QI Packets:", &Event::ionGridPacketsInfo},
            {"QV Packets:", &Event::velocityGridPacketsInfo},
        };
        // The same kinds in the same order as packetRows; a new kind needs an entry in both tables
        // to show its packets and its waveform.
        const std::pair<const char*, Text> waveformRows[] = {
            {"TOF L Waveform:", &Event::lowGainTofWaveformInfo},
            {"TOF M Waveform:", &Event::midGainTofWaveformInfo},
            {"TOF H Waveform:", &Event::highGainTofWaveformInfo},
            {"QT Waveform:", &Event::targetWaveformInfo},
            {"QT H  Waveform:", &Event::highGainTargetWaveformInfo},
            {"QT L  Waveform:", &Event::lowGainTargetWaveformInfo},
            {"QI Waveform:", &Event::ionGridWaveformInfo},
            {"QV Waveform:", &Event::velocityGridWaveformInfo},
        };
        for (const auto& [label, text] : packetRows)
            optionalRow(label, event->*text);
        // Added whether or not the packet table gave a row.
        divider();
        for (const auto& [label, text] : waveformRows)
            optionalRow(label, event->*text);
    }
    divider();
    return rows;
}

} // namespace Corvale
