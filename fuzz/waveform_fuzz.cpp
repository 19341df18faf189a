// The stored forms of a waveform on arbitrary bytes: the keyed record read
// from JSON and property lists, and the older keyed archive. Each either gives
// a waveform or throws; a waveform read is then summarised and its times laid out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace {
void exercise(const Waveforms::Waveform& w) {
    (void)w.description();
    if (w.samplingPoints() < 100000) (void)w.times();
    (void)w.timeRange();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        exercise(*Support::JSONDecoder().decode<std::shared_ptr<Waveforms::Waveform>>(bytes));
    } catch (const std::exception&) {
    }
    try {
        exercise(*Support::PropertyListDecoder().decode<std::shared_ptr<Waveforms::Waveform>>(bytes));
    } catch (const std::exception&) {
    }
    try {
        const Support::KeyedUnarchiver archive(bytes);
        exercise(*Waveforms::Waveform::fromArchivedObject(archive.rootObject()));
    } catch (const std::exception&) {
    }
    return 0;
}
