#pragma once
// A processed event as the science-catalog extractor publishes it, in
// physical units, whatever its instrument: consumers ask for the instrument
// and the identifier and recover the concrete record. Written, never read.

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Encoder;
}

namespace Shardmill {

class ProcessedEventContent {
public:
    virtual ~ProcessedEventContent() = default;
    virtual InstrumentType instrumentType() const = 0;
    virtual Support::UUID identifier() const = 0;
    virtual void encode(Support::Encoder& encoder) const = 0;

protected:
    ProcessedEventContent() = default;
    ProcessedEventContent(const ProcessedEventContent&) = default;
    ProcessedEventContent& operator=(const ProcessedEventContent&) = default;
};

} // namespace Shardmill
