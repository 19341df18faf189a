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
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"
#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/values/UUID.hpp"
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

    // Plain.
    // The origin of the time axis of grid-sensor fits and queries.
    virtual double referenceTime() const = 0;
    // The spectrum's one projectile.
    virtual const std::shared_ptr<Projectile>& projectile() const = 0;
    virtual double stretchParameter() const = 0;
    virtual std::vector<double> stretchParameterFit() const = 0;
    virtual std::vector<double> shiftParameterFit() const = 0;
    virtual std::optional<Support::UUID> referenceLineUUID() const = 0;
    // The RMS noise of the spectrum's waveform; absent when not measured.
    virtual std::optional<CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>>
    rmsNoiseMeasurement() const = 0;
};

} // namespace Events
