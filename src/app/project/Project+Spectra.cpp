/*
 * Writes spectra as an unkeyed array and reads them back in the same order, reserving room from
 * the known count on both sides.
 */
#include "app/project/Project+Spectra.hpp"

#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

void encodeSpectra(Support::Encoder& encoder, const std::vector<std::shared_ptr<Events::Spectrum>>& spectra) {
    auto array = encoder.unkeyedContainer();
    array.reserve(spectra.size());
    // The spectrum itself is encoded, not its pointer, so every entry must be non-null.
    for (const auto& spectrum : spectra)
        array.encode(*spectrum);
}

std::vector<std::shared_ptr<Events::Spectrum>> decodeSpectra(const Support::Decoder& decoder) {
    auto array = decoder.unkeyedContainer();
    std::vector<std::shared_ptr<Events::Spectrum>> spectra;
    spectra.reserve(array.count());
    while (!array.isAtEnd())
        spectra.push_back(array.decode<std::shared_ptr<Events::Spectrum>>());
    return spectra;
}

} // namespace Corvale
