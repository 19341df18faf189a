/*
 * Keeps the throw out of line, so the header's templates need no error type.
 */
#include "Shardmill/packet/InstrumentFSW.hpp"

#include <string>

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

void throwUnsupportedFSW(InstrumentType instrument, std::string_view text) {
    throw ShardmillError::unsupportedFSW(instrument, std::string(text));
}

} // namespace Shardmill
