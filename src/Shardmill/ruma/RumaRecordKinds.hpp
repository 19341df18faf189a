#pragma once
// The Ruma record classes, one per packet type but `undefined`, in the order of
// the packet types: what the factory and the stream extractor make for an APID.

#include "Shardmill/packet/RecordKinds.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"

namespace Shardmill {

using RumaRecordKinds =
    RecordKinds<RumaPacket, RumaAutonomyPacket, RumaAnalogHKPacket, RumaEvtlogPacket, RumaPmlogPacket,
                RumaCmdlogPacket, RumaHwPacket, RumaSwPacket, RumaDumpPacket, RumaTablePacket, RumaDwellPacket,
                RumaEvtMsgPacket, RumaAdcRegPacket, RumaSciDataPacket>;

static_assert(RumaRecordKinds::followsTable());

} // namespace Shardmill
