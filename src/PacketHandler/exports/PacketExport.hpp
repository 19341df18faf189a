#pragma once
// The two telemetry exports of a project: every packet as its JSON text, and
// the science events its packets make up as one JSON array. Both are UTF-8
// without header or trailer. The command line's import and the project's
// Export menu write them through these functions.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Support/core/errors/Error.hpp"

namespace Shardmill {
class Packet;
}

namespace PacketHandler {

// The packets' JSON texts back to back, in order: no separator, no enclosing
// array. A packet that cannot be encoded contributes nothing to the text (the
// file keeps its form) but is counted in `leftOut`, for the caller to report;
// no packets give the empty text.
std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets);
std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets, int64_t& leftOut);
// Appends one packet's part of that text, for writers that stream the export
// packet by packet instead of holding every packet; false (and nothing
// appended) when the packet cannot be encoded.
bool appendPacketJSON(std::string& text, const Shardmill::Packet& packet);
// The report line of packets left out of a packet export, none for 0:
// "3 packets could not be encoded and are missing from the packet export".
std::optional<std::string> packetsLeftOutText(int64_t leftOut);

// The event contents as one JSON array, for a Tavo or Ruma project; none for
// instruments without event records (qor, hek, unknown). Throws
// `ExportError` "Undefined event DTO" when the contents are not all records
// of one kind of the project's instrument (a Tavo list must be all raw
// records or all decoded contents).
std::optional<std::string> scienceEventsJSON(const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                             Shardmill::InstrumentType instrument);

// A failed export: "jsonConversionError" with its text.
class ExportError : public Support::Error {
public:
    explicit ExportError(const std::string& text) : Support::Error("jsonConversionError", text) {}
};

} // namespace PacketHandler
