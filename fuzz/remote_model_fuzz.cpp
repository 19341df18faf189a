// Feeds arbitrary bytes to the readers of what the remote databases answer:
// the records decoded from JSON with the client's date form. The first byte
// chooses the record. Damaged input may fail with a decoding error, never
// otherwise.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Support/core/JSONDecoder.hpp"
#include "remote-model/AccessTokenDTO.hpp"
#include "remote-model/PageDTO.hpp"
#include "remote-model/QOREventDTO.hpp"

namespace {

template <typename T> void read(std::string_view json) {
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    try {
        (void)decoder.decode<T>(json);
    } catch (const Support::DecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        read<HaldenModels::QOREventDTO>(json);
        break;
    case 1:
        read<HaldenModels::AccessTokenDTO>(json);
        break;
    case 2:
        read<HaldenModels::RegistrationTokenDTO>(json);
        break;
    default:
        read<HaldenModels::PageDTO<HaldenModels::QORLineDTO>>(json);
        break;
    }
    return 0;
}
