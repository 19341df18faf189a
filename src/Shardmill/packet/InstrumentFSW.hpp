#pragma once
// The protocol of the per-instrument flight-software ("FSW") version
// enumerations `TavoFSW`, `QorFSW` and `RumaFSW`. A version enumeration is an
// `enum class` whose enumerators carry their version number (so `<` orders
// them), with a `Support::EnumTable` whose raw value is that number and whose
// text is the version's display name (`fswDescription`), and a specialisation
// of `InstrumentFSWTraits`:
//
//   template <> struct Shardmill::InstrumentFSWTraits<QorFSW> {
//       static constexpr InstrumentType instrument = InstrumentType::qor;
//       static constexpr QorFSW defaultVersion = QorFSW::version10_0;
//       static constexpr std::string_view xmlRootFolderName = "";
//       static std::optional<std::string_view> xmlFolderName(QorFSW);
//   };
//
// Versions are stored as their integer version number.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

template <typename E>
struct InstrumentFSWTraits; // specialised per version enumeration

template <typename E>
concept InstrumentFSW = Support::RawEnumeration<E> && requires(E version) {
    { InstrumentFSWTraits<E>::instrument } -> std::convertible_to<InstrumentType>;
    { InstrumentFSWTraits<E>::defaultVersion } -> std::convertible_to<E>;
    { InstrumentFSWTraits<E>::xmlRootFolderName } -> std::convertible_to<std::string_view>;
    { InstrumentFSWTraits<E>::xmlFolderName(version) } -> std::same_as<std::optional<std::string_view>>;
};

// Throws `ShardmillError.unsupportedFSW` for `instrument` carrying `text`.
[[noreturn]] void throwUnsupportedFSW(InstrumentType instrument, std::string_view text);

namespace FSW {

// Display name of the version; also its description.
template <InstrumentFSW E>
std::string_view fswDescription(E version) {
    return Support::text(version);
}

// The folder of this version's XML packet definitions inside the instrument's
// root folder; none where the instrument has no definitions (Qor).
template <InstrumentFSW E>
std::optional<std::string_view> xmlFolderName(E version) {
    return InstrumentFSWTraits<E>::xmlFolderName(version);
}

// The version whose display name equals `text` exactly; otherwise throws
// `ShardmillError.unsupportedFSW` with the instrument and `text` unchanged.
template <InstrumentFSW E>
E fromFSWDescription(std::string_view text) {
    if (auto version = Support::fromText<E>(text)) return *version;
    throwUnsupportedFSW(InstrumentFSWTraits<E>::instrument, text);
}

// The version with that number, if there is one.
template <InstrumentFSW E>
std::optional<E> fromVersionNumber(int64_t number) {
    return Support::fromRaw<E>(number);
}

template <InstrumentFSW E>
int64_t versionNumber(E version) {
    return static_cast<int64_t>(Support::rawValue(version));
}

template <InstrumentFSW E>
std::string_view xmlRootFolderName() {
    return InstrumentFSWTraits<E>::xmlRootFolderName;
}

template <InstrumentFSW E>
E defaultVersion() {
    return InstrumentFSWTraits<E>::defaultVersion;
}

// Every case in declaration order.
template <InstrumentFSW E>
std::vector<E> allCases() {
    return Support::allCases<E>();
}

// Display names of all versions in ascending version order.
template <InstrumentFSW E>
std::vector<std::string> allFSWDescriptions() {
    std::vector<E> versions = Support::allCases<E>();
    std::sort(versions.begin(), versions.end());
    std::vector<std::string> texts;
    texts.reserve(versions.size());
    for (E version : versions) texts.emplace_back(fswDescription(version));
    return texts;
}

template <InstrumentFSW E>
int64_t defaultVersionNumber() {
    return versionNumber(defaultVersion<E>());
}

template <InstrumentFSW E>
int64_t currentVersionNumber() {
    return versionNumber(defaultVersion<E>());
}

} // namespace FSW

} // namespace Shardmill
