// The gain-stage waveforms: their baselines with the lines' amplitudes in
// each stage, a high-dynamic-range waveform or one stage as the spectrum's
// waveform, and the physical levels of a table-converted waveform.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>

namespace Events {

void Spectrum::estimateBaseLineForGainStageWaveforms(const std::optional<std::pair<int64_t, int64_t>>& range) {
    const auto stages = gainStageWaveforms();
    if (stages.empty()) return;
    std::vector<double> window;
    if (!range) window = convertToTime(std::vector<double>{3.25, 5.75});
    for (const auto& stage : stages) {
        if (!stage) continue;
        const double before = stage->baseLine();
        if (range) {
            // The positions inside this stage's samples; a stage with none there keeps its values.
            const int64_t last = stage->samplingPoints() - 1;
            const int64_t from = std::max<int64_t>(range->first, 0), to = std::min(range->second, last);
            if (from > to) continue;
            stage->statistics(from, to);
        } else {
            stage->statistics(window);
        }
        const auto identifier = stage->identifier();
        if (!identifier) continue;
        const float change = float(before - stage->baseLine());
        for (const auto& line : lines_) {
            if (!line) continue;
            const auto entry = line->lineAtMultipleGain.find(*identifier);
            if (entry != line->lineAtMultipleGain.end()) entry->second.amplitudeAtPeak += change;
        }
    }
}

void Spectrum::assignHdrWaveform(const WaveformPtr& hdr) {
    if (!hdr) return;
    const auto amplitudes = hdr->rawAmplitudes();
    // Stored amplitudes first: volts must never be rounded into digital numbers.
    waveform()->setRawDataSource(Waveforms::RawDataSource::waveform);
    waveform()->setRawAmplitudes(amplitudes);
    waveform()->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::none);
    waveform()->setConversionFactor(1.0f);
    waveform()->setDt(hdr->dt());
    waveform()->setT0(hdr->t0());
    setIsHdrWaveform(true);
}

bool Spectrum::selectAsHDRWaveform(const std::optional<std::string>& identifier,
                                   NumericalMethods::NoiseFilter /*filter*/, int /*filterDepth*/) {
    if (!identifier) return false;
    for (const auto& stage : gainStageWaveforms())
        if (stage && stage->identifier() == identifier) {
            waveform()->setRawAmplitudes(stage->rawAmplitudes());
            return true;
        }
    return false;
}

void Spectrum::migrateTableBasedWaveforms() {
    const auto channel = waveform();
    if (channel->rawDataConversionMethod() != Waveforms::RawDataConversionMethod::table) return;
    if (channel->physicalBaseline() == 0 && channel->baseLine() != 0)
        channel->setPhysicalBaseline(float(channel->baseLine()));
    if (channel->physicalRmsNoise() == 0 && channel->rmsNoise() != 0)
        channel->setPhysicalRmsNoise(float(channel->rmsNoise()));
}

} // namespace Events
