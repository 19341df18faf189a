/*
 * Stands in for a real spectrum by answering the MassSpectrum interface from plain members. Tests
 * fill the public members directly or through setSamples, and code under test reads them back
 * through the overrides. The samples live in two parallel vectors that the time, amplitude and
 * interval queries share. Values such as noise, area and integral are independent of the samples:
 * they change only through their setters.
 */
#pragma once
// A plain MassSpectrum for tests: every requirement a stored value, the
// waveform an equidistant list of times and amplitudes held in place of a
// Waveforms::Waveform (waveform() is null). Counts the writes of the
// calibration fits so tests can tell what an operation stored.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"

namespace DovArerevid::Testing {

class TestSpectrum : public MassSpectrum {
public:
    TestSpectrum(double shift = 0, double stretch = 1e-6) : shift_(shift), stretch_(stretch) {}

    Support::UUID uuid() const override { return uuid_; }
    Support::Polarity polarity() const override { return polarity_; }
    void setPolarity(Support::Polarity polarity) override { polarity_ = polarity; }

    double stretchParameter() const override { return stretch_; }
    void setStretchParameter(double stretch) override { stretch_ = stretch; }
    std::vector<double> stretchParameterFit() const override { return stretchFit_; }
    // Each call counts, even when the fit is equal to the stored one. Setting the stretch
    // parameter itself leaves the counter alone.
    void setStretchParameterFit(std::vector<double> fit) override {
        stretchFit_ = std::move(fit);
        ++stretchFitWrites;
    }
    double shiftParameter() const override { return shift_; }
    void setShiftParameter(double shift) override { shift_ = shift; }
    std::vector<double> shiftParameterFit() const override { return shiftFit_; }
    void setShiftParameterFit(std::vector<double> fit) override {
        shiftFit_ = std::move(fit);
        ++shiftFitWrites;
    }

    // Code under test has to take its samples from waveformData, times or amplitudes, since there
    // is no waveform object to ask, even when waveformIsEmpty is false.
    std::shared_ptr<Waveforms::Waveform> waveform() const override { return nullptr; }
    bool waveformIsEmpty() const override { return sampleAmplitudes.empty(); }
    // The caller shares the stored object, so changes made through the pointer show up in the
    // spectrum.
    std::shared_ptr<NumericalMethods::Background> background() const override { return background_; }
    void setBackground(std::shared_ptr<NumericalMethods::Background> background) override {
        background_ = std::move(background);
    }
    double rmsNoise() const override { return rmsNoise_; }
    void setRmsNoise(double volts) override { rmsNoise_ = volts; }
    double spectrumArea() const override { return spectrumArea_; }
    void setSpectrumArea(double area) override { spectrumArea_ = area; }
    std::vector<double> times() const override { return sampleTimes; }
    std::optional<std::vector<double>> timeRange() const override;
    // An empty spectrum gives 0, which a real first sample could also give; timeRange tells the
    // two apart with nullopt.
    double t0() const override { return sampleTimes.empty() ? 0 : sampleTimes.front(); }
    long numberOfSamples() const override { return long(sampleAmplitudes.size()); }
    // Gives the stored interval even without samples, and does not consult intervalAt, unlike
    // samplingInterval.
    double dt() const override { return sampleInterval; }
    std::vector<double> dtValues() const override { return {sampleInterval}; }
    std::vector<float> amplitudes() const override { return sampleAmplitudes; }
    bool hasAdcNoise() const override { return false; }
    double wfIntegral() const override { return wfIntegral_; }
    void setWfIntegral(double integral) override { wfIntegral_ = integral; }

    LineList lines() const override { return lines_; }
    void setLines(LineList lines) override { lines_ = std::move(lines); }
    bool protectAssignedLineTypes() const override { return protectAssigned; }
    std::shared_ptr<Line> referenceLine() const override;
    // Only the id is kept, and null clears it. The line need not be in the list yet: referenceLine
    // finds it once setLines has added it.
    void setReferenceLine(const std::shared_ptr<Line>& line) override {
        referenceUUID = line ? std::optional(line->id()) : std::nullopt;
    }
    std::optional<Chemistry::CompositionType> compositionType() const override { return compositionType_; }
    void setCompositionType(std::optional<Chemistry::CompositionType> type) override {
        compositionType_ = std::move(type);
    }

    std::optional<WaveformSamples> waveformData(const std::optional<std::vector<double>>& interval) const override;
    double samplingInterval(double time) const override {
        // A function set by the test wins, even for an empty spectrum. Otherwise fewer than two
        // samples have no spacing and give 0.
        if (intervalAt) return intervalAt(time);
        return sampleTimes.size() < 2 ? 0 : sampleInterval;
    }
    std::optional<double> controlValue(Chemistry::ControlParameter parameter) const override;
    std::optional<double> controlValueUncertainty(Chemistry::ControlParameter parameter) const override {
        // The value serves as its own uncertainty: a stored 5 reports 5 for both, and a missing
        // value is nullopt for both.
        return controlValue(parameter);
    }
    std::optional<std::string> formattedControlValue(Chemistry::ControlParameter parameter) const override;

    // Equidistant samples from t0 with the given interval.
    void setSamples(double firstTime, double interval, std::vector<float> amplitudes);

    // Kept in ascending order and at the same length as sampleAmplitudes: timeRange takes the
    // first and last entry as the limits, and waveformData uses one index for both vectors.
    // setSamples keeps the lengths equal; a test that writes the vectors directly must do so
    // itself.
    std::vector<double> sampleTimes;
    std::vector<float> sampleAmplitudes;
    double sampleInterval = 1e-9;
    // The sampling interval at a time, in place of the equidistant one.
    std::function<double(double)> intervalAt;
    bool protectAssigned = false;
    std::optional<Support::UUID> referenceUUID;
    std::map<Chemistry::ControlParameter, double> controlValues;
    // Counts setter calls only, so the initial fit leaves it at 0.
    int stretchFitWrites = 0;
    int shiftFitWrites = 0;

private:
    Support::UUID uuid_;
    Support::Polarity polarity_ = Support::Polarity::positive;
    double shift_;
    double stretch_;
    // The braces list the elements, so the fit starts as two zeros.
    std::vector<double> stretchFit_{0, 0};
    std::vector<double> shiftFit_{0, 0};
    // Starts as a default object rather than null, so a test that sets no background can still use
    // the pointer.
    std::shared_ptr<NumericalMethods::Background> background_ = std::make_shared<NumericalMethods::Background>();
    double rmsNoise_ = 0.001;
    double spectrumArea_ = 0;
    double wfIntegral_ = 0;
    LineList lines_;
    std::optional<Chemistry::CompositionType> compositionType_;
};

} // namespace DovArerevid::Testing
