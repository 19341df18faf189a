// The readers of instrument definitions on arbitrary bytes: spectrometer
// archives and the keyed form of a spectrometer in JSON and property lists.
// Each either gives a definition or throws.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Instruments/Spectrometer+Archive.hpp"
#include "Support/core/JSONDecoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"

namespace {
void exercise(const Instruments::Spectrometer& s) {
    (void)s.familyAndVersion();
    (void)s.hasAnyGridSensor();
    (void)Instruments::archiveData(s);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        if (auto s = Instruments::spectrometerFromArchiveData(bytes)) exercise(*s);
    } catch (const std::exception&) {
    }
    try {
        exercise(*Support::PropertyListDecoder().decode<std::shared_ptr<Instruments::Spectrometer>>(bytes));
    } catch (const std::exception&) {
    }
    try {
        exercise(*Support::JSONDecoder().decode<std::shared_ptr<Instruments::Spectrometer>>(bytes));
    } catch (const std::exception&) {
    }
    return 0;
}
