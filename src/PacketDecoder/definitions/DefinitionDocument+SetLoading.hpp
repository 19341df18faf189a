/*
 * Loads a list of definition files and folds what the caller's reader finds in each into one map.
 * It relies on the types and includes of DefinitionDocument.hpp, which includes it at its end,
 * after declaring the template. Loading finishes for the whole list before the first reader call,
 * so an unreadable file throws before any entries are built.
 */
#pragma once

#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder {

template <typename Value>
std::map<std::string, Value> loadDefinitionSet(
    const std::vector<std::string>& baseNames, const DefinitionDirectory& directory, std::string_view loaderName,
    int line, std::string_view failurePrefix,
    const std::function<std::map<std::string, Value>(const DefinitionDocument&)>& reader) {
    if (!directory) return {};
    std::vector<DefinitionDocument> documents;
    for (const auto& baseName : baseNames) {
        try {
            if (auto document = DefinitionDocument::load(baseName, directory, loaderName, line))
                documents.push_back(std::move(*document));
        } catch (const DefinitionDocument::ReadFailure& failure) {
            throw PacketDecoderError(PacketDecoderError::Case::extractionError, std::nullopt,
                                     std::string(failurePrefix) + failure.what());
        }
    }
    std::map<std::string, Value> merged;
    for (const auto& document : documents)
        for (auto& [key, value] : reader(document)) merged.insert_or_assign(key, std::move(value));
    return merged;
}

} // namespace PacketDecoder
