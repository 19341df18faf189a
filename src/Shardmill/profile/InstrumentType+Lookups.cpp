/*
 * Answers questions about an instrument by two routes. Version questions go through withVersions,
 * which switches on the instrument and runs a generic lambda for its version enumeration. Packet
 * names and ADC channels are read from the instrument's row in the profile table. Instruments that
 * lack the thing asked for get an empty list, none, 0 or "Unknown" instead of an error.
 */
#include <string>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"

namespace Shardmill {

namespace {

// Runs `body` with a value of the instrument's version enumeration type, or
// answers `fallback` for instruments without versions.
template <typename Result, typename Body>
Result withVersions(InstrumentType instrument, Result fallback, Body&& body) {
    // The value passed serves only to carry its type, so `body` must not use it: QorFSW{} is 0,
    // while the Qor versions run from 1 to 11. With no default label, a compiler's switch warning
    // can point out an instrument added later.
    switch (instrument) {
    case InstrumentType::tavo: return body(TavoFSW{});
    case InstrumentType::qor: return body(QorFSW{});
    case InstrumentType::ruma: return body(RumaFSW{});
    case InstrumentType::hek:
    case InstrumentType::unknown:
        break;
    }
    return fallback;
}

} // namespace

std::vector<std::string> allFSWVersions(InstrumentType instrument) {
    return withVersions(instrument, std::vector<std::string>{}, []<typename E>(E) { return FSW::allFSWDescriptions<E>(); });
}

std::optional<std::string> fswDescription(InstrumentType instrument, std::optional<int64_t> number) {
    if (!number) return std::nullopt;
    return withVersions(instrument, std::optional<std::string>{}, [&]<typename E>(E) -> std::optional<std::string> {
        const auto version = FSW::fromVersionNumber<E>(*number);
        if (!version) return std::nullopt;
        return std::string(FSW::fswDescription(*version));
    });
}

std::optional<int64_t> fsw(InstrumentType instrument, std::string_view text) {
    return withVersions(instrument, std::optional<int64_t>{}, [&]<typename E>(E) -> std::optional<int64_t> {
        // The lookup by description reports unknown text by throwing; callers get none instead.
        // Exceptions of other types still pass through.
        try {
            return FSW::versionNumber(FSW::fromFSWDescription<E>(text));
        } catch (const ShardmillError&) {
            return std::nullopt;
        }
    });
}

// 0 stands for an instrument without versions; it cannot be mistaken for a Qor version, whose
// numbers start at 1.
int64_t defaultFSWVersion(InstrumentType instrument) {
    return withVersions(instrument, int64_t{0}, []<typename E>(E) { return FSW::defaultVersionNumber<E>(); });
}

std::string defaultFSWDescription(InstrumentType instrument) {
    return withVersions(instrument, std::string("Unknown"),
                        []<typename E>(E) { return std::string(FSW::fswDescription(FSW::defaultVersion<E>())); });
}

std::optional<std::string_view> housekeepingPacketName(InstrumentType instrument) {
    // none: "HEK has no packets yet", "Unknown has no packets yet"
    return instrumentProfile(instrument).housekeepingPacketName;
}

// Qor answers "HK" here as well as for housekeeping, so the name alone does not tell the two kinds
// apart.
std::optional<std::string_view> eventMessagePacketName(InstrumentType instrument) {
    return instrumentProfile(instrument).eventMessagePacketName;
}

std::optional<InstrumentAdcChannel> adcChannel(InstrumentType instrument, int64_t rawValue) {
    const auto& profile = instrumentProfile(instrument);
    // The row's function pointer is null for qor, hek and unknown, so it has to be tested before
    // the call.
    return profile.adcChannel ? profile.adcChannel(rawValue) : std::nullopt;
}

std::optional<InstrumentAdcChannel> adcChannelNamed(InstrumentType instrument, std::string_view name) {
    const auto& profile = instrumentProfile(instrument);
    return profile.adcChannelNamed ? profile.adcChannelNamed(name) : std::nullopt;
}

} // namespace Shardmill
