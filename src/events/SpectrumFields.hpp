#pragma once
// What the event records read and write of the per-event spectrum object: an
// abstract view that the spectrum implements (it lives in a module above this
// one). The guarded fields are the spectrum's own spin-locked boxes, one per
// property: a single read or write through a box is one critical section, and
// an update that must not lose another thread's write goes through the box's
// withLock() or modify(). The plain fields are read without a lock; whoever
// calls an operation that reads them keeps them from changing meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/Waveform.hpp"
#include "events/records/CalibrationState.hpp"
#include "events/records/Evaluation.hpp"
#include "events/records/Locked.hpp"
#include "events/records/ProcessingIssues.hpp"
#include "events/records/Projectile.hpp"

namespace Events {

class SpectrumFields {
  public:
    virtual ~SpectrumFields() = default;

    // Guarded.
    virtual Locked<Support::UUID>& uuid() = 0;
    virtual Locked<int64_t>& nr() = 0;
    virtual Locked<double>& impactTime() = 0;
    virtual Locked<CalibrationState>& calibrationState() = 0;
    virtual Locked<std::optional<Evaluation>>& evaluation() = 0;
    virtual Locked<std::vector<ProcessingIssues>>& processingIssues() = 0;
    virtual Locked<std::optional<Support::UUID>>& processedEventUUID() = 0;
    virtual Locked<std::optional<Support::UUID>>& metaDataSource() = 0;
    virtual Locked<bool>& isHdrWaveform() = 0;
    virtual Locked<std::shared_ptr<NumericalMethods::Background>>& background() = 0;
    virtual Locked<std::vector<std::shared_ptr<Waveforms::Waveform>>>& gainStageWaveforms() = 0;
    // Absent for events without accelerator data, or without auxiliary channels.
    virtual Locked<std::shared_ptr<DovArerevid::Accelerator>>& accelerator() = 0;
    virtual Locked<std::shared_ptr<DovArerevid::Auxiliary>>& auxiliary() = 0;

    // Plain.
    // The origin of the time axis of grid-sensor fits and queries.
    virtual double referenceTime() const = 0;
    // The spectrum's one projectile.
    virtual const std::shared_ptr<Projectile>& projectile() const = 0;
    virtual const std::vector<std::shared_ptr<DovArerevid::Line>>& lines() const = 0;
    virtual double stretchParameter() const = 0;
    virtual std::vector<double> stretchParameterFit() const = 0;
    virtual std::vector<double> shiftParameterFit() const = 0;
    virtual std::optional<Support::UUID> referenceLineUUID() const = 0;
    // The RMS noise of the spectrum's waveform; absent when not measured.
    virtual std::optional<CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>>
    rmsNoiseMeasurement() const = 0;
};

// Whether one of the spectrum's gain-stage waveforms has the identifier.
inline bool hasGainStageWaveform(SpectrumFields& spectrum, const std::string& identifier) {
    return spectrum.gainStageWaveforms().withLock([&](const std::vector<std::shared_ptr<Waveforms::Waveform>>& all) {
        for (const auto& waveform : all)
            if (waveform && waveform->identifier() == identifier) return true;
        return false;
    });
}

// The first line whose id is the spectrum's reference-line UUID.
inline std::shared_ptr<DovArerevid::Line> referenceLine(const SpectrumFields& spectrum) {
    const auto uuid = spectrum.referenceLineUUID();
    if (!uuid) return nullptr;
    for (const auto& line : spectrum.lines())
        if (line && line->id() == *uuid) return line;
    return nullptr;
}

} // namespace Events
