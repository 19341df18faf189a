/*
 * Merges a spectrum's gain-stage waveforms into one, starting from the highest gain and replacing
 * its clipped samples with scaled ones from lower gains. Each waveform is first matched to its
 * definition and made comparable: baseline removed, shifted in time, artefacts applied. The merged
 * samples go into the spectrum's own waveform before its baseline and noise are set. Without a
 * usable stage the function returns false and writes nothing to the spectrum.
 */
#include "app/spectra/Spectrum+GainStageDefinition.hpp"

#include <algorithm>
#include <optional>

#include "NumericalMethods/Numerics.hpp"
#include "NumericalMethods/linear/Interpolation.hpp"
#include "Support/core/errors/Logging.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"Spectrum+GainStageDefinition">;

struct Stage {
    // Points into the caller's definitions, which must outlive the merge.
    const Instruments::GainStageDefinition* definition;
    std::vector<float> amplitudes; // physical, baseline removed
    // A sample above this counts as clipped. It has the same baseline removed as the amplitudes:
    // clipping at 500 with a baseline of 20 gives 480.
    float clipLevel;
};

const Instruments::GainStageDefinition* definitionOf(const Waveforms::Waveform& waveform,
                                                     const std::vector<Instruments::GainStageDefinition>& definitions) {
    const auto identifier = waveform.identifier();
    if (!identifier) return nullptr;
    // With duplicate identifiers the first definition wins.
    for (const auto& definition : definitions)
        if (definition.identifier() == *identifier) return &definition;
    return nullptr;
}

// The stage's physical amplitudes on the times T shifted by `offset`, each
// less `baseline`. Only as many times as the stage has samples are used.
std::vector<float> shifted(const std::vector<float>& physical, const std::vector<double>& times, double offset,
                           float baseline) {
    const size_t n = std::min(physical.size(), times.size());
    // Fewer than two points give an empty stage, which can replace nothing in the merge.
    if (n < 2) return {};
    std::vector<double> x(times.begin(), times.begin() + std::ptrdiff_t(n));
    std::vector<double> y(physical.begin(), physical.begin() + std::ptrdiff_t(n));
    std::vector<double> at(n);
    // Each time takes the value found `offset` earlier: with an offset of 2, the sample at 10 is
    // read from the curve at 8, so the stage moves later.
    std::transform(x.begin(), x.end(), at.begin(), [offset](double t) { return t - offset; });
    const auto resampled = NumericalMethods::Interpolation::quadratic(y, x, at);
    std::vector<float> result(n);
    std::transform(resampled.begin(), resampled.end(), result.begin(),
                   [baseline](double v) { return float(v) - baseline; });
    return result;
}

} // namespace

bool mergeGainStageWaveforms(Events::Spectrum& spectrum,
                             const std::vector<Instruments::GainStageDefinition>& definitions) {
    const auto waveforms = spectrum.gainStageWaveforms();
    if (waveforms.empty()) return false;
    // The times are worked out only for a shifted stage or artefacts: most merges need none.
    std::optional<std::vector<double>> timeBase;
    // Works the times out on the first call, falling back to the first waveform's when the
    // spectrum has none, and returns the same vector afterwards.
    const auto times = [&]() -> const std::vector<double>& {
        if (!timeBase) {
            timeBase = spectrum.time();
            if (timeBase->empty()) timeBase = waveforms.front()->times();
        }
        return *timeBase;
    };

    std::vector<Stage> stages;
    stages.reserve(waveforms.size());
    for (const auto& waveform : waveforms) {
        const auto* definition = definitionOf(*waveform, definitions);
        if (!definition || !definition->useForMerging) {
            log()->error("Missing definition for waveform (ID: {}", waveform->identifier().value_or("nil"));
            continue;
        }
        const float baseline = waveform->physicalBaseline();
        const auto physical = waveform->amplitudes();
        std::vector<float> amplitudes;
        if (definition->offset == 0) {
            amplitudes.resize(physical.size());
            std::transform(physical.begin(), physical.end(), amplitudes.begin(),
                           [baseline](float v) { return v - baseline; });
        } else {
            amplitudes = shifted(physical, times(), definition->offset, baseline);
        }
        // Artefacts receive amplitudes already shifted and less the baseline, so this has to
        // follow both steps.
        for (const auto& artefact : waveform->artifacts())
            if (artefact) artefact->apply(amplitudes, times(), baseline);
        stages.push_back({definition, std::move(amplitudes), definition->clippingAmplitude - baseline});
    }
    if (stages.empty()) return false;

    size_t reference = 0;
    // Strictly greater, so the first of several equal gains is the reference.
    for (size_t i = 1; i < stages.size(); ++i)
        if (stages[i].definition->gain > stages[reference].definition->gain) reference = i;
    const float referenceGain = stages[reference].definition->gain;
    std::vector<float> merged = stages[reference].amplitudes;
    float threshold = stages[reference].clipLevel;

    std::vector<const Stage*> others;
    // The stage list no longer grows from here on, so pointers into it stay valid.
    for (size_t i = 0; i < stages.size(); ++i)
        if (i != reference) others.push_back(&stages[i]);
    std::stable_sort(others.begin(), others.end(),
                     [](const Stage* a, const Stage* b) { return a->definition->gain > b->definition->gain; });
    std::vector<size_t> clipped;
    for (const Stage* stage : others) {
        clipped.clear();
        for (size_t i = 0; i < merged.size(); ++i)
            if (merged[i] > threshold) clipped.push_back(i);
        // With no sample above the threshold, the lower gains have nothing to replace.
        if (clipped.empty()) break;
        // Brings the stage to the reference scale. With gains 100 and 10 the factor is 10: a
        // sample of 7 becomes 70, and a clip level of 50 becomes the next threshold, 500.
        const float factor = referenceGain / stage->definition->gain;
        // Clipped samples past the end of a shorter stage keep the value they have.
        for (const size_t i : clipped)
            if (i < stage->amplitudes.size()) merged[i] = factor * stage->amplitudes[i];
        threshold = factor * stage->clipLevel;
    }

    const auto& first = waveforms.front();
    const auto target = spectrum.waveform();
    target->setT0(first->t0());
    target->setDt(first->dt());
    target->setRawAmplitudes(merged);

    if (spectrum.numberOfSamples() > 100) {
        auto amplitudes = spectrum.amplitudes();
        // At most the first 101 samples enter the estimate; if it gives no result, the earlier
        // baseline and noise stay.
        amplitudes.resize(std::min<size_t>(amplitudes.size(), 101));
        if (const auto moments = NumericalMethods::Numerics::moment(amplitudes)) {
            spectrum.setBaseLine((*moments)[0]);
            spectrum.setRmsNoise(double((*moments)[1]));
        }
    }
    return true;
}

} // namespace Corvale
