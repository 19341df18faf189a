/*
 * Brings a project saved by an older build up to date. The stored build text becomes a number, and
 * each step runs when that number lies in its range; text that is not a number counts as 0 and
 * changes nothing. The steps work on the packet store and the spectra, so both must be filled in
 * before updateToCurrentVersion is called. The data set step also serves newly imported projects.
 */
#include <charconv>
#include <limits>
#include <string_view>

#include <algorithm>

#include <fmt/format.h>

#include "Shardmill/ruma/RumaEventPacketData.hpp"
#include "Shardmill/tavo/science/TavoEventPacketData.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"Project+Migration">;

// The acquisition identifier of a Tavo science-data or science-fetch packet
// or a Ruma science-data packet.
std::optional<uint32_t> aid(const Shardmill::Packet& packet) {
    // The identifier belongs to the derived packet classes, so the type is tested at run time; a
    // packet of another class gives none, even if it is a science packet.
    if (const auto* tavo = dynamic_cast<const Shardmill::TavoEventPacketData*>(&packet)) return tavo->aid();
    if (const auto* ruma = dynamic_cast<const Shardmill::RumaEventPacketData*>(&packet)) return ruma->aid();
    return std::nullopt;
}

} // namespace

int64_t Project::buildNumber() const {
    const auto text = projectBuild.read();
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // The sign is already cut off, so a second one, as in "+-5", fails here just as "12a" does. An
    // empty text or a lone sign gives 0 too.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    constexpr uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus.
    // Subtracting as unsigned avoids the overflow a signed negation would have there.
    if (negative) return magnitude > largest + 1 ? 0 : int64_t(0 - magnitude);
    return magnitude > largest ? 0 : int64_t(magnitude);
}

void Project::updateToCurrentVersion() {
    log()->info(" Loaded project {} (saved with Corvale v{} Build {}) ", projectName.read(), projectVersion.read(),
                projectBuild.read());
    const int64_t build = buildNumber();
    // The lower bound keeps out 0, the answer for unreadable text.
    if (build >= 1 && build <= 8) {
        log()->info(" version < 9: Assign packet and event counts...");
        if (const auto store = packetData.read()) {
            store->editPackets([](std::vector<Shardmill::PacketPointer>& packets) {
                // A count is the position in time order, so sorting comes first: times 30, 10, 20
                // get counts 2, 0, 1. Equal times keep their stored order.
                std::stable_sort(packets.begin(), packets.end(), [](const auto& a, const auto& b) {
                    return a->packetGenerationTime() < b->packetGenerationTime();
                });
                // Packets are shared values: a counted packet is a changed copy.
                for (size_t i = 0; i < packets.size(); ++i) {
                    if (packets[i]->packetCount() == int64_t(i)) continue;
                    Shardmill::PacketPointer counted(packets[i]->clone());
                    counted->setPacketCount(int64_t(i));
                    packets[i] = std::move(counted);
                }
            });
        }
        const auto all = spectra.read();
        // Spectra are numbered by their place in the list, unsorted; a null entry is skipped but
        // uses up its number.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]) all[i]->setEventCount(int64_t(i));
    }
    if (build >= 1 && build <= 16) {
        log()->info(" version < 17: Assign dataset identifier...");
        assignDatasetIdentifier();
    }
}

void Project::assignDatasetIdentifier() {
    // A project without a store keeps these two values.
    datasetIdentifier.write(std::nullopt);
    multipleDataSets.write(true);
    const auto store = packetData.read();
    if (!store) return;
    std::vector<uint32_t> identifiers;
    for (const auto& packet : store->packets()) {
        if (!packet->isScience()) continue;
        const auto identifier = aid(*packet);
        if (identifier && std::find(identifiers.begin(), identifiers.end(), *identifier) == identifiers.end())
            identifiers.push_back(*identifier);
    }
    // Identifiers 7 and 9 mean several data sets and leave the identifier empty; 7 alone is
    // stored. With none found, multiple becomes false and the identifier stays empty.
    const bool multiple = identifiers.size() > 1;
    multipleDataSets.write(multiple);
    if (!multiple && !identifiers.empty()) datasetIdentifier.write(int64_t(identifiers.front()));
    log()->info("multiple datasets: {}", multiple);
    if (const auto identifier = datasetIdentifier.read())
        log()->info("dataset identifier: {}", fmt::format("{:08X}", *identifier));
}

} // namespace Corvale
