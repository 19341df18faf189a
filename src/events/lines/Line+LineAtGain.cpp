/*
 * Keeps a line's per-stage records in step with the gain-stage waveforms of a spectrum. The
 * setters go through stageRecord, which checks the identifier against the spectrum before it
 * touches the map and makes a record if needed; the readers look at the map alone and add nothing.
 * updateLineAtMultipleGain derives the raw amplitude from the stored one, so it has to run after
 * the amplitudes are set, and again when they change.
 */
#include "events/lines/Line+LineAtGain.hpp"

#include "events/EventsLog.hpp"
#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

using DovArerevid::LineAtGain;
using Waveforms::Waveform;

LineAtGain defaultRecord(const DovArerevid::Line& line) {
    return LineAtGain(std::nullopt, std::nullopt, 0.0f, std::nullopt, line.timeAtPeak(), false);
}

std::vector<std::shared_ptr<Waveform>> gainStageWaveforms(SpectrumFields& spectrum) {
    return spectrum.gainStageWaveforms().read();
}

// The record of a known stage, made when missing; none (logged) for an unknown stage.
LineAtGain* stageRecord(DovArerevid::Line& line, const std::optional<std::string>& identifier, SpectrumFields* spectrum,
                        bool& made) {
    // The null tests come first because the last test dereferences both pointers; all three
    // failures end in the same log entry.
    if (!identifier || !spectrum || !hasGainStageWaveform(*spectrum, *identifier)) {
        moduleLog()->error("Undefined waveform identifier {}", identifier.value_or("??"));
        return nullptr;
    }
    auto found = line.lineAtMultipleGain.find(*identifier);
    made = found == line.lineAtMultipleGain.end();
    if (made) found = line.lineAtMultipleGain.emplace(*identifier, defaultRecord(line)).first;
    // Points into the line's own map, so writes change the line itself; it must not be kept across
    // a reset, which clears the map.
    return &found->second;
}

} // namespace

void resetLineAtMultipleGain(DovArerevid::Line& line, SpectrumFields* spectrum) {
    // Cleared before the null test, so a call without a spectrum leaves the line with no records.
    line.lineAtMultipleGain.clear();
    if (!spectrum) return;
    for (const auto& waveform : gainStageWaveforms(*spectrum))
        if (const auto identifier = waveform ? waveform->identifier() : std::nullopt)
            line.lineAtMultipleGain.insert_or_assign(*identifier, defaultRecord(line));
}

std::optional<LineAtGain> lineAtGain(const DovArerevid::Line& line, const std::optional<std::string>& identifier) {
    if (!identifier) return std::nullopt;
    const auto found = line.lineAtMultipleGain.find(*identifier);
    if (found == line.lineAtMultipleGain.end()) return std::nullopt;
    return found->second;
}

void setAmplitudeAtPeak(DovArerevid::Line& line, float amplitude, const std::optional<std::string>& identifier,
                        SpectrumFields* spectrum) {
    // Whether the record is new makes no difference here, since its amplitude is overwritten
    // either way.
    bool made = false;
    if (auto* record = stageRecord(line, identifier, spectrum, made)) record->amplitudeAtPeak = amplitude;
}

void setClipped(DovArerevid::Line& line, bool clipped, const std::optional<std::string>& identifier,
                SpectrumFields* spectrum) {
    bool made = false;
    if (auto* record = stageRecord(line, identifier, spectrum, made)) {
        record->isClipped = clipped;
        // A new record starts at amplitude 0, so it takes the line's own; an existing record keeps
        // what it has. With a line amplitude of 3.2, a stage already set to 1.5 stays at 1.5.
        if (made) record->amplitudeAtPeak = line.amplitude();
    }
}

bool isClipped(const DovArerevid::Line& line, const std::optional<std::string>& identifier) {
    const auto record = lineAtGain(line, identifier);
    // A stage without a record reads as not clipped.
    return record && record->isClipped;
}

void updateLineAtMultipleGain(DovArerevid::Line& line, SpectrumFields* spectrum,
                              const std::vector<Instruments::GainStageDefinition>& gainStages) {
    if (!spectrum) return;
    for (const auto& waveform : gainStageWaveforms(*spectrum)) {
        const auto identifier = waveform ? waveform->identifier() : std::nullopt;
        if (!identifier) continue;
        const Instruments::GainStageDefinition* definition = nullptr;
        for (const auto& stage : gainStages)
            if (stage.identifier() == *identifier) {
                definition = &stage;
                break;
            }
        // A stage without a definition keeps its record's earlier link and raw amplitude; they are
        // not cleared.
        if (!definition) continue;
        const auto found = line.lineAtMultipleGain.find(*identifier);
        if (found == line.lineAtMultipleGain.end()) continue;
        found->second.definition = definition->uuid();
        // An amplitude of 2 with a conversion factor of 0.5 gives a raw amplitude of 4.
        found->second.rawAmplitudeAtPeak = found->second.amplitudeAtPeak / waveform->conversionFactor();
    }
}

} // namespace Events
