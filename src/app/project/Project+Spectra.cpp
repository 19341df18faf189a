#include "app/project/Project+Spectra.hpp"

namespace Corvale {

void encodeSpectra(Support::Encoder& encoder, const std::vector<std::shared_ptr<Events::Spectrum>>& spectra) {
    auto array = encoder.unkeyedContainer();
    if (!spectra.empty())
        encoder.throwInvalidValue("spectra", "Spectra cannot be stored by this build.");
}

std::vector<std::shared_ptr<Events::Spectrum>> decodeSpectra(const Support::Decoder& decoder) {
    auto array = decoder.unkeyedContainer();
    if (array.count() != 0) decoder.throwDataCorrupted("Spectra cannot be read by this build.");
    return {};
}

} // namespace Corvale
