#pragma once
// A marked region of a spectrum: its time and mass bounds and the integrals
// over them, held by reference in the spectrum's optional `regionsOfInterest`
// list. Keyed form: "timeRange", "massRange", "timeIntegral", "massIntegral",
// always all four in this order, each required on reading. Not the waveform
// module's type of the same name.

#include <memory>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace Events {

class RegionOfInterest {
  public:
    std::vector<double> timeRange{0.0, 0.0};
    std::vector<double> massRange{0.0, 0.0};
    double timeIntegral = 0.0;
    double massIntegral = 0.0;

    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<RegionOfInterest> decode(const Support::Decoder& decoder);
};

} // namespace Events

template <> struct Support::Coding<std::shared_ptr<Events::RegionOfInterest>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Events::RegionOfInterest>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<Events::RegionOfInterest> decode(const Decoder& decoder) {
        return Events::RegionOfInterest::decode(decoder);
    }
};
