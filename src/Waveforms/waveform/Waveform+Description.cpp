// The compact text form of a waveform for logs: name, sample counts, time
// segments, and the raw and physical features (times in µs, charges in fC).

#include <charconv>

#include <fmt/format.h>

#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// to_chars without a precision writes the fewest digits that read back as the same double, and 32
// characters are enough for any of them. The 'n' in the search below catches "nan" and "inf". So 2
// becomes "2.0", while 100000 comes out as "1e+05" and stays so.
std::string shortest(double x) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    std::string text(buffer, end);
    // Whole numbers keep one decimal, as the system writes doubles ("0.0").
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string arrayText(const std::vector<double>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += shortest(values[i]);
    }
    return text + "]";
}

} // namespace

// The DN count is the size of the stored array, but the amplitude count is samplingPoints(), so
// the two can be compared in a log. Features without a record are printed as "nil", which keeps
// the layout the same for every waveform.
std::string Waveform::description() const {
    using F = WaveformFeature;
    const Values v = values();
    std::string text = "Waveform (" + v.name + ")";
    if (v.amplitudeDN) text += " amplitudeDN: [" + std::to_string(v.amplitudeDN->size()) + "]";
    text += " amplitude: [" + std::to_string(samplingPoints()) + "]";
    if (v.isEquidistant)
        text += " dt: [" + arrayText(dt()) + "] t0: [" + arrayText(t0()) + "]";
    else
        text += " not equidistant";
    // Pairs are stored as [time, amplitude] but printed amplitude first. A physical pair of 2.5e-6
    // and 3e-14 reads "30.0fC @ 2.500µs"; raw amplitudes get no unit.
    auto list = [&](std::initializer_list<std::pair<F, const char*>> entries, bool physical) {
        for (const auto& [feature, label] : entries) {
            text += label;
            // The loop variable hides the method of the same name, hence the explicit this.
            const auto value = this->feature(feature);
            if (!value)
                text += "nil";
            else if (physical)
                text += fmt::format("{:.1f}fC @ {:.3f}µs", (*value)[1] * 1e15, (*value)[0] * 1e6);
            else
                text += fmt::format("{:f} @ {:.3f}µs", (*value)[1], (*value)[0] * 1e6);
        }
    };
    text += "\n raw: ";
    list({{F::rawMaximumAmplitude, "max: "},
          {F::raw10PercentAmplitude, " 10%: "},
          {F::raw50PercentAmplitude, " 50%: "},
          {F::raw90PercentAmplitude, " 90%: "},
          {F::rawImpactValue, " imp: "},
          {F::rawDustValue, " dust: "},
          {F::rawGridValue, " grid: "},
          {F::rawBulgeValue, " bulge: "}},
         false);
    text += "\n phys: ";
    list({{F::physicalMaximumAmplitude, "max: "},
          {F::physical10PercentAmplitude, " 10%: "},
          {F::physical50PercentAmplitude, " 50%: "},
          {F::physical90PercentAmplitude, " 90%: "},
          {F::physicalImpactValue, " imp: "},
          {F::physicalDustValue, " dust: "},
          {F::physicalGridValue, " grid: "}},
         true);
    // riseTime() would fall back to a computed value or 0; the stored one shows whether a record
    // exists.
    const auto rise = storedRiseTime();
    text += rise ? " tRise: " + shortest(*rise * 1e6) + "µs" : " tRise: nil";
    return text;
}

} // namespace Waveforms
