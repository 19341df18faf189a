#pragma once
// The packet-kind filter of the document window's packet list: a kind
// (science, catalog, status, reporting, dump), the user's own selection, one
// APID (with the packet type's name it stands for), or everything. A filter
// is its own identity: lists of filters are keyed by the value, two APID
// filters are equal only when APID and name both are. Kinds follow the
// packet's type (Packet::isScience, isCatalog, isHousekeeping, isLog,
// isMemory), so a packet of type `undefined` passes only `all`, `user` and a
// matching APID filter. Filtering keeps the order of the list it is given.
//
//   auto filters = PacketFilter::standardFilters();   // All, Science, ..., User
//   if (PacketFilter::apid(0x590, "Science Transfer").passes(*packet)) ...

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PacketHandler/store/PacketList.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class PacketFilter {
  public:
    // In this order; the position is part of the hash.
    enum class Case { all, science, catalog, status, reporting, dump, user, apid };

    static PacketFilter all() { return PacketFilter(Case::all); }
    static PacketFilter science() { return PacketFilter(Case::science); }
    static PacketFilter catalog() { return PacketFilter(Case::catalog); }
    static PacketFilter status() { return PacketFilter(Case::status); }
    static PacketFilter reporting() { return PacketFilter(Case::reporting); }
    static PacketFilter dump() { return PacketFilter(Case::dump); }
    static PacketFilter user() { return PacketFilter(Case::user); }
    static PacketFilter apid(int64_t apid, std::string name);

    // all, science, catalog, status, reporting, dump, user.
    static const std::vector<PacketFilter>& standardFilters();
    // One APID filter per packet type of the instrument, in the order of its
    // type list, of which some packet's APID equals the type's number; each
    // carries that number and the type's name. None for Hek and unknown.
    static std::vector<PacketFilter> instrumentFilters(Shardmill::InstrumentType instrument,
                                                       const PacketHandler::PacketList& packets);

    Case filterCase() const { return case_; }
    // The APID and name of an APID filter; 0 and "" for the other cases.
    int64_t apidValue() const { return apid_; }
    const std::string& name() const { return name_; }
    // "All", "Science", "Catalog", "Status", "Reporting", "Dump", "User", or the carried name.
    std::string label() const;

    // Whether the packet belongs to the filter; `user` passes the packets
    // whose identifier is in `userSelection`.
    bool passes(const Shardmill::Packet& packet, std::span<const Support::UUID> userSelection = {}) const;

    friend bool operator==(const PacketFilter& a, const PacketFilter& b) {
        return a.case_ == b.case_ && a.apid_ == b.apid_ && a.name_ == b.name_;
    }

  private:
    explicit PacketFilter(Case filterCase) : case_(filterCase) {}

    Case case_;
    int64_t apid_ = 0;
    std::string name_;
};

} // namespace Corvale

template <>
struct std::hash<Corvale::PacketFilter> {
    size_t operator()(const Corvale::PacketFilter& filter) const noexcept;
};
