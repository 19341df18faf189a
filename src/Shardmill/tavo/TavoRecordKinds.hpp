#pragma once
// The Tavo record classes, one per packet type but `undefined`, in the order of
// the packet types: what the factory and the stream extractor make for an APID.

#include "Shardmill/packet/RecordKinds.hpp"
#include "Shardmill/tavo/TavoAdcRegPacket.hpp"
#include "Shardmill/tavo/TavoAdpPacket.hpp"
#include "Shardmill/tavo/science/TavoCatalogListPacket.hpp"
#include "Shardmill/tavo/TavoCmdlogPacket.hpp"
#include "Shardmill/tavo/TavoDumpPacket.hpp"
#include "Shardmill/tavo/TavoDwellPacket.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoEvtlogPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Shardmill/tavo/TavoPmlogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Shardmill/tavo/TavoSwPacket.hpp"
#include "Shardmill/tavo/TavoTablePacket.hpp"

namespace Shardmill {

using TavoRecordKinds =
    RecordKinds<TAVOPacket, TavoStatusPacket, TavoAdpPacket, TavoEvtlogPacket, TavoPmlogPacket, TavoCmdlogPacket,
                TavoHwPacket, TavoSwPacket, TavoDumpPacket, TavoTablePacket, TavoDwellPacket, TavoEvtMsgPacket,
                TavoCatalogListPacket, TavoAdcRegPacket, TavoSciDataPacket, TavoSciFetchPacket, TavoSciCatalogPacket>;

static_assert(TavoRecordKinds::followsTable());

} // namespace Shardmill
