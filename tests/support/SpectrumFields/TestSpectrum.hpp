/*
 * Implements the records' spectrum interface with plain storage and no computation. Locked fields
 * are reached through references to the object's own boxes, so what a record writes there can be
 * read back by the test through the same accessor. The remaining getters are read-only views of
 * public members, which the test assigns before it hands the spectrum on. Those public members
 * have no lock, so they should not be changed while another thread reads them.
 */
#pragma once
// A spectrum object for the event-record tests: every field the records read
// and write of a spectrum, held as the spectrum holds them (spin-locked boxes
// and plain fields), and settable by the test.

#include <memory>
#include <optional>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "events/SpectrumFields.hpp"

namespace TestSpectrum {

class TestSpectrum : public Events::SpectrumFields {
  public:
    template <typename T> using Locked = Events::Locked<T>;

    // Only the number is taken here; the other fields start from the initialisers at their
    // declarations.
    explicit TestSpectrum(int64_t number = 0) : nr_(number) {}
    // Gives shared ownership from the start, for code that keeps spectra by shared pointer.
    static std::shared_ptr<TestSpectrum> make(int64_t number = 0) { return std::make_shared<TestSpectrum>(number); }

    // These accessors return the box and not its content, so the caller does the locking. The
    // reference is valid only as long as this object lives.
    Locked<Support::UUID>& uuid() override { return uuid_; }
    Locked<int64_t>& nr() override { return nr_; }
    Locked<double>& impactTime() override { return impactTime_; }
    Locked<Events::CalibrationState>& calibrationState() override { return calibrationState_; }
    Locked<std::optional<Events::Evaluation>>& evaluation() override { return evaluation_; }
    Locked<std::vector<Events::ProcessingIssues>>& processingIssues() override { return processingIssues_; }
    Locked<std::optional<Support::UUID>>& processedEventUUID() override { return processedEventUUID_; }
    Locked<std::optional<Support::UUID>>& metaDataSource() override { return metaDataSource_; }
    Locked<bool>& isHdrWaveform() override { return isHdrWaveform_; }
    Locked<std::shared_ptr<NumericalMethods::Background>>& background() override { return background_; }
    Locked<std::vector<std::shared_ptr<Waveforms::Waveform>>>& gainStageWaveforms() override {
        return gainStageWaveforms_;
    }
    Locked<std::shared_ptr<DovArerevid::Accelerator>>& accelerator() override { return accelerator_; }
    Locked<std::shared_ptr<DovArerevid::Auxiliary>>& auxiliary() override { return auxiliary_; }

    double referenceTime() const override { return referenceTimeValue; }
    // Returned by reference to the public member: a later assignment to projectileValue shows
    // through a reference already taken.
    const std::shared_ptr<Events::Projectile>& projectile() const override { return projectileValue; }
    const std::vector<std::shared_ptr<DovArerevid::Line>>& lines() const override { return linesValue; }
    double stretchParameter() const override { return stretchParameterValue; }
    // The two fits are returned by value, so the caller's vector does not follow later changes to
    // the member.
    std::vector<double> stretchParameterFit() const override { return stretchParameterFitValue; }
    std::vector<double> shiftParameterFit() const override { return shiftParameterFitValue; }
    std::optional<Support::UUID> referenceLineUUID() const override { return referenceLineUUIDValue; }
    std::optional<CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>>
    rmsNoiseMeasurement() const override {
        return rmsNoiseValue;
    }

    // The plain fields, set directly by the test.
    double referenceTimeValue = 0;
    // Starts as a real object, so a record can read the projectile of a spectrum the test has not
    // set up. A test for a missing projectile has to reset it.
    std::shared_ptr<Events::Projectile> projectileValue = std::make_shared<Events::Projectile>();
    std::vector<std::shared_ptr<DovArerevid::Line>> linesValue;
    double stretchParameterValue = 0;
    // Each fit starts with one coefficient of zero, not as an empty vector.
    std::vector<double> stretchParameterFitValue{0.0};
    std::vector<double> shiftParameterFitValue{0.0};
    // Empty until set, which lets a test tell an absent value from a zero one.
    std::optional<Support::UUID> referenceLineUUIDValue;
    std::optional<CustomUnits::Measurement<CustomUnits::UnitElectricPotentialDifference>> rmsNoiseValue;

  private:
    Locked<Support::UUID> uuid_;
    Locked<int64_t> nr_;
    Locked<double> impactTime_{0.0};
    Locked<Events::CalibrationState> calibrationState_;
    Locked<std::optional<Events::Evaluation>> evaluation_;
    Locked<std::vector<Events::ProcessingIssues>> processingIssues_;
    Locked<std::optional<Support::UUID>> processedEventUUID_;
    Locked<std::optional<Support::UUID>> metaDataSource_;
    Locked<bool> isHdrWaveform_{false};
    // Like the projectile, the background starts as an object of its own, while the accelerator
    // and auxiliary boxes below get no object here.
    Locked<std::shared_ptr<NumericalMethods::Background>> background_{std::make_shared<NumericalMethods::Background>()};
    Locked<std::vector<std::shared_ptr<Waveforms::Waveform>>> gainStageWaveforms_;
    Locked<std::shared_ptr<DovArerevid::Accelerator>> accelerator_;
    Locked<std::shared_ptr<DovArerevid::Auxiliary>> auxiliary_;
};

} // namespace TestSpectrum
