// Cutting a spectrum to a time window (with progress, cancellation and a
// restore from its backup), clearing its lines and calibration, and taking
// another spectrum as its metadata source.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"

namespace Events {

namespace {

// Cuts the waveform before `start` and puts its first kept sample at time 0;
// an axis without a first-sample time stays as it is.
void cutBefore(const Spectrum::WaveformPtr& channel, double start) {
    if (!channel) return;
    channel->trimBefore(start);
    const auto t0 = channel->t0();
    if (!t0.empty()) channel->shiftTimes(-t0.front());
}

// Cuts the waveform after `end`; one without a time axis has no samples
// after any time and keeps them all.
void cutAfter(const Spectrum::WaveformPtr& channel, double end) {
    if (channel && channel->timeRange()) channel->trimAfter(end);
}

// Removes the first line of the list with exactly this peak time.
bool removeFirstAt(DovArerevid::LineList& lines, double timeAtPeak) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const Spectrum::LinePtr& line) {
        return line && line->timeAtPeak() == timeAtPeak;
    });
    if (found == lines.end()) return false;
    lines.erase(found);
    return true;
}

// Removes that line object from the list.
bool removeLine(DovArerevid::LineList& lines, const Spectrum::LinePtr& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    if (found == lines.end()) return false;
    lines.erase(found);
    return true;
}

} // namespace

double Spectrum::trim(const std::vector<double>& window) {
    // A window without two finite increasing bounds cuts nothing.
    if (window.size() < 2 || !std::isfinite(window[0]) || !std::isfinite(window[1]) || !(window[0] < window[1]))
        return 0.0;
    auto range = instrumentTimeRange();
    if (range.empty()) {
        const auto own = waveform()->timeRange();
        if (!own) return 0.0;
        range = *own;
    }
    const auto backup = make();
    backup->copy(*this);
    const auto progress = this->progress();
    progress->setTotalUnitCount(100);
    const auto cancelled = [&] {
        if (!progress->isCancelled()) return false;
        cancelProcessing(*backup);
        return true;
    };
    const auto finish = [&] { progress->setCompletedUnitCount(progress->totalUnitCount()); };

    const double end = shiftParameter_ + window[1];
    cutAfter(waveform(), end);
    if (cancelled()) return 0.0;
    const auto stages = gainStageWaveforms();
    for (const auto& stage : stages)
        cutAfter(stage, end);
    if (cancelled()) return 0.0;

    // A time range without an upper bound limits by the end alone.
    const double limit = range.size() >= 2 ? std::min(end, range[1]) : end;
    for (const auto& line : DovArerevid::LineList(lines_)) {
        if (!line || !(line->timeAtPeak() > limit)) continue;
        if (removeFirstAt(lines_, line->timeAtPeak())) linesStateChange_.send(Signal{});
    }
    if (cancelled()) return 0.0;

    if (shiftParameter_ < 0) {
        finish();
        return 0.0;
    }
    double start = shiftParameter_ + window[0];
    if (start <= 0) start = 0;

    cutBefore(waveform(), start);
    setShiftParameter(shiftParameter_ - start);
    for (const auto& stage : stages)
        cutBefore(stage, start);
    impactTime_.modify([&](double& time) { time -= start; });
    for (const auto& line : DovArerevid::LineList(lines_)) {
        if (!line) continue;
        if (line->timeAtPeak() < start) {
            // The line itself goes: a line moved earlier in this pass may now
            // carry the same peak time and must stay.
            if (removeLine(lines_, line)) linesStateChange_.send(Signal{});
            continue;
        }
        line->setTimeAtPeakValue(line->timeAtPeak() - start);
        auto halfMaximum = line->timesAtFWHM();
        for (double& t : halfMaximum)
            t -= start;
        line->setTimesAtFWHM(std::move(halfMaximum));
    }
    if (const auto model = background()) {
        if (auto times = model->userModelTime()) {
            for (float& t : *times)
                t -= float(start);
            model->setUserModelTime(std::move(times));
        }
    }
    // The window is a time reference too: it keeps selecting the same samples.
    instrumentTimeRange_.modify([&](std::vector<double>& bounds) {
        for (double& t : bounds)
            t -= start;
    });
    if (cancelled()) return 0.0;

    if (const auto lab = accelerator()) {
        lab->shiftTime(start);
        if (cancelled()) return 0.0;
    }
    if (const auto channels = auxiliary()) {
        try {
            channels->shiftTimeFrame(start);
        } catch (const DovArerevid::AuxiliaryProcessingError&) {
            cancelProcessing(*backup);
            throw;
        }
        if (cancelled()) return 0.0;
    }
    finish();
    return start;
}

void Spectrum::clean() {
    setLines({});
    setShiftParameter(0.0);
    setStretchParameterFit({0.0, 0.0});
    setShiftParameterFit({0.0, 0.0});
    setCalibrationRating(DovArerevid::Quality::notApplicable);
    setReferenceLineUUID(std::nullopt);
}

void Spectrum::link(const Spectrum& source, bool includeMassScale) {
    setMetaDataSource(source.uuid());
    setEventType(source.eventType());
    if (includeMassScale) {
        setStretchParameter(source.stretchParameter_);
        setStretchParameterFit(source.stretchParameterFit_);
        setIsDoubleSpectrum(source.isDoubleSpectrum());
    }
    using Method = Projectile::Method;
    const auto& from = *source.projectile_;
    auto& to = *projectile_;
    if (from.speedMethod() == Method::acceleratorQD) {
        to.setSpeed(from.speed());
        to.setDeltaSpeed(from.deltaSpeed());
        to.setSpeedMethod(Method::acceleratorQD);
    }
    if (from.radiusMethod() == Method::acceleratorQD) {
        to.setRadius(from.radius());
        to.setDeltaRadius(from.deltaRadius());
        to.setDeltaBulkRadius(from.deltaBulkRadius());
        to.setRadiusMethod(Method::acceleratorQD);
    }
    if (from.massMethod() == Method::acceleratorQD) {
        to.setMass(from.mass());
        to.setDeltaMass(from.deltaMass());
        to.setBulkMass(from.bulkMass());
        to.setDeltaBulkMass(from.deltaBulkMass());
        to.setMassMethod(Method::acceleratorQD);
    }
    to.setDensity(from.density());
    if (from.chargeMethod() == Method::acceleratorQD) {
        to.setCharge(from.charge());
        to.setDeltaCharge(from.deltaCharge());
        to.setChargeMethod(Method::acceleratorQD);
    }
    to.setImpactLocation(from.impactLocation());
    copyAcceleratorValues(source);
}

} // namespace Events
