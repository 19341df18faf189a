/*
 * Fills three parallel per-output arrays either with one repeated value each or from a keyed
 * archive, and guards indexed access to them. Decoding treats each array on its own, so one
 * unreadable array comes back empty while the others keep their values. The arrays may therefore
 * differ in length, which is why an accessor checks the index against the very array it touches. A
 * read out of range gives none, a write out of range is dropped.
 */
#include "DovArerevid/lines/LineDynode.hpp"

#include <exception>

#include "Support/documents/KeyedUnarchiver.hpp"

namespace DovArerevid {

LineDynode::LineDynode(long count, float amplitude, double time, bool isSaturated) {
    // Tested before the casts below: size_t(-1) would ask for an enormous array.
    if (count < 1) return;
    amplitudeAtPeak.assign(size_t(count), amplitude);
    timeAtPeak.assign(size_t(count), time);
    saturated.assign(size_t(count), isSaturated);
}

namespace {

// The numbers of an archived array under `key`; empty when the key is
// missing or its object is not an array of numbers.
template <typename T, typename Read>
std::vector<T> archivedArray(const Support::KeyedArchiveObject& object, std::string_view key, Read read) {
    std::vector<T> values;
    try {
        const auto member = object.decodeObject(key);
        if (member.isNull()) return {};
        for (const auto& element : member.arrayElements())
            values.push_back(read(element));
    } catch (const std::exception&) {
        // Values read before the failing element go too: two good numbers followed by an
        // unreadable third give an empty array, not two entries.
        return {};
    }
    return values;
}

} // namespace

std::shared_ptr<LineDynode> LineDynode::fromArchivedObject(const Support::KeyedArchiveObject& object) {
    auto dynode = std::make_shared<LineDynode>();
    const auto amplitudes =
        archivedArray<float>(object, "amplitudeAtPeak", [](const auto& e) { return float(e.number()); });
    dynode->amplitudeAtPeak = amplitudes;
    dynode->timeAtPeak = archivedArray<double>(object, "timeAtPeak", [](const auto& e) { return e.number(); });
    const auto flags = archivedArray<bool>(object, "saturated", [](const auto& e) { return e.boolean(); });
    dynode->saturated.assign(flags.begin(), flags.end());
    return dynode;
}

std::optional<float> LineDynode::amplitude(size_t index) const {
    if (index >= amplitudeAtPeak.size()) return std::nullopt;
    return amplitudeAtPeak[index];
}

void LineDynode::setAmplitude(float value, size_t index) {
    if (index < amplitudeAtPeak.size()) amplitudeAtPeak[index] = value;
}

std::optional<bool> LineDynode::isSaturated(size_t index) const {
    if (index >= saturated.size()) return std::nullopt;
    return bool(saturated[index]);
}

void LineDynode::setSaturated(bool value, size_t index) {
    if (index < saturated.size()) saturated[index] = value;
}

} // namespace DovArerevid
