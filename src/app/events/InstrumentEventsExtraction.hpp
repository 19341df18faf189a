#pragma once
// Turns a project's log packets (event log, post-mortem log, command log and
// event message, Tavo and Ruma) into instrument-event rows: every packet is
// decoded through the "Event Message" definition of the project's
// instrument (a Hek or unknown project, which has none, decodes each packet
// through the definition of the packet's own instrument) and gives at most
// one row. The packets decode side by side in chunks (one oneTBB
// `parallel_for`); the rows come back in packet order, then stably sorted
// by ascending instrument time. One packet that cannot be decoded fails the
// whole extraction with its error. The Instrument Events window's model
// takes the definitions on its thread and runs the extraction off it.
//
//   auto definitions = Corvale::InstrumentEventsExtraction::definitions(*project, *resources);
//   auto result = Corvale::InstrumentEventsExtraction::extractRows(definitions, stop);

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "app/events/InstrumentEventsRow.hpp"

namespace Corvale {

class Project;
class Resources;

struct InstrumentEventsExtraction {
    // What one extraction reads, copied once from the project and its resources.
    struct Definitions {
        Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
        // The log packets in store order (none without a packet store).
        std::vector<Shardmill::PacketPointer> packets;
        PacketDecoder::ContentDictionary content;
        PacketDecoder::PacketItemTypes types;
        PacketDecoder::PacketItemStates states;
        PacketDecoder::PacketItemConverters converters;
        PacketDecoder::CommandDictionary commands;
        std::optional<Support::Date> startTime;
        std::optional<double> launchTime;
        std::optional<Support::Date> epoch;
    };

    struct Result {
        std::vector<InstrumentEventsRow> rows;
        // The rows made without a UTC date (no epoch, or no date for their time).
        size_t rowsWithoutDate = 0;
    };

    static Definitions definitions(const Project& project, const Resources& resources);

    // The rows of the definitions' packets; rows without a UTC date are
    // logged in one line for the whole load. Throws the first decoding
    // failure (`PacketDecoderError`), `Support::CancellationError` on a stop.
    // `concurrency` limits the threads (0: all cores).
    static Result extractRows(const Definitions& definitions, std::stop_token stop = {}, int concurrency = 0);

    // The text of the one log line a load writes when rows lack a date.
    static std::string missingDateMessage(size_t rowsWithoutDate, size_t rows);
};

} // namespace Corvale
