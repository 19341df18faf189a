/*
 * Writes a Qor content as a keyed container whose one entry names the instrument.
 */
#include "Shardmill/event/QorEventContent.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

void QorEventContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("instrument", instrument);
}

} // namespace Shardmill
