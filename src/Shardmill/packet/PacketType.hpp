#pragma once
// The protocol of each instrument family's packet-type enumeration
// (`RumaPacketType`, `QORPacketType`, `TavoPacketType`), and `PacketType`, a
// value that holds a packet type of any family: the extractor front ends take
// a list of them for the first packet to look for.
//
// A family enumeration conforms by having a `Support::EnumTable` whose raw
// value is the type number (the APID for Ruma and Tavo, -1 for `undefined`)
// and whose text is the short name, a first case `undefined`, and these free
// functions in namespace Shardmill (found by argument-dependent lookup):
//   InstrumentType instrumentType(E)    the family
//   std::string_view shortName(E)       short display name
//   std::string_view description(E)     longer text ("TAVO event log pkt")
//   uint16_t startWord(E)               first 16-bit word of such a packet
//   bool isScience(E), isCatalog(E), isHousekeeping(E), isMemory(E), isLog(E)

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

template <typename E>
concept PacketTypeEnumeration = Support::RawEnumeration<E> && requires(E type) {
    { E::undefined };
    { instrumentType(type) } -> std::same_as<InstrumentType>;
    { shortName(type) } -> std::convertible_to<std::string_view>;
    { description(type) } -> std::convertible_to<std::string_view>;
    { startWord(type) } -> std::same_as<uint16_t>;
    { isScience(type) } -> std::same_as<bool>;
    { isCatalog(type) } -> std::same_as<bool>;
    { isHousekeeping(type) } -> std::same_as<bool>;
    { isMemory(type) } -> std::same_as<bool>;
    { isLog(type) } -> std::same_as<bool>;
};

namespace PacketTypes {

// The first case, in declaration order, whose short name equals `name` exactly.
template <PacketTypeEnumeration E>
std::optional<E> named(std::string_view name) {
    return Support::fromText<E>(name);
}

// Every case in declaration order, `undefined` first.
template <PacketTypeEnumeration E>
std::vector<E> allTypes() {
    return Support::allCases<E>();
}

// The start word of every case but `undefined`, in declaration order.
template <PacketTypeEnumeration E>
std::vector<uint16_t> startWords() {
    std::vector<uint16_t> words;
    for (E type : Support::allCases<E>())
        if (type != E::undefined) words.push_back(startWord(type));
    return words;
}

namespace detail {

struct Snapshot {
    InstrumentType instrument;
    int64_t rawValue;
    std::string_view shortName;
    std::string_view description;
    uint16_t startWord;
    bool isScience, isCatalog, isHousekeeping, isMemory, isLog;
};

template <PacketTypeEnumeration E>
Snapshot snapshot(E type) {
    return {instrumentType(type), static_cast<int64_t>(Support::rawValue(type)), shortName(type), description(type),
            startWord(type), isScience(type), isCatalog(type), isHousekeeping(type), isMemory(type), isLog(type)};
}

} // namespace detail

} // namespace PacketTypes

// A packet type of any family, as the extractor front ends take it.
class PacketType {
public:
    template <PacketTypeEnumeration E>
    PacketType(E type) // any family's type is a PacketType
        : PacketType(PacketTypes::detail::snapshot(type)) {}

    InstrumentType instrumentType() const { return instrumentType_; }
    int64_t rawValue() const { return rawValue_; }
    std::string_view shortName() const { return shortName_; }
    std::string_view name() const { return shortName_; }
    std::string_view description() const { return description_; }
    uint16_t startWord() const { return startWord_; }
    bool isScience() const { return isScience_; }
    bool isCatalog() const { return isCatalog_; }
    bool isHousekeeping() const { return isHousekeeping_; }
    bool isMemory() const { return isMemory_; }
    bool isLog() const { return isLog_; }

    // The family's case, when this is a type of family E.
    template <PacketTypeEnumeration E>
    std::optional<E> as() const {
        if (instrumentType_ != PacketTypes::detail::snapshot(E::undefined).instrument) return std::nullopt;
        return Support::fromRaw<E>(rawValue_);
    }

    friend bool operator==(const PacketType& a, const PacketType& b) {
        return a.instrumentType_ == b.instrumentType_ && a.rawValue_ == b.rawValue_;
    }

private:
    explicit PacketType(const PacketTypes::detail::Snapshot& s)
        : instrumentType_(s.instrument), rawValue_(s.rawValue), shortName_(s.shortName), description_(s.description),
          startWord_(s.startWord), isScience_(s.isScience), isCatalog_(s.isCatalog),
          isHousekeeping_(s.isHousekeeping), isMemory_(s.isMemory), isLog_(s.isLog) {}

    InstrumentType instrumentType_;
    int64_t rawValue_;
    std::string_view shortName_;
    std::string_view description_;
    uint16_t startWord_;
    bool isScience_, isCatalog_, isHousekeeping_, isMemory_, isLog_;
};

} // namespace Shardmill
