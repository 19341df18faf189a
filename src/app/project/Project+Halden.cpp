/*
 * Builds a project from database records, step by step. The instrument is settled first, because
 * its type decides how the packets are rebuilt, how the store is made and whether a clock epoch is
 * derived. The packets then fill the store, the settings or the records decide the data set and
 * the name, and the spectra come last, made from the project as filled so far.
 */
#include "app/project/Project+Halden.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/import/HaldenPacketDTO+Packet.hpp"
#include "app/project/Project+SpectraFromPackets.hpp"
#include "app/project/Project.hpp"
#include "app/settings/SettingsStore.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"Project+Halden">;

// A setting's value of the expected kind, or the default the settings table gives.
int64_t integerSetting(const SettingsStore& settings, std::string_view key, int64_t fallback) {
    const auto value = settings.value(key);
    return value && value->kind() == Support::CodingValue::Kind::integer ? value->integer() : fallback;
}
bool booleanSetting(const SettingsStore& settings, std::string_view key, bool fallback) {
    const auto value = settings.value(key);
    return value && value->kind() == Support::CodingValue::Kind::boolean ? value->boolean() : fallback;
}

} // namespace

std::shared_ptr<Project> makeProject(const std::vector<HaldenModels::HaldenPacketDTO>& records,
                                     SettingsStore& settings) {
    // The calls to front() and the dereferenced result of max_element below need at least one
    // record.
    if (records.empty()) return nullptr;
    auto project = std::make_shared<Project>();
    project->source.write(ProjectSource::dataBase);

    auto spectrometer = std::make_shared<Instruments::Spectrometer>();
    Instruments::load(*spectrometer, records.front().instrumentID);
    project->spectrometerFamily.write(spectrometer->family.read());
    project->spectrometerVersion.write(spectrometer->version.read());
    project->spectrometer.write(spectrometer);
    project->fswVersion.write(integerSetting(settings, "haldenQueryFSW", 9));

    // Taken once, after the spectrometer is set, and used for every record, so a batch is expected
    // to hold a single instrument.
    const auto instrument = project->instrumentType();
    std::vector<Shardmill::PacketPointer> packets;
    packets.reserve(records.size());
    // A record for which packet() gives nothing is skipped, so the store may hold fewer packets
    // than there are records.
    for (const auto& record : records)
        if (auto made = packet(record, instrument)) packets.push_back(std::move(made));
    if (!packets.empty()) {
        // Starting at plus and minus infinity lets the first packet set both ends: times 12, 7 and
        // 9 give 7 and 12. Without packets the range is not written, so the infinities never reach
        // the project.
        double start = std::numeric_limits<double>::infinity(), end = -start;
        for (const auto& p : packets) {
            start = std::min(start, p->packetGenerationTime());
            end = std::max(end, p->packetGenerationTime());
        }
        project->dataStartInstrumentTime.write(start);
        project->dataEndInstrumentTime.write(end);
    }
    auto store = std::make_shared<PacketHandler::PacketData>(instrument);
    store->setPackets(std::move(packets));
    project->packetData.write(std::move(store));

    if (instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma) {
        // The latest record; of equal latest times the first.
        const auto latest = std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a.packetGenerationTime < b.packetGenerationTime;
        });
        // The epoch is the UTC time at which the instrument clock read zero: a clock time of 600
        // seconds at 12:10:00 gives 12:00:00. The search runs over the records, so one that gave
        // no packet counts too.
        const auto epoch = latest->packetGenerationUTCTime.addingTimeInterval(-latest->packetGenerationTime);
        log()->debug("packet UTC: {} SCLK: {:f} -> epoch: {}", latest->packetGenerationUTCTime.iso8601String(true),
                     latest->packetGenerationTime, epoch.iso8601String(true));
        project->instrumentClockEpoch.write(epoch);
        settings.setValue("packetImportInstrumentClockEpoch", Support::CodingValue(epoch));
    }

    const std::string name(Shardmill::description(instrument));
    if (booleanSetting(settings, "haldenQuerySelectAid", false)) {
        const int64_t aid = integerSetting(settings, "haldenQueryAid", 0);
        project->multipleDataSets.write(false);
        project->datasetIdentifier.write(aid);
        // The identifier is padded to eight upper-case hexadecimal digits, so 48879 ends the name
        // with 0000BEEF.
        project->projectName.write(name + "_" + fmt::format("{:08X}", aid));
    } else {
        // Collects the distinct identifiers and passes over records without one. Identifiers 5 and
        // 5 give one data set, 5; 5 and 7 give several and no identifier; none at all gives no
        // identifier and multiple as false.
        std::vector<int64_t> dataSets;
        for (const auto& record : records)
            if (record.datasetIdentifier &&
                std::find(dataSets.begin(), dataSets.end(), *record.datasetIdentifier) == dataSets.end())
                dataSets.push_back(*record.datasetIdentifier);
        project->multipleDataSets.write(dataSets.size() > 1);
        project->datasetIdentifier.write(dataSets.size() == 1 ? std::optional<int64_t>(dataSets[0]) : std::nullopt);
        project->projectName.write(name + "_databaseLoad");
    }

    makeSpectraFromPacketData(*project);
    return project;
}

} // namespace Corvale
