#pragma once
// How every time-of-flight operation sees one impact event's spectrum without
// depending on the event object: the calibration t = shift + stretch · √m
// with the results of its last fits, the waveform and views of it, the lines
// (kept in ascending order of peak time), and the composition class and
// projectile values that templates need. An abstract class; the spectrum
// event object is its conformer, tests use their own. An optional spectrum is
// a `MassSpectrum*`.
//
// The further operations on a spectrum (look-ups, bookkeeping, calibration,
// line updates, shift changes) are free functions written once against this
// class (MassSpectrum+*.hpp).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/lines/ControlParameter.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/values/Polarity.hpp"
#include "Support/core/values/UUID.hpp"

namespace Waveforms {
class Waveform;
}

namespace DovArerevid {

class Line;
using LineList = std::vector<std::shared_ptr<Line>>;

// A spectrum's samples inside an interval: absolute times and physical amplitudes.
struct WaveformSamples {
    std::vector<double> times;
    std::vector<float> amplitudes;
};

// The lines of a species' isotopologues: each isotopologue line type with the
// spectrum's line assigned to it, if any, in the order the group was formed.
using IsotopologueGroup = std::vector<std::pair<Chemistry::LineType, std::shared_ptr<Line>>>;

class MassSpectrum {
public:
    virtual ~MassSpectrum() = default;

    virtual Support::UUID uuid() const = 0;
    virtual Support::Polarity polarity() const = 0;
    virtual void setPolarity(Support::Polarity polarity) = 0;
    // Positive polarity gives cation, negative anion; dual logs "A spectrum
    // cannot be of dual polarity!" and gives anion.
    virtual Support::IonType ionType() const;

    virtual double stretchParameter() const = 0;
    virtual void setStretchParameter(double stretch) = 0;
    // [value, uncertainty] of the last stretch fit.
    virtual std::vector<double> stretchParameterFit() const = 0;
    virtual void setStretchParameterFit(std::vector<double> fit) = 0;
    virtual double shiftParameter() const = 0;
    virtual void setShiftParameter(double shift) = 0;
    virtual std::vector<double> shiftParameterFit() const = 0;
    virtual void setShiftParameterFit(std::vector<double> fit) = 0;

    virtual std::shared_ptr<Waveforms::Waveform> waveform() const = 0;
    virtual bool hasWaveformData() const { return !waveformIsEmpty(); }
    virtual bool waveformIsEmpty() const = 0;
    // The spectrum's background model object.
    virtual std::shared_ptr<NumericalMethods::Background> background() const = 0;
    virtual void setBackground(std::shared_ptr<NumericalMethods::Background> background) = 0;
    // The noise level in volts.
    virtual double rmsNoise() const = 0;
    virtual void setRmsNoise(double volts) = 0;
    virtual double spectrumArea() const = 0;
    virtual void setSpectrumArea(double area) = 0;
    virtual std::vector<double> times() const = 0;
    virtual std::optional<std::vector<double>> timeRange() const = 0;
    virtual double t0() const = 0;
    virtual long numberOfSamples() const = 0;
    virtual double dt() const = 0;
    virtual std::vector<double> dtValues() const = 0;
    virtual std::vector<float> amplitudes() const = 0;
    virtual bool hasAdcNoise() const = 0;
    virtual double wfIntegral() const = 0;
    virtual void setWfIntegral(double integral) = 0;

    virtual LineList lines() const = 0;
    virtual void setLines(LineList lines) = 0;
    virtual bool protectAssignedLineTypes() const = 0;
    // The first line whose id is the stored reference UUID; none without one.
    virtual std::shared_ptr<Line> referenceLine() const = 0;
    virtual void setReferenceLine(const std::shared_ptr<Line>& line) = 0;
    virtual std::optional<Chemistry::CompositionType> compositionType() const = 0;
    virtual void setCompositionType(std::optional<Chemistry::CompositionType> type) = 0;
    // "?" / the label colour / "" without a composition type.
    virtual std::string compositionTypeName() const;
    virtual Chemistry::Color compositionTypeColor() const;
    virtual std::string compositionTypeDescription() const;

    // shift + stretch · √m with the current calibration.
    virtual double timeOfFlight(double mass) const;
    virtual std::vector<double> timesOfFlight(const std::vector<double>& masses) const;
    // The samples inside [start, end]; none for another argument or no data there.
    virtual std::optional<WaveformSamples> waveformSamples(const std::optional<std::vector<double>>& interval) const {
        return waveformData(interval);
    }
    virtual std::optional<WaveformSamples> waveformData(const std::optional<std::vector<double>>& interval) const = 0;
    // The isotopologue lines of the line's species (MassSpectrum+Lines.cpp).
    virtual std::optional<IsotopologueGroup> isotopologueGroup(const Line* line) const;
    // The sampling interval at a time: the line timing uncertainty.
    virtual double samplingInterval(double time) const = 0;
    virtual std::optional<double> controlValue(Chemistry::ControlParameter parameter) const = 0;
    virtual std::optional<double> controlValueUncertainty(Chemistry::ControlParameter parameter) const = 0;
    virtual std::optional<std::string> formattedControlValue(Chemistry::ControlParameter parameter) const = 0;
};

// The spectrum's shift and stretch, none without a spectrum.
inline std::optional<double> shiftOf(const MassSpectrum* spectrum) {
    return spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt;
}
inline std::optional<double> stretchOf(const MassSpectrum* spectrum) {
    return spectrum ? std::optional(spectrum->stretchParameter()) : std::nullopt;
}

} // namespace DovArerevid
