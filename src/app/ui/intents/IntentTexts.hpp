#pragma once
// The labels and help texts of the intent enumerations in the user's
// language: the "Intents" translation context under each case's key, the
// English default where it has no entry (or the case has no key).

#include <QCoreApplication>
#include <QString>

#include "app/intents/IntentEnumeration.hpp"

namespace Corvale::IntentTexts {

inline QString localized(std::string_view key, std::string_view english) {
    const auto fallback = QString::fromUtf8(english.data(), qsizetype(english.size()));
    if (key.empty()) return fallback;
    const std::string keyText(key);
    const auto translated = QCoreApplication::translate("Intents", keyText.c_str());
    return translated == QString::fromUtf8(keyText.c_str()) ? fallback : translated;
}

template <typename E> QString label(E value) {
    const auto& row = IntentEnumeration::row(value);
    return localized(row.labelKey, row.label);
}

template <typename E> QString help(E value) {
    const auto& row = IntentEnumeration::row(value);
    return localized(row.helpKey, row.help);
}

} // namespace Corvale::IntentTexts
