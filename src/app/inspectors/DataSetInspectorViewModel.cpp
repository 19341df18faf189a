/*
 * Fills the data set inspector's texts from a project when the view model is constructed. File
 * name, size and dates come from the project itself, the packet total and the count for each type
 * from its packet store. Without a store the total is a dash and the type counts are not touched.
 * The counting is one template, instantiated for the packet family of the project's instrument.
 */
#include "app/inspectors/DataSetInspectorViewModel.hpp"

#include <limits>

#include "Shardmill/qor/QORPacket.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "app/events/ByteCountFormatter.hpp"
#include "app/project/Project.hpp"
#include "app/time/DateFormat.hpp"

namespace Corvale {

namespace {

// The key under which a file's attributes record its size.
constexpr const char* fileSizeKey = "NSFileSize";

// Gives 0 for missing attributes, a missing size or a value that is no integer, so an unknown size
// looks the same as an empty file.
int64_t recordedFileSize(const std::optional<std::map<std::string, Support::CodingValue>>& attributes) {
    if (!attributes) return 0;
    const auto found = attributes->find(fileSizeKey);
    if (found == attributes->end()) return 0;
    const auto& value = found->second;
    if (value.kind() == Support::CodingValue::Kind::integer) return value.integer();
    // A size may be recorded unsigned; one above the signed maximum would not survive the
    // conversion and counts as unknown.
    if (value.kind() == Support::CodingValue::Kind::unsignedInteger &&
        value.unsignedInteger() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(value.unsignedInteger());
    return 0;
}

// Each type of the family, in declaration order, with the number of the
// family's packets of that type, when there are any.
template <typename FamilyPacket, typename Type>
std::vector<std::pair<std::string, std::string>> countTypes(const PacketHandler::PacketList& packets) {
    const auto& types = Shardmill::PacketTypeList<Type>::allTypes();
    // Runs parallel to the type list: counts[i] belongs to types[i].
    std::vector<size_t> counts(types.size(), 0);
    for (const auto& packet : packets) {
        const auto* member = dynamic_cast<const FamilyPacket*>(packet.get());
        // Packets of another family are passed over, so the counts can add up to less than the
        // total number of packets.
        if (!member) continue;
        const auto index = Shardmill::caseIndex(member->packetType());
        if (index < counts.size()) ++counts[index];
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Types without packets are left out: counts of 3, 0 and 5 give two pairs, the first type with
    // "3" and the third with "5".
    for (size_t i = 0; i < types.size(); ++i)
        if (counts[i] > 0) pairs.emplace_back(std::string(Shardmill::name(types[i])), std::to_string(counts[i]));
    return pairs;
}

} // namespace

DataSetInspectorViewModel::DataSetInspectorViewModel(std::shared_ptr<Project> project_) : project(std::move(project_)) {
    // From here on the member is used, since the parameter has been moved from.
    const ByteCountFormatter bytes;
    const auto url = project->projectURL.read();
    if (url) {
        const auto name = url->filename().string();
        // Cut at the first dot, not the last: "Run.v2.dat" shows as "Run". A name without a dot is
        // kept whole, because find() then returns npos.
        fileName = name.substr(0, name.find('.'));
    } else {
        fileName = "-";
    }
    fileSize = bytes.string(recordedFileSize(project->fileAttributes.read()));
    created = makeDateFormatter(DateFormat::dayMonthShort).string(project->projectGenerated.read());
    modified = makeDateFormatter(DateFormat::dayMonthShort).string(project->projectLastChanged.read());

    const auto store = project->packetData.read();
    if (!store) {
        numberOfPackets = "-";
        return;
    }
    hasPackets = true;
    const auto packets = store->packets();
    numberOfPackets = std::to_string(packets.size());
    // Each family has its own packet class and type enumeration, so the instrument chooses the
    // instantiation at run time.
    switch (project->instrumentType()) {
    case Shardmill::InstrumentType::tavo:
        numberOfPacketTypes = countTypes<Shardmill::TAVOPacket, Shardmill::TavoPacketType>(packets);
        break;
    case Shardmill::InstrumentType::qor:
        numberOfPacketTypes = countTypes<Shardmill::QORPacket, Shardmill::QORPacketType>(packets);
        break;
    case Shardmill::InstrumentType::ruma:
        numberOfPacketTypes = countTypes<Shardmill::RumaPacket, Shardmill::RumaPacketType>(packets);
        break;
    // Other instruments show the total without a breakdown by type.
    default:
        break;
    }
}

} // namespace Corvale
