/*
 * Throws the "unsupportedFSW" error with a message naming instrument and version, such as
 * "Unsupported TAVO FSW version 7".
 */
#include "Shardmill/InstrumentFSW.hpp"

#include <string>

#include "Support/Error.hpp"

namespace Shardmill {

void throwUnsupportedFSW(InstrumentType instrument, std::string_view text) {
    throw Support::Error("unsupportedFSW",
                         "Unsupported " + std::string(description(instrument)) + " FSW version " + std::string(text));
}

} // namespace Shardmill
