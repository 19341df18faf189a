#pragma once
// Spectra for the integration tests: a TestSpectrum with a waveform object
// and ADC noise when wanted, and several sampling intervals when wanted.

#include <memory>
#include <vector>

#include "DovArerevid/TestSpectrum.hpp"
#include "Waveforms/Waveform.hpp"

namespace DovArerevid::Testing {

class IntegrationSpectrum : public TestSpectrum {
  public:
    using TestSpectrum::TestSpectrum;
    std::shared_ptr<Waveforms::Waveform> waveform() const override { return waveformObject; }
    bool hasAdcNoise() const override { return adcNoise; }
    std::vector<double> dtValues() const override {
        return severalIntervals ? std::vector<double>{sampleInterval, 2 * sampleInterval} : TestSpectrum::dtValues();
    }

    std::shared_ptr<Waveforms::Waveform> waveformObject;
    bool adcNoise = false;
    bool severalIntervals = false;
};

} // namespace DovArerevid::Testing
