#pragma once
// The self-contained value the event extraction hands on for one assembled
// event: a Tavo or Ruma event content, a Tavo raw flash-RAM record or a Qor
// content. The extractors publish contents through this interface; consumers
// recover the concrete record (dynamic_cast) after asking `instrumentType()`
// for the family. Contents are written (JSON) and never read back.

#include <memory>

#include "Shardmill/base/InstrumentType.hpp"

namespace Support {
class Encoder;
}

namespace Shardmill {

class InstrumentEventContent {
public:
    virtual ~InstrumentEventContent() = default;

    // The instrument family of the content.
    virtual InstrumentType instrumentType() const = 0;
    // The content's keyed coded form.
    virtual void encode(Support::Encoder& encoder) const = 0;

protected:
    InstrumentEventContent() = default;
    InstrumentEventContent(const InstrumentEventContent&) = default;
    InstrumentEventContent& operator=(const InstrumentEventContent&) = default;
};

// A published content; contents are immutable once built.
using InstrumentEventContentPointer = std::shared_ptr<const InstrumentEventContent>;

} // namespace Shardmill
