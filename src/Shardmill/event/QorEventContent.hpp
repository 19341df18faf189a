#pragma once
// The content of a Qor event: only its instrument.

#include "Shardmill/event/InstrumentEventContent.hpp"

namespace Shardmill {

struct QorEventContent : InstrumentEventContent {
    InstrumentType instrument = InstrumentType::qor;

    InstrumentType instrumentType() const override { return instrument; }
    // A keyed container with "instrument".
    void encode(Support::Encoder& encoder) const override;
};

} // namespace Shardmill
