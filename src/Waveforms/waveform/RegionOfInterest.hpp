#pragma once
// A marked region of a time-of-flight spectrum: its time range, the matching
// mass range and the integrals over each. Observers learn of every change
// through `changes`, which announces the name of the changed property.

#include <string>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Waveforms {

class RegionOfInterest {
public:
    RegionOfInterest() = default;
    RegionOfInterest(const RegionOfInterest&) = delete;
    RegionOfInterest& operator=(const RegionOfInterest&) = delete;
    virtual ~RegionOfInterest() = default;

    virtual std::vector<double> timeRange() const { return state_.read().timeRange; }
    virtual void setTimeRange(std::vector<double> v);
    virtual std::vector<double> massRange() const { return state_.read().massRange; }
    virtual void setMassRange(std::vector<double> v);
    virtual double timeIntegral() const { return state_.read().timeIntegral; }
    virtual void setTimeIntegral(double v);
    virtual double massIntegral() const { return state_.read().massIntegral; }
    virtual void setMassIntegral(double v);

    // The name of each property as it changes ("timeRange", "massRange", ...), on the changing thread.
    Support::Subject<std::string>& changes() { return changes_; }

    // Keys timeRange, massRange, timeIntegral, massIntegral, written through the
    // (overridable) accessors; all four required on reading.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<RegionOfInterest> decode(const Support::Decoder& decoder);

private:
    struct State {
        std::vector<double> timeRange{0, 0};
        std::vector<double> massRange{0, 0};
        double timeIntegral = 0;
        double massIntegral = 0;
    };
    Support::Synchronized<State> state_;
    Support::Subject<std::string> changes_;
};

} // namespace Waveforms

template <>
struct Support::Coding<std::shared_ptr<Waveforms::RegionOfInterest>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Waveforms::RegionOfInterest>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<Waveforms::RegionOfInterest> decode(const Decoder& decoder) {
        return Waveforms::RegionOfInterest::decode(decoder);
    }
};
