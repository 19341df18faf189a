#pragma once
// The decoder's one logger, labelled "PacketDecoder".

#include "Support/core/errors/Logging.hpp"

namespace PacketDecoder::PacketDecoderLogger {

inline std::shared_ptr<spdlog::logger> logger() {
    static const auto shared = Support::logger("PacketDecoder");
    return shared;
}

} // namespace PacketDecoder::PacketDecoderLogger
