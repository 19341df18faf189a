/*
 * Maps 9 to its enumerator and hands any other number to throwUnsupportedFSW, which must not
 * return.
 */
#include "Shardmill/ruma/RumaFSW.hpp"

#include <string>

namespace Shardmill::RumaFSWs {

RumaFSW fromVersion(uint16_t version) {
    if (version == 9) return RumaFSW::version9;
    throwUnsupportedFSW(InstrumentType::ruma, std::to_string(version));
}

} // namespace Shardmill::RumaFSWs
