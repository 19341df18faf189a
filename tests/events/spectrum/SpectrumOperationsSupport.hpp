#pragma once
// Spectra for the tests of the spectrum's operations: lines at given times,
// line types known to the look-up by UUID, a spectrum with every owned
// object present, and its keyed form for comparisons.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Events::Testing {

// A cation line type of that mass and formula, registered for the look-up.
inline Chemistry::LineType registeredLineType(double mass, const std::string& formula) {
    Chemistry::LineType type;
    type.mass = mass;
    type.massRange = {mass - 0.5, mass, mass + 0.5};
    type.ionType = Support::IonType::cation;
    type.descriptiveString = formula;
    type.unknownStructure = true;
    type.save();
    return type;
}

inline std::shared_ptr<DovArerevid::Line> lineAt(double time, const Chemistry::LineType* type = nullptr) {
    auto line = DovArerevid::Line::make();
    line->setTimeAtPeakValue(time);
    line->setTimesAtFWHM({time - 1e-9, time + 1e-9});
    line->lineShape()->setTimeOfFlightAtPeakValue(time);
    if (type) line->lineTypeUUID = type->uuid;
    return line;
}

// Samples 0 … n − 1 at the times t0 + i·dt, amplitude 1 + i/100.
inline void fillWaveform(const std::shared_ptr<Waveforms::Waveform>& waveform, size_t n, double t0, double dt) {
    std::vector<float> amplitudes(n);
    for (size_t i = 0; i < n; ++i)
        amplitudes[i] = 1.0f + float(i) / 100.0f;
    waveform->setRawAmplitudes(amplitudes);
    waveform->setT0({t0});
    waveform->setDt({dt});
}

// Stretch 1e-6, shift 1e-7, 100 samples from 0 s 10 ns apart, three lines,
// two gain stages, a bulge, an accelerator, an auxiliary record, a user
// background model and shared correction and region records.
inline std::shared_ptr<Spectrum> richSpectrum() {
    auto s = Spectrum::make();
    s->setNr(12);
    s->setEventCount(3);
    s->setImpactTime(3e-7);
    s->setEventType(DovArerevid::EventType::gridImpact);
    s->setStretchParameter(1e-6);
    s->setShiftParameter(1e-7);
    s->setStretchParameterFit({1e-6, 1e-9});
    s->setShiftParameterFit({1e-7, 1e-10});
    fillWaveform(s->waveform(), 100, 0.0, 1e-8);
    s->setLines({lineAt(2e-7), lineAt(4e-7), lineAt(6e-7)});
    s->setTriggerLineUUID(s->lineList()[1]->id());
    std::vector<Spectrum::WaveformPtr> stages;
    for (const char* identifier : {"low", "high"}) {
        auto stage = Waveforms::Waveform::make();
        fillWaveform(stage, 100, 0.0, 1e-8);
        stage->setIdentifier(std::string(identifier));
        stages.push_back(stage);
    }
    s->setGainStageWaveforms(stages);
    s->setBulge(std::make_shared<DovArerevid::Bulge>());
    auto lab = DovArerevid::Accelerator::make();
    auto labWaveform = Waveforms::Waveform::make();
    fillWaveform(labWaveform, 20, 0.0, 1e-8);
    lab->setWaveform(labWaveform);
    lab->setSpeedPSU(CustomUnits::kilometersPerSecond(3.0));
    s->setAccelerator(lab);
    auto channel = Waveforms::Waveform::make();
    fillWaveform(channel, 20, 0.0, 1e-8);
    s->setAuxiliary(DovArerevid::Auxiliary::make({channel}));
    s->background()->setUserModelTime(std::vector<float>{1e-7f, 5e-7f});
    s->background()->setUserModelAmplitude(std::vector<float>{0.0f, 0.0f});
    s->setMpCorrect({std::make_shared<MPCorrect>()});
    s->setRegionsOfInterest(std::vector<std::shared_ptr<RegionOfInterest>>{std::make_shared<RegionOfInterest>()});
    s->projectile()->setSpeed(CustomUnits::kilometersPerSecond(4.5));
    s->setNotes(std::vector<std::string>{"note"});
    s->setPacketIDs({Support::UUID()});
    return s;
}

inline std::vector<uint8_t> keyedForm(const Spectrum& spectrum) {
    return Support::PropertyListEncoder().encode(spectrum);
}

} // namespace Events::Testing
