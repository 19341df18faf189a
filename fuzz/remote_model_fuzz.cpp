// Feeds arbitrary bytes to the readers of what the remote databases answer:
// the records decoded from JSON with the client's date form, and the payload
// codec's decompression. The first byte chooses the reader. Damaged input may
// fail with a decoding or compression error, never otherwise.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Support/core/coding/JSONDecoder.hpp"
#include "remote-model/AccessTokenDTO.hpp"
#include "remote-model/HaldenEventDTO.hpp"
#include "remote-model/HaldenInstrumentDTO.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenModelsError.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/HaldenStatisticsDTO.hpp"
#include "remote-model/HaldenStatusDTO.hpp"
#include "remote-model/PageDTO.hpp"
#include "remote-model/PayloadCodec.hpp"
#include "remote-model/QOREventDTO.hpp"

namespace {

using namespace HaldenModels;

// Small enough that the fuzzer finds the limit.
constexpr size_t limit = 1 << 20;

template <typename T> void read(std::string_view json) {
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    try {
        const T record = decoder.decode<T>(json);
        if constexpr (std::is_same_v<T, std::vector<HaldenPacketDTO>>)
            for (const auto& packet : record)
                (void)decompress(packet.compression, packet.data, limit);
    } catch (const Support::DecodingError&) {
    } catch (const CompressionError&) {
    }
}

void unpack(CompressionAlgorithm algorithm, std::span<const uint8_t> bytes) {
    try {
        (void)decompress(algorithm, bytes, limit);
    } catch (const CompressionError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const std::string_view json(reinterpret_cast<const char*>(rest.data()), rest.size());
    switch (data[0] % 14) {
    case 0:
        read<QOREventDTO>(json);
        break;
    case 1:
        read<AccessTokenDTO>(json);
        break;
    case 2:
        read<RegistrationTokenDTO>(json);
        break;
    case 3:
        read<PageDTO<QORLineDTO>>(json);
        break;
    case 4:
        read<HaldenEventDTO>(json);
        break;
    case 5:
        read<std::vector<HaldenPacketDTO>>(json);
        break;
    case 6:
        read<HaldenInstrumentDTO>(json);
        break;
    case 7:
        read<HaldenLineTypeDTO>(json);
        break;
    case 8:
        read<HaldenStatisticsDTO>(json);
        break;
    case 9:
        read<HaldenStatusDTO>(json);
        break;
    case 10:
        unpack(CompressionAlgorithm::zlib, rest);
        break;
    case 11:
        unpack(CompressionAlgorithm::lz4, rest);
        break;
    case 12:
        unpack(CompressionAlgorithm::lzma, rest);
        break;
    default:
        unpack(CompressionAlgorithm::lzfse, rest);
        break;
    }
    return 0;
}
