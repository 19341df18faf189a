/*
 * Maps flight-software versions to and from raw numbers, display names, XML folders and instrument
 * readings. Names and numbers come from the enum's EnumTable, so the lookups and lists here follow
 * that table. The lists build on one another, from all cases to supported versions to their names,
 * each made once on first use. Version 7 is in the table, so every route that must refuse it tests
 * for it explicitly.
 */
#include "Shardmill/tavo/TavoFSW.hpp"

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

namespace {
constexpr std::string_view version7Refusal = "FSW version 7 is not supported yet!";
}

namespace TavoFSWs {

std::optional<TavoFSW> fromRaw(int64_t raw) { return Support::fromRaw<TavoFSW>(raw); }

const std::vector<TavoFSW>& allCases() {
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid afterwards.
    static const std::vector<TavoFSW> cases = Support::allCases<TavoFSW>();
    return cases;
}

const std::vector<TavoFSW>& supportedVersions() {
    static const std::vector<TavoFSW> versions = [] {
        std::vector<TavoFSW> list;
        for (auto version : allCases())
            if (version != TavoFSW::version7) list.push_back(version);
        return list;
    }();
    return versions;
}

const std::vector<std::string>& supportedDisplayNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        // Walking supportedVersions keeps both lists in step: index 6 is version 8 in one and "FSW
        // version 8" in the other.
        for (auto version : supportedVersions()) list.emplace_back(fswDescription(version));
        return list;
    }();
    return names;
}

TavoFSW fromFSWDescription(std::string_view text) {
    auto version = Support::fromText<TavoFSW>(text);
    if (!version) throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::string(text));
    // The table lookup accepts "FSW version 7", so this second test is needed, and it gives a
    // message of its own instead of echoing the text.
    if (*version == TavoFSW::version7)
        throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::string(version7Refusal));
    return *version;
}

TavoFSW fromVersionNumber(uint16_t number) {
    // The table has no entry for 0, so without this line a zero would end in the throw at the
    // bottom.
    if (number == 0) return TavoFSW::version1;
    // Must come before fromRaw, which would return version 7 as a valid case.
    if (number == 7) throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::string(version7Refusal));
    if (auto version = fromRaw(number)) return *version;
    throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::to_string(number));
}

} // namespace TavoFSWs

int64_t rawValue(TavoFSW version) { return Support::rawValue(version); }

std::string_view fswDescription(TavoFSW version) { return Support::text(version); }

std::string_view description(TavoFSW version) { return fswDescription(version); }

std::string_view xmlFolderName(TavoFSW version) {
    switch (version) {
    case TavoFSW::version7: return "FSW 7";
    case TavoFSW::version8: return "FSW 8";
    case TavoFSW::version9: return "FSW 9";
    // Covers versions 1 to 6. A version added to the enum also lands here unless it gets its own
    // case.
    default: return "FSW 6";
    }
}

InstrumentValue::InstrumentValue instrumentValue(TavoFSW version) {
    return InstrumentValue::InstrumentValue(InstrumentValue::InstrumentValueType::state, rawValue(version), "tavoFSW",
                                            std::string("FSW"), std::nullopt, std::string(fswDescription(version)),
                                            std::nullopt, InstrumentValue::InstrumentValueFormatter::none);
}

template <>
TavoFSW FSW::fromFSWDescription<TavoFSW>(std::string_view text) {
    return TavoFSWs::fromFSWDescription(text);
}

template <>
std::vector<std::string> FSW::allFSWDescriptions<TavoFSW>() {
    return TavoFSWs::supportedDisplayNames();
}

} // namespace Shardmill
