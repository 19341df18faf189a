#pragma once
// One measured point of a waveform (maximum, 10 % point, impact value, ...):
// time, amplitude, an optional series of further points, name and symbol. A
// waveform keeps its features in a map keyed by the feature's key text.

#include <string>
#include <vector>

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Waveforms {

struct Feature {
    double time = 0;
    double amplitude = 0;
    std::vector<double> times;
    std::vector<double> amplitudes;
    std::string name;
    std::string symbol;

    Feature() = default;
    explicit Feature(std::string name) : name(std::move(name)) {}
    Feature(double time, double amplitude, std::vector<double> times, std::vector<double> amplitudes,
            std::string name, std::string symbol)
        : time(time), amplitude(amplitude), times(std::move(times)), amplitudes(std::move(amplitudes)),
          name(std::move(name)), symbol(std::move(symbol)) {}

    // Keys time, amplitude, name, symbol, times, amplitudes (the lists always written).
    void encode(Support::Encoder& encoder) const;
    // name, symbol, time and amplitude are required; missing lists read empty.
    static Feature decode(const Support::Decoder& decoder);
};

} // namespace Waveforms
