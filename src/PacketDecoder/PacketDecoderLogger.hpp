#pragma once
// The decoder's one logger, labelled "PacketDecoder".

#include "Support/core/errors/Logging.hpp"

namespace PacketDecoder::PacketDecoderLogger {

inline constexpr auto logger = Support::namedLogger<"PacketDecoder">;

} // namespace PacketDecoder::PacketDecoderLogger
