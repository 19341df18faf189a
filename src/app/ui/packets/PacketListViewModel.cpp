/*
 * Holds the rows of the last reload in packets_ and the shown ones as positions into it in
 * filteredPackets_, so filtering and sorting exchange lists of integers. reloadPackets queues
 * buildRows and setRows; setPacketFilter leads through filterPackets to showRows; sortPackets
 * reorders what is shown. Each replaces its list before it emits filteredPacketsChanged, so a slot
 * sees complete rows. splitAtSelectedPacket moves packets and spectra to a new project and
 * announces a reload. observesPacketFilter_ keeps a filter change during a reload from touching
 * the old rows.
 */
#include "app/ui/packets/PacketListViewModel.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QMetaObject>
#include <QPointer>

#include "PacketHandler/store/PacketData.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"PacketListViewModel">;

template <typename E>
void appendTypeNames(std::vector<std::string>& names) {
    for (E type : Shardmill::PacketTypeList<E>::allTypes()) names.emplace_back(Shardmill::name(type));
}

bool tavoScienceType(Shardmill::TavoPacketType type) {
    return type == Shardmill::TavoPacketType::sciData || type == Shardmill::TavoPacketType::sciFetch;
}
bool rumaScienceType(Shardmill::RumaPacketType type) { return type == Shardmill::RumaPacketType::sciData; }
bool qorScienceType(Shardmill::QORPacketType) { return false; }

// Whether `a` comes before `b` in the column's natural order.
bool precedes(PacketListColumn column, const PacketListTableRow& a, const PacketListTableRow& b) {
    // Equal rows give false both ways round, as the sort algorithms require. The UTC column
    // compares the same stored time as Generation Time, so no date is converted to sort, and
    // packet types go by their text.
    switch (column) {
    case PacketListColumn::packetCount: return a.packetCount < b.packetCount;
    case PacketListColumn::packetGenerationTime:
    case PacketListColumn::packetGenerationTimeUTC: return a.packetGenerationTime < b.packetGenerationTime;
    case PacketListColumn::packetType: return a.packetTypeString < b.packetTypeString;
    case PacketListColumn::sequenceCount: return a.sequenceCount < b.sequenceCount;
    case PacketListColumn::eventNumber: return a.eventNumber < b.eventNumber;
    case PacketListColumn::aid: return a.aid < b.aid;
    case PacketListColumn::eventCount: break;
    }
    return false;
}

// Every "_part<from>" of `name` as "_part<to>".
std::string replacingPart(const std::string& name, int64_t from, int64_t to) {
    // With from 2 and to 3, run_part2 becomes run_part3. The search goes on behind the text just
    // matched in the old name, so inserted text is not searched again.
    const std::string old = "_part" + std::to_string(from);
    const std::string replacement = "_part" + std::to_string(to);
    std::string result;
    size_t start = 0;
    for (size_t found; (found = name.find(old, start)) != std::string::npos; start = found + old.size())
        result.append(name, start, found - start).append(replacement);
    return result.append(name, start);
}

} // namespace

PacketListViewModel::PacketListViewModel(std::shared_ptr<Project> project, QObject* parent)
    : QObject(parent), project_(std::move(project)) {
    sequenceCountColumnWidth_ = project_->source.read() == ProjectSource::dataBase ? 0 : 50;
}

PacketListViewModel::~PacketListViewModel() = default;

void PacketListViewModel::setSelectedPacketID(std::optional<Support::UUID> id) {
    // Setting the same packet again is silent, which ends the round trip between the view's
    // selection and this model.
    if (id == selectedPacketID_) return;
    selectedPacketID_ = id;
    emit selectedPacketIDChanged();
}

// The name is stored and announced first; the rows follow only while observesPacketFilter_ is set.
// During a reload the name is just kept, and setRows puts it back to All.
void PacketListViewModel::setPacketFilter(const std::string& name) {
    if (name == packetFilter_) return;
    packetFilter_ = name;
    emit packetFilterChanged();
    if (observesPacketFilter_) filterPackets(name);
}

void PacketListViewModel::setLoading(bool loading) {
    if (loading == isLoading_) return;
    isLoading_ = loading;
    emit isLoadingChanged(loading);
}

std::string PacketListViewModel::numberOfPacketsText() const {
    return std::to_string(filteredPackets_.size()) + " Packets";
}

// A chosen name comes back through setPacketFilter and is looked up with fromName, so the type
// list must know it.
std::vector<std::string> PacketListViewModel::packetFilterNames() const {
    std::vector<std::string> names{"All"};
    switch (project_->instrumentType()) {
    case Shardmill::InstrumentType::tavo: appendTypeNames<Shardmill::TavoPacketType>(names); break;
    case Shardmill::InstrumentType::qor: appendTypeNames<Shardmill::QORPacketType>(names); break;
    case Shardmill::InstrumentType::ruma: appendTypeNames<Shardmill::RumaPacketType>(names); break;
    case Shardmill::InstrumentType::hek:
    case Shardmill::InstrumentType::unknown: break;
    }
    return names;
}

void PacketListViewModel::updateColumnVisibility(std::optional<bool> isFilteringSciencePackets,
                                                 PacketListColumnVisibility& customization) const {
    // Five columns are decided here; the UTC time, type and sequence count are not entered and so
    // keep the user's choice.
    customization[PacketListColumn::packetCount] = project_->source.read() != ProjectSource::dataBase;
    const bool science = isFilteringSciencePackets.value_or(isFilteringSciencePackets_);
    customization[PacketListColumn::packetGenerationTime] = !science;
    for (auto column : {PacketListColumn::eventNumber, PacketListColumn::aid, PacketListColumn::eventCount})
        customization[column] = science;
}

// The work is queued, so the caller returns with loading on and the rows come in a later turn of
// the event loop. Two calls in a row take generations 1 and 2: the first queued call finds 2 in
// reloadGeneration_ and stops, and only the second builds rows.
void PacketListViewModel::reloadPackets(std::shared_ptr<TimeSetup>) {
    observesPacketFilter_ = false;
    setLoading(true);
    const uint64_t generation = ++reloadGeneration_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation != reloadGeneration_) return; // a later reload is on its way
            setRows(buildRows());
            log()->debug("{} packet rows of project {}", packets_.size(), project_->id.read().uuidString());
        },
        Qt::QueuedConnection);
}

// Makes one row per packet in packet-count order, linking science packets to their events. Without
// a store the result is empty, which setRows shows as an empty table.
std::vector<PacketListTableRow> PacketListViewModel::buildRows() const {
    std::vector<PacketListTableRow> rows;
    const auto store = project_->packetData.read();
    if (!store) return rows;
    const PacketHandler::PacketList list = store->packets();
    const auto spectra = project_->spectra.read();
    // The first spectrum that lists a packet is the packet's event.
    std::unordered_map<Support::UUID, const Events::Spectrum*> eventOf;
    for (const auto& spectrum : spectra) {
        if (!spectrum) continue;
        for (const auto& id : spectrum->packetIDs()) eventOf.emplace(id, spectrum.get());
    }
    struct Event {
        Support::UUID id;
        int64_t count;
    };
    std::unordered_map<const Events::Spectrum*, Event> events;
    rows.reserve(list.size());
    int64_t index = 0;
    for (const auto& packet : list) {
        // The position counts empty entries too, since splitAtSelectedPacket uses it as an index
        // into the store: packet, empty, packet gives rows with 0 and 2.
        const int64_t position = index++;
        if (!packet) continue;
        std::optional<Support::UUID> eventID;
        std::optional<int64_t> eventCount;
        if (packet->isScience() && !eventOf.empty()) {
            if (const auto found = eventOf.find(packet->uuid()); found != eventOf.end()) {
                auto [entry, added] = events.try_emplace(found->second);
                if (added) entry->second = {found->second->uuid(), found->second->eventCount()};
                eventID = entry->second.id;
                eventCount = entry->second.count;
            }
        }
        rows.emplace_back(*packet, position, eventID, eventCount);
    }
    // Stores mostly hold their packets in packet-count order already; else
    // the order is settled on positions and the rows moved once.
    const auto byCount = [](const PacketListTableRow& a, const PacketListTableRow& b) {
        return a.packetCount < b.packetCount;
    };
    if (std::is_sorted(rows.begin(), rows.end(), byCount)) return rows;
    // Counts 5, 3, 4 give the order 1, 2, 0. The stable sort keeps packets with equal counts in
    // store order, and each row is moved out exactly once.
    std::vector<uint32_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return byCount(rows[a], rows[b]); });
    std::vector<PacketListTableRow> sorted;
    sorted.reserve(rows.size());
    for (uint32_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

// Both lists are replaced before the first signal, because the positions in filteredPackets_ are
// only good for the packets_ they were made from. The filter is put back directly, not through
// setPacketFilter, so no filtering runs; filter changes are heeded again only at the end.
void PacketListViewModel::setRows(std::vector<PacketListTableRow> rows) {
    packets_ = std::move(rows);
    filteredPackets_ = allRows();
    setSelectedPacketID(packets_.empty() ? std::nullopt : std::optional(packets_.front().id));
    if (packetFilter_ != "All") {
        packetFilter_ = "All";
        emit packetFilterChanged();
    }
    if (isFilteringSciencePackets_) {
        isFilteringSciencePackets_ = false;
        emit isFilteringSciencePacketsChanged(false);
    }
    emit filteredPacketsChanged();
    setLoading(false);
    observesPacketFilter_ = true;
}

template <typename E>
void PacketListViewModel::showRowsOfType(const std::string& name, E PacketRowFields::*field, bool (*isScience)(E)) {
    // A name unknown to the type list shows all rows. Otherwise the positions of matching rows are
    // collected in packet-count order, so types A, B, A filtered by A give 0 and 2.
    const auto type = Shardmill::PacketTypeList<E>::fromName(name);
    if (!type) {
        showRows(allRows(), false);
        return;
    }
    std::vector<uint32_t> rows;
    for (size_t i = 0; i < packets_.size(); ++i)
        if (packets_[i].*field == *type) rows.push_back(uint32_t(i));
    showRows(std::move(rows), isScience(*type));
}

std::vector<uint32_t> PacketListViewModel::allRows() const {
    std::vector<uint32_t> rows(packets_.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint32_t(i);
    return rows;
}

void PacketListViewModel::filterPackets(const std::string& name) {
    if (name == "All") {
        showRows(allRows(), false);
        return;
    }
    setLoading(true);
    switch (project_->instrumentType()) {
    case Shardmill::InstrumentType::tavo:
        showRowsOfType(name, &PacketRowFields::tavoPacketType, &tavoScienceType);
        break;
    case Shardmill::InstrumentType::qor:
        showRowsOfType(name, &PacketRowFields::qorPacketType, &qorScienceType);
        break;
    case Shardmill::InstrumentType::ruma:
        showRowsOfType(name, &PacketRowFields::rumaPacketType, &rumaScienceType);
        break;
    case Shardmill::InstrumentType::hek:
    case Shardmill::InstrumentType::unknown:
        showRows(allRows(), false);
        break;
    }
}

// Keeps the marked packet if it is among the given positions; else the first row is marked, or
// none when the list is empty. The request to scroll comes after the rows and columns have been
// announced, so that the view scrolls in its new layout.
void PacketListViewModel::showRows(std::vector<uint32_t> rows, bool isFilteringSciencePackets) {
    filteredPackets_ = std::move(rows);
    const bool marked = selectedPacketID_ && std::any_of(filteredPackets_.begin(), filteredPackets_.end(), [&](uint32_t row) {
                            return packets_[row].id == *selectedPacketID_;
                        });
    if (!marked)
        setSelectedPacketID(filteredPackets_.empty() ? std::nullopt
                                                     : std::optional(packets_[filteredPackets_.front()].id));
    emit filteredPacketsChanged();
    if (isFilteringSciencePackets != isFilteringSciencePackets_) {
        isFilteringSciencePackets_ = isFilteringSciencePackets;
        emit isFilteringSciencePacketsChanged(isFilteringSciencePackets);
    }
    if (selectedPacketID_) emit scrollToSubject(*selectedPacketID_);
    setLoading(false);
}

// Only the first comparator counts, and a column that cannot sort leaves the rows alone. The sort
// is stable and starts from the order shown, so sorting by type after generation time keeps the
// times in order within each type.
void PacketListViewModel::sortPackets(const std::vector<PacketListSortComparator>& comparators) {
    if (comparators.empty() || !packetListColumn(comparators.front().column).sortable) return;
    const auto [column, ascending] = comparators.front();
    log()->debug("Sorting packets...");
    auto sorted = filteredPackets_;
    const auto& rows = packets_;
    // Descending swaps the arguments instead of reversing the result, so equal rows keep their
    // order both ways: 1a, 1b, 2 turns into 2, 1a, 1b.
    if (ascending)
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](uint32_t a, uint32_t b) { return precedes(column, rows[a], rows[b]); });
    else
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](uint32_t a, uint32_t b) { return precedes(column, rows[b], rows[a]); });
    log()->debug("... ended sorting");
    filteredPackets_ = std::move(sorted);
    emit filteredPacketsChanged();
    log()->debug("... finished assign");
}

int64_t PacketListViewModel::partNumber() const { return partNumber(project_->projectName.read()); }

// run_part3 gives 3; a name without _part, with text after the digits, or with a number too large
// for 64 bits gives 0, which splitAtSelectedPacket reads as not yet split. The first _part in the
// name counts.
int64_t PacketListViewModel::partNumber(std::string_view projectName) {
    const auto found = projectName.find("_part");
    if (found == std::string_view::npos) return 0;
    std::string_view rest = projectName.substr(found + 5);
    // One sign at most: "+3" is 3, "+-3" no integer.
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '-') return 0;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) return 0;
    return value;
}

// Moves the marked packet and the rows shown after it to a new project. What goes depends on the
// present filter and sort order: rows that are filtered out stay, and "after" is meant in display
// order.
void PacketListViewModel::splitAtSelectedPacket(CorvaleAppModel& appModel) {
    if (!selectedPacketID_) return;
    const auto marked = std::find_if(filteredPackets_.begin(), filteredPackets_.end(),
                                     [&](uint32_t row) { return packets_[row].id == *selectedPacketID_; });
    if (marked == filteredPackets_.end()) return;
    setLoading(true);

    auto newProject = std::make_shared<Project>();
    newProject->update(*project_, true);
    const int64_t part = partNumber();
    const auto store = project_->packetData.read();
    auto newStore = std::make_shared<PacketHandler::PacketData>(project_->instrumentType());

    // Each row knows its packet's position in the store at the reload; a
    // store changed since is searched through a table of first positions,
    // made once. Each position moves once: a row whose packet was taken
    // already (the same packet listed twice) takes the next one of that
    // identifier, or nothing.
    std::vector<Shardmill::PacketPointer> moved;
    std::vector<size_t> positions;
    if (store) {
        const PacketHandler::PacketList list = store->packets();
        std::vector<bool> taken(list.size(), false);
        std::unordered_map<Support::UUID, size_t> positionOf;
        const auto position = [&](const PacketListTableRow& row) -> std::optional<size_t> {
            const auto at = size_t(row.index);
            if (at < list.size() && !taken[at] && list[at] && list[at]->uuid() == row.id) return at;
            if (positionOf.empty()) {
                positionOf.reserve(list.size());
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i]) positionOf.emplace(list[i]->uuid(), i);
            }
            const auto found = positionOf.find(row.id);
            if (found == positionOf.end()) return std::nullopt;
            // An identifier at positions 4 and 9 shows why the scan goes on: the first row takes
            // 4, and the second starts at 4, finds it taken and gets 9.
            for (size_t i = found->second; i < list.size(); ++i)
                if (!taken[i] && list[i] && list[i]->uuid() == row.id) return i;
            return std::nullopt;
        };
        for (auto row = marked; row != filteredPackets_.end(); ++row) {
            const auto at = position(packets_[*row]);
            if (!at) continue;
            taken[*at] = true;
            moved.push_back(list[*at]);
            positions.push_back(*at);
        }
    }
    // No packet has been taken out of the store yet, so giving up needs no more than turning
    // loading off.
    if (moved.empty()) {
        setLoading(false);
        return;
    }
    // The science packets among them decide which spectra go along.
    std::unordered_set<Support::UUID> movedScience;
    for (const auto& packet : moved)
        if (packet->isScience()) movedScience.insert(packet->uuid());
    const size_t movedCount = moved.size();
    newStore->setPackets(std::move(moved));
    // Display order may differ from store order, and the walk below needs ascending positions.
    // They are distinct, as taken lets each be used once.
    if (!std::is_sorted(positions.begin(), positions.end())) std::sort(positions.begin(), positions.end());
    // Closes the gaps in one pass: with five packets and positions 1 and 3, those at 0, 2 and 4
    // move to the front, kept ends at 3 and the rest is cut off.
    store->editPackets([&](PacketHandler::PacketList::Storage& packets) {
        size_t next = 0, kept = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            if (next < positions.size() && positions[next] == i) {
                ++next;
                continue;
            }
            packets[kept++] = std::move(packets[i]);
        }
        packets.resize(kept);
    });
    newProject->packetData.write(newStore);
    log()->info("Moved {} packets to new project", movedCount);

    // A spectrum moves when every packet it lists is a moved science packet
    // (and so does one that lists none).
    std::vector<Project::SpectrumPointer> movedSpectra, keptSpectra;
    for (const auto& spectrum : project_->spectra.read()) {
        const auto ids = spectrum ? spectrum->packetIDs() : std::vector<Support::UUID>();
        const bool moves =
            spectrum && std::all_of(ids.begin(), ids.end(), [&](const auto& id) { return movedScience.contains(id); });
        (moves ? movedSpectra : keptSpectra).push_back(spectrum);
    }
    newProject->spectra.write(movedSpectra);
    if (!movedSpectra.empty()) {
        project_->spectra.write(std::move(keptSpectra));
        log()->info("Moved {} events to new project", movedSpectra.size());
    }

    project_->commands->reset();
    project_->hk->reset();

    // Splitting run gives run_part1 and a new name ending in _part2. A project already named
    // run_part2 keeps its name, and the new one becomes run_part3.
    const std::string name = project_->projectName.read();
    if (part != 0) {
        newProject->projectName.write(replacingPart(name, part, part + 1));
    } else {
        project_->projectName.write(name + "_part1");
        newProject->projectName.write(newProject->projectName.read() + "_part2");
    }
    // The estimate is made after the new project has its packets and spectra; without one, both
    // times stay as they are.
    if (const auto start = newProject->estimatedInstrumentStart()) {
        newProject->instrumentStartTime.write(start->first);
        newProject->instrumentLaunchTime.write(start->second);
    }
    // Each project's data time range follows the packets it now holds.
    newProject->updateDataTimeRange();
    project_->updateDataTimeRange();

    // Loading stays on past the end of this method: the announcement makes the view reload, and
    // setRows turns it off. The new project is complete before it is opened as a document.
    setLoading(true);
    project_->reload->send(std::monostate());
    appModel.createDocument(newProject);
}

} // namespace Corvale
