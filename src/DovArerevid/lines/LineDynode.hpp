#pragma once
// A line's values at several dynode outputs, one entry per output. Exists
// only in older keyed archives (class name "Event.LineDynode"), which the
// legacy line reader decodes; never written.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace Support {
class KeyedArchiveObject;
}

namespace DovArerevid {

class LineDynode {
public:
    std::vector<float> amplitudeAtPeak;
    std::vector<double> timeAtPeak;
    std::vector<bool> saturated;

    LineDynode() = default;
    // `count` copies of each value; a count below 1 gives empty arrays.
    LineDynode(long count, float amplitude, double time, bool saturated);
    // The keyed-archive form: each of "amplitudeAtPeak", "timeAtPeak" and
    // "saturated" that is missing or not a list of numbers gives an empty array.
    static std::shared_ptr<LineDynode> fromArchivedObject(const Support::KeyedArchiveObject& object);

    std::optional<float> amplitude(size_t index) const;
    void setAmplitude(float value, size_t index);
    std::optional<bool> isSaturated(size_t index) const;
    void setSaturated(bool value, size_t index);

    std::shared_ptr<LineDynode> copy() const { return std::make_shared<LineDynode>(*this); }
    void copy(const LineDynode& other) {
        if (&other != this) *this = other;
    }
};

} // namespace DovArerevid
