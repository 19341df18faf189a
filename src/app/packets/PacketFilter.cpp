/*
 * Builds the filters offered for a packet list and tests single packets against them. Fixed kinds
 * come from one shared list, while the APID filters are worked out from the packets at hand by
 * matching their APIDs with the instrument's type list. Testing and labelling both switch on the
 * filter's case, and the carried APID and name matter only for the APID case. The hash at the end
 * has to agree with the equality in the header, since filters serve as keys.
 */
#include "app/packets/PacketFilter.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace Corvale {

namespace {

// Walks the type list and not the set, so the result keeps the list's order however the packets
// arrive. With types numbered 3, 4, 5 and packets of APID 5, 3, 5, the filters are 3 and then 5.
template <typename E>
std::vector<PacketFilter> presentTypes(const std::unordered_set<int64_t>& apids) {
    std::vector<PacketFilter> filters;
    for (E type : Shardmill::PacketTypeList<E>::allTypes()) {
        const int64_t raw = Support::rawValue(type);
        if (apids.contains(raw)) filters.push_back(PacketFilter::apid(raw, std::string(Shardmill::name(type))));
    }
    return filters;
}

} // namespace

PacketFilter PacketFilter::apid(int64_t apid, std::string name) {
    PacketFilter filter(Case::apid);
    filter.apid_ = apid;
    filter.name_ = std::move(name);
    return filter;
}

const std::vector<PacketFilter>& PacketFilter::standardFilters() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<PacketFilter> filters{all(),  science(), catalog(), status(),
                                                   reporting(), dump(), user()};
    return filters;
}

std::vector<PacketFilter> PacketFilter::instrumentFilters(Shardmill::InstrumentType instrument,
                                                          const PacketHandler::PacketList& packets) {
    // The set folds repeated APIDs into one entry and makes the later test per type a single
    // lookup. Null list entries are skipped.
    std::unordered_set<int64_t> apids;
    for (const auto& packet : packets)
        if (packet) apids.insert(packet->apid());
    switch (instrument) {
    case Shardmill::InstrumentType::tavo: return presentTypes<Shardmill::TavoPacketType>(apids);
    case Shardmill::InstrumentType::qor: return presentTypes<Shardmill::QORPacketType>(apids);
    case Shardmill::InstrumentType::ruma: return presentTypes<Shardmill::RumaPacketType>(apids);
    case Shardmill::InstrumentType::hek:
    case Shardmill::InstrumentType::unknown: break;
    }
    return {};
}

std::string PacketFilter::label() const {
    switch (case_) {
    case Case::all: return "All";
    case Case::science: return "Science";
    case Case::catalog: return "Catalog";
    case Case::status: return "Status";
    case Case::reporting: return "Reporting";
    case Case::dump: return "Dump";
    case Case::user: return "User";
    case Case::apid: break;
    }
    return name_;
}

bool PacketFilter::passes(const Shardmill::Packet& packet, std::span<const Support::UUID> userSelection) const {
    switch (case_) {
    case Case::all: return true;
    case Case::science: return packet.isScience();
    case Case::catalog: return packet.isCatalog();
    case Case::status: return packet.isHousekeeping();
    case Case::reporting: return packet.isLog();
    case Case::dump: return packet.isMemory();
    // A linear search per packet. With the default empty selection no packet passes.
    case Case::user: return std::find(userSelection.begin(), userSelection.end(), packet.uuid()) != userSelection.end();
    case Case::apid: return packet.apid() == apid_;
    }
    return false;
}

} // namespace Corvale

size_t std::hash<Corvale::PacketFilter>::operator()(const Corvale::PacketFilter& filter) const noexcept {
    size_t h = std::hash<int>()(int(filter.filterCase()));
    // The other cases carry APID 0 and an empty name, so their case alone tells them apart.
    // Whatever takes part in equality may be mixed in here, but nothing else, or equal filters
    // could hash differently.
    if (filter.filterCase() == Corvale::PacketFilter::Case::apid) {
        h = h * 31 + std::hash<int64_t>()(filter.apidValue());
        h = h * 31 + std::hash<std::string>()(filter.name());
    }
    return h;
}
