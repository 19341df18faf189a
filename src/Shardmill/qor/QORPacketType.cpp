#include "Shardmill/qor/QORPacketType.hpp"

#include <random>

namespace Shardmill {

namespace {

using T = QORPacketType;

constexpr std::array<std::string_view, 13> packetNames{
    "Undefined",
    "QOR Zero Length Packet",
    "QOR SCIENCE Packet",
    "QOR HK Packet",
    "QOR HRD Packet",
    "QOR SCIENCE2 Packet",
    "QOR SCIENCE3 Packet",
    "QOR SCI3HK Packet",
    "QOR SCIENCE4 Packet",
    "QOR SCI4HK Packet",
    "QOR SCI2HK Packet",
    "QOR MRO Packet",
    "QOR HKHIST Packet",
};

} // namespace

namespace QORPacketTypes {

std::optional<QORPacketType> fromRawValue(int64_t rawValue) { return Support::fromRaw<QORPacketType>(rawValue); }

std::optional<QORPacketType> fromName(std::string_view name) { return Support::fromText<QORPacketType>(name); }

const std::vector<QORPacketType>& allTypes() {
    static const std::vector<QORPacketType> types = Support::allCases<QORPacketType>();
    return types;
}

const std::vector<uint16_t>& startWords() {
    static const std::vector<uint16_t> words = PacketTypes::startWords<QORPacketType>();
    return words;
}

QORPacketType random() {
    static constexpr std::array<QORPacketType, 3> choices{T::hk, T::hrd, T::mro};
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
    return choices[pick(generator)];
}

} // namespace QORPacketTypes

int64_t rawValue(QORPacketType type) { return Support::rawValue(type); }

InstrumentType instrumentType(QORPacketType) { return InstrumentType::qor; }

std::string_view shortName(QORPacketType type) { return Support::text(type); }

std::string_view name(QORPacketType type) { return shortName(type); }

std::string_view packetName(QORPacketType type) { return packetNames[static_cast<size_t>(type)]; }

std::string_view description(QORPacketType type) { return packetName(type); }

uint16_t startWord(QORPacketType type) { return static_cast<uint16_t>(rawValue(type)); }

bool isScience(QORPacketType type) {
    switch (type) {
    case T::science: case T::hrd: case T::science2: case T::science3:
    case T::sci3hk: case T::science4: case T::sci4hk: case T::sci2hk:
        return true;
    default:
        return false;
    }
}

bool isCatalog(QORPacketType) { return false; }

bool isHousekeeping(QORPacketType type) { return type == T::hk || type == T::hkhist; }

bool isMemory(QORPacketType type) { return type == T::mro; }

bool isLog(QORPacketType) { return false; }

} // namespace Shardmill
