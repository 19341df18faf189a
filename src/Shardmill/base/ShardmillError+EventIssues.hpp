#pragma once
// Which failures of an event's waveform extraction only damage the event and
// which end it. A kept failure joins the event's issues and the content is
// still built (sync, CRC, data type and content, FSW availability, APID,
// missing packets and chunks, data length, event number, fragment merging,
// Rice decoding, metadata, incomplete packet or event, invalid content);
// every other case ends the extraction of that event. Shared by the Tavo and
// Ruma extraction.

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

bool isKeptEventIssue(const ShardmillError& error);

} // namespace Shardmill
