#pragma once
// The shape every intent enumeration shares: one row per case, in
// declaration order, with its raw value (the case name, compared exactly,
// letter case included), its display title, and the keys and English
// defaults of its button label and help text in the "Intents" string table
// (an empty key: the case has no such text). Each enumeration specialises
// IntentCases with its rows and its type display name; the look-ups below
// read any of them.
//
//   Corvale::IntentEnumeration::fromRaw<Corvale::DataViewer>("waveforms"); // DataViewer::waveforms
//   Corvale::IntentEnumeration::row(Corvale::DialogType::filter).labelKey;   // "DialogIntent.filter.label"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Corvale {

// One case of an intent enumeration.
template <typename E> struct IntentCase {
    E value;
    std::string_view raw;
    std::string_view title;
    std::string_view labelKey;
    std::string_view label;
    std::string_view helpKey;
    std::string_view help;
};

// Specialised by each enumeration: `typeName` and `rows`.
template <typename E> struct IntentCases;

namespace IntentEnumeration {

template <typename E> constexpr const auto& rows() { return IntentCases<E>::rows; }

template <typename E> constexpr const IntentCase<E>& row(E value) {
    for (const auto& row : IntentCases<E>::rows)
        if (row.value == value) return row;
    return IntentCases<E>::rows[0]; // unreachable: every case has a row
}

template <typename E> constexpr std::string_view rawValue(E value) { return row(value).raw; }

// The case whose raw value is exactly `text`; none for any other text.
template <typename E> constexpr std::optional<E> fromRaw(std::string_view text) {
    for (const auto& row : IntentCases<E>::rows)
        if (row.raw == text) return row.value;
    return std::nullopt;
}

// The raw values joined by ", ", for messages that list the valid names.
template <typename E> std::string rawValues() {
    std::string text;
    for (const auto& row : IntentCases<E>::rows) {
        if (!text.empty()) text += ", ";
        text += row.raw;
    }
    return text;
}

} // namespace IntentEnumeration

} // namespace Corvale
