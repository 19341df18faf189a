#pragma once
// The project's spectra in its document: the array under "spectra".

#include <memory>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace Events {
class Spectrum;
}

namespace Corvale {

void encodeSpectra(Support::Encoder& encoder, const std::vector<std::shared_ptr<Events::Spectrum>>& spectra);
std::vector<std::shared_ptr<Events::Spectrum>> decodeSpectra(const Support::Decoder& decoder);

} // namespace Corvale
