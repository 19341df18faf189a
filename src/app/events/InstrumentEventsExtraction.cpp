/*
 * Decodes log packets into rows, chunk by chunk. The definitions method copies the settings and
 * packet pointers out of the project and resources, so extractRows touches neither. extractRows
 * decodes the chunks in parallel, each into its own Part, joins the parts in packet order, and
 * sorts only if some row is earlier than the one before it. An exception in a task, from decoding
 * or a stop, ends the parallel loop and reaches the caller, so no partial result is returned.
 */
#include "app/events/InstrumentEventsExtraction.hpp"

#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"

namespace Corvale {

namespace {

// Packets decoded by one task.
constexpr size_t chunkSize = 512;

// The event-message frame of one instrument compiled once, with where each
// of the row's seven fields lies among its items (-1: not there).
struct EventFrame {
    // Empty when the instrument has no event-message packet or its definition is missing or empty;
    // packets routed to such a frame give no rows.
    std::optional<PacketDecoder::FrameDecoder> frame;
    std::array<int, 7> positions{-1, -1, -1, -1, -1, -1, -1};

    EventFrame(const InstrumentEventsExtraction::Definitions& d, Shardmill::InstrumentType instrument) {
        const auto name = Shardmill::eventMessagePacketName(instrument);
        const auto* items = name ? d.content.find(*name) : nullptr;
        if (!items || items->empty()) return;
        frame.emplace(*items, d.types, d.states, d.converters);
        const auto& compiled = frame->items();
        // For each field the first compiled item of that name wins. If the third field name is the
        // item at index 5, positions[2] is 5 and the fields method reads decoded[5] for it.
        for (size_t f = 0; f < positions.size(); ++f)
            for (size_t i = 0; i < compiled.size(); ++i)
                if (compiled[i].item && compiled[i].item->name == InstrumentEventsRow::fieldNames[f]) {
                    positions[f] = int(i);
                    break;
                }
    }

    // The fields of one decoded packet; false when one is missing.
    bool fields(const std::vector<PacketDecoder::DecodedItem>& decoded, InstrumentEventsRow::Fields& out) const {
        static const std::string error = "Error";
        std::array<const PacketDecoder::DecodedItem*, 7> found{};
        for (size_t f = 0; f < found.size(); ++f) {
            // A field that the definition lacks, or that lies beyond the decoded items, drops the
            // whole row.
            if (positions[f] < 0 || size_t(positions[f]) >= decoded.size()) return false;
            found[f] = &decoded[size_t(positions[f])];
        }
        // Unreadable numbers become -1 and keep the row, as an unreadable type becomes "Error"; a
        // type that decoded without a state text gives no row.
        const auto raw = [](const PacketDecoder::DecodedItem* d) { return d->isError() ? int64_t(-1) : d->rawValue; };
        const auto* id = found[2];
        if (id->isError()) out.type = error;
        else if (id->kind == PacketDecoder::DecodedItem::Kind::state && id->state) out.type = *id->state;
        else return false;
        out.seconds = raw(found[0]);
        out.ticks = raw(found[1]);
        for (size_t p = 0; p < 4; ++p) out.parameters[p] = raw(found[3 + p]);
        return true;
    }
};

} // namespace

InstrumentEventsExtraction::Definitions InstrumentEventsExtraction::definitions(const Project& project,
                                                                                const Resources& resources) {
    Definitions d;
    d.instrument = project.instrumentType();
    if (const auto store = project.packetData.read()) d.packets = store->logPackets();
    // Removing null packets here lets extractRows dereference each entry without a check. Packets
    // the decoder does not adopt go too, and so give neither a row nor an error.
    std::erase_if(d.packets, [](const Shardmill::PacketPointer& packet) {
        return !packet || !PacketDecoder::DecoderPacket::adopts(*packet);
    });
    d.content = resources.packets.read();
    d.types = resources.types.read();
    d.states = resources.states.read();
    d.converters = resources.converters.read();
    d.commands = resources.commands.read();
    d.startTime = project.instrumentStartTime.read();
    d.launchTime = project.instrumentLaunchTime.read();
    d.epoch = project.instrumentClockEpoch.read();
    return d;
}

InstrumentEventsExtraction::Result InstrumentEventsExtraction::extractRows(const Definitions& d, std::stop_token stop,
                                                                           int concurrency) {
    Result result;
    if (d.packets.empty()) return result;
    using Shardmill::InstrumentType;
    // Two frames are prepared so that frameOf can choose per packet: in a Hek or unknown project
    // Ruma packets take the Ruma frame and all others the Tavo one.
    const bool ownFrames = d.instrument == InstrumentType::hek || d.instrument == InstrumentType::unknown;
    const EventFrame projectFrame(d, ownFrames ? InstrumentType::tavo : d.instrument);
    const EventFrame rumaFrame(d, ownFrames ? InstrumentType::ruma : d.instrument);
    const auto frameOf = [&](const Shardmill::Packet& packet) -> const EventFrame& {
        return ownFrames && packet.instrumentType() == InstrumentType::ruma ? rumaFrame : projectFrame;
    };

    const size_t count = d.packets.size();
    // Filtered once, so that rows can take a command without checking its type. Shared ownership
    // lets the rows keep the dictionary alive after this function returns.
    const auto commands =
        std::make_shared<const PacketDecoder::CommandDictionary>(InstrumentEventsRow::tavoCommands(d.commands));
    // Each chunk of packets keeps its rows apart, in packet order, and
    // whether they are in time order already.
    struct Part {
        std::vector<InstrumentEventsRow> rows;
        bool sorted = true;
        size_t offset = 0;
        size_t withoutDate = 0;
    };
    // Rounds up so that a partly filled last chunk counts: 1300 packets give 1811 / 512 = 3
    // chunks, the last holding 276.
    const size_t chunkCount = (count + chunkSize - 1) / chunkSize;
    // Sized before the loop, with each task writing only to its own slot, so no lock is needed.
    std::vector<Part> parts(chunkCount);
    const auto run = [&](const auto& work) {
        if (concurrency > 0) {
            tbb::task_arena arena(concurrency);
            arena.execute(work);
        } else {
            work();
        }
    };
    run([&] {
        tbb::parallel_for(size_t(0), chunkCount, [&](size_t chunk) {
            // Asked once per chunk, so a task already running may finish up to 512 packets before
            // a stop takes effect.
            if (stop.stop_requested()) throw Support::CancellationError();
            auto& part = parts[chunk];
            // Reused for the packets of the chunk; no field passes from one packet to the next,
            // because the fields method returns true only after setting every field.
            std::vector<PacketDecoder::DecodedItem> decoded;
            InstrumentEventsRow::Fields fields;
            // The chunk's own holder of the dictionary, counted by its rows alone.
            const std::shared_ptr<const void> keeper =
                std::make_shared<std::shared_ptr<const PacketDecoder::CommandDictionary>>(commands);
            const size_t end = std::min(count, (chunk + 1) * chunkSize);
            for (size_t i = chunk * chunkSize; i < end; ++i) {
                const auto& packet = *d.packets[i];
                const auto& frame = frameOf(packet);
                if (!frame.frame) continue;
                frame.frame->decode(packet.data(), decoded);
                if (decoded.empty() || !frame.fields(decoded, fields)) continue;
                part.rows.push_back(InstrumentEventsRow::fromTavoFields(fields, packet.uuid(), d.startTime,
                                                                        d.launchTime, d.epoch, *commands, keeper));
                const auto& row = part.rows.back();
                if (!row.utc) ++part.withoutDate;
                // Comparing neighbours is enough to know that the chunk is in order; equal times
                // count as in order.
                if (part.rows.size() > 1 && row.instrumentTime < part.rows[part.rows.size() - 2].instrumentTime)
                    part.sorted = false;
            }
        });
    });
    // Catches a stop that came after the last chunk had begun. From here on the work runs to its
    // end.
    if (stop.stop_requested()) throw Support::CancellationError();

    // The rows in packet order, then stably in time order: when the chunks
    // are each in order and follow each other, that is the packet order.
    size_t total = 0;
    bool sorted = true;
    const InstrumentEventsRow* last = nullptr;
    for (auto& part : parts) {
        // Running totals: parts of 3, 0 and 5 rows start at 0, 3 and 3. These ranges do not
        // overlap, so the parts can be moved into place in parallel.
        part.offset = total;
        total += part.rows.size();
        result.rowsWithoutDate += part.withoutDate;
        sorted = sorted && part.sorted;
        if (!part.rows.empty()) {
            // Empty parts leave last alone, so the check across chunk borders compares rows that
            // really follow each other.
            if (last && part.rows.front().instrumentTime < last->instrumentTime) sorted = false;
            last = &part.rows.back();
        }
    }
    std::vector<InstrumentEventsRow> ordered(total);
    run([&] {
        tbb::parallel_for(size_t(0), chunkCount, [&](size_t chunk) {
            auto& part = parts[chunk];
            std::move(part.rows.begin(), part.rows.end(), ordered.begin() + std::ptrdiff_t(part.offset));
        });
    });
    if (sorted) {
        result.rows = std::move(ordered);
    } else {
        // Sorted by time and then by place, which keeps rows of equal time in packet order.
        std::vector<std::pair<double, uint32_t>> keys(total);
        // parallel_sort is not stable, so the index breaks ties: times 5, 3, 5 sort to (3, 1), (5,
        // 0), (5, 2). The index is held in 32 bits, which bounds the number of rows.
        for (size_t i = 0; i < total; ++i) keys[i] = {ordered[i].instrumentTime, uint32_t(i)};
        run([&] { tbb::parallel_sort(keys.begin(), keys.end()); });
        result.rows.resize(total);
        run([&] {
            // Each index occurs once in keys, so no row is moved from twice.
            tbb::parallel_for(size_t(0), total, [&](size_t i) { result.rows[i] = std::move(ordered[keys[i].second]); });
        });
    }
    // One line for the whole load, not one per row.
    if (result.rowsWithoutDate > 0)
        Support::namedLogger<"InstrumentEventsRow">()->error(missingDateMessage(result.rowsWithoutDate, result.rows.size()));
    return result;
}

std::string InstrumentEventsExtraction::missingDateMessage(size_t rowsWithoutDate, size_t rows) {
    return fmt::format("{} of {} instrument events have no UTC date: epoch or utc is nil", rowsWithoutDate, rows);
}

} // namespace Corvale
