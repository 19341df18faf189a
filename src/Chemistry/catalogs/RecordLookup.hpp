#pragma once
// Finding a record by its identifier (`uuid`, or `id()` for materials and
// references) in a list of records: the first one with
// that identifier, its position, and replacing it in place (never appending).
// No identifier finds nothing.

#include <cstddef>
#include <optional>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace Chemistry {

template <typename Record>
bool hasIdentifier(const Record& record, const Support::UUID& uuid) {
    if constexpr (requires { record.uuid; })
        return record.uuid == uuid;
    else
        return record.id() == uuid;
}

template <typename Record>
std::optional<size_t> firstIndex(const std::vector<Record>& records, const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    for (size_t i = 0; i < records.size(); ++i)
        if (hasIdentifier(records[i], *uuid)) return i;
    return std::nullopt;
}

template <typename Record>
const Record* firstRecord(const std::vector<Record>& records, const std::optional<Support::UUID>& uuid) {
    const auto index = firstIndex(records, uuid);
    return index ? &records[*index] : nullptr;
}

template <typename Record>
void replaceRecord(std::vector<Record>& records, const std::optional<Support::UUID>& uuid,
                   const std::optional<Record>& value) {
    if (!value) return;
    if (const auto index = firstIndex(records, uuid)) records[*index] = *value;
}

} // namespace Chemistry
