/*
 * Reads a header as two 16-bit words, type then length, and checks the length against the type,
 * throwing at the first step that fails.
 */
#include "Shardmill/framing/CHDO.hpp"

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Support/core/streams/Reader.hpp"

namespace Shardmill {

int64_t CHDO::read(Support::InputStream& stream) {
    Support::Reader reader(stream, true, ShardmillLogger::logger());
    uint16_t rawType = 0;
    if (reader.read(rawType) != 2) throw SFDUError(SFDUError::Case::incompleteCHDO, name);
    // Raw type 0 is a known entry, so it passes here and is refused by `acceptsLength` instead, as
    // a wrong length.
    const auto headerType = Support::fromRaw<HeaderType>(int64_t{rawType});
    if (!headerType) throw SFDUError(SFDUError::Case::incompleteCHDO, name);
    type = *headerType;
    uint16_t rawLength = 0;
    if (reader.read(rawLength) != 2) throw SFDUError(SFDUError::Case::incompleteCHDO, name);
    length = rawLength;
    if (!acceptsLength(type, length)) throw SFDUError(SFDUError::Case::wrongCHDOLength, name);
    return 4;
}

} // namespace Shardmill
