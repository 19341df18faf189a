#pragma once
// The content summary of an assembled instrument catalog as the catalog
// extractor publishes it: the instrument it belongs to and its keyed coded
// form. `TavoCatalogContent` is its one kind; subscribers that need the
// fields ask for that kind.

#include <memory>

#include "Shardmill/base/InstrumentType.hpp"

namespace Support {
class Encoder;
}

namespace PacketDecoder {

class InstrumentCatalogContent {
  public:
    virtual ~InstrumentCatalogContent() = default;
    virtual Shardmill::InstrumentType instrumentType() const = 0;
    virtual void encode(Support::Encoder& encoder) const = 0;

  protected:
    InstrumentCatalogContent() = default;
    InstrumentCatalogContent(const InstrumentCatalogContent&) = default;
    InstrumentCatalogContent& operator=(const InstrumentCatalogContent&) = default;
};

// A published content, shared by every subscriber.
using CatalogContentPointer = std::shared_ptr<const InstrumentCatalogContent>;

} // namespace PacketDecoder
