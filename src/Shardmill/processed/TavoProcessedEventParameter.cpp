/*
 * Translates parameter keys to and from their names through the enum's table, and supplies a
 * default value for each key.
 */
#include "Shardmill/processed/TavoProcessedEventParameter.hpp"

namespace Shardmill::TavoProcessedEventParameters {

namespace {
// Folds ASCII letters only, independent of locale; other bytes compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

std::optional<TavoProcessedEventParameter> fromKeyName(std::string_view keyName) {
    return Support::fromText<TavoProcessedEventParameter>(keyName);
}

std::optional<TavoProcessedEventParameter> fromKeyNameIgnoringCase(std::string_view keyName) {
    for (const auto& entry : Support::EnumTable<TavoProcessedEventParameter>::entries) {
        // Equal lengths are required first, which also keeps the index within both texts.
        if (entry.text.size() != keyName.size()) continue;
        bool same = true;
        for (size_t i = 0; i < keyName.size() && same; ++i) same = lower(entry.text[i]) == lower(keyName[i]);
        if (same) return entry.value;
    }
    return std::nullopt;
}

std::string_view keyName(TavoProcessedEventParameter key) { return Support::text(key); }

int64_t rawValue(TavoProcessedEventParameter key) { return Support::rawValue(key); }

// The defaults have the same kinds that TavoProcessedEvent::parse stores: an array for rawData, a
// number otherwise.
ProcessedEventValue defaultValue(TavoProcessedEventParameter key) {
    if (key == TavoProcessedEventParameter::rawData) return ProcessedEventValue::array({});
    return ProcessedEventValue::number(0);
}

} // namespace Shardmill::TavoProcessedEventParameters
