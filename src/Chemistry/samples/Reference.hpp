#pragma once
// One bibliographic source that the chemistry reference library cites: its
// kind and the usual BibTeX fields, stored as given (nothing is checked or
// normalised; an empty text stays empty, distinct from an absent one).
// Reference libraries keep them in their `references` list; the reference
// database keeps them as rows of "Reference".
//
// Keyed form: all seventeen keys ("id", "type", "key", "author", "journal",
// "publisher", "school", "institution", "organization", "title",
// "booktitle", "note", "year", "volume", "pages", "url", "doi"), absent
// values as null; "id" and "type" are required. Dragged as that JSON under
// "com.tarvik.Chemistry.sourceType". Equal and hashed by `id()` alone.

#include <optional>
#include <string>
#include <string_view>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/samples/ReferenceType.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class Reference : public ChemistryDatabaseItem {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.sourceType";
    static constexpr CodingKeyTable<17> codingKeys{{{
        {"id", 0}, {"type", 1}, {"key", 2}, {"author", 3}, {"journal", 4}, {"publisher", 5}, {"school", 6},
        {"institution", 7}, {"organization", 8}, {"title", 9}, {"booktitle", 10}, {"note", 11}, {"year", 12},
        {"volume", 13}, {"pages", 14}, {"url", 15}, {"doi", 16},
    }}};

    explicit Reference(Support::UUID id = Support::UUID(), ReferenceType type = ReferenceType::article)
        : type(type), id_(id) {}

    const Support::UUID& id() const { return id_; }
    ReferenceType type;
    std::optional<std::string> key;
    std::optional<std::string> author;
    std::optional<std::string> journal;
    std::optional<std::string> publisher;
    std::optional<std::string> school;
    std::optional<std::string> institution;
    std::optional<std::string> organization;
    std::optional<std::string> title;
    std::optional<std::string> booktitle;
    std::optional<std::string> note;
    std::optional<std::string> year;
    std::optional<std::string> volume;
    std::optional<std::string> pages;
    std::optional<std::string> url; // the absolute text of the address
    std::optional<std::string> doi;

    friend bool operator==(const Reference& a, const Reference& b) { return a.id_ == b.id_; }

    void encode(Support::Encoder& encoder) const;
    static Reference decode(const Support::Decoder& decoder);

    // The drag-and-drop form: the keyed form as JSON.
    std::string transferData() const;
    static Reference fromTransferData(std::string_view json);

private:
    Support::UUID id_;
};

} // namespace Chemistry

template <>
struct std::hash<Chemistry::Reference> {
    size_t operator()(const Chemistry::Reference& reference) const noexcept {
        return std::hash<Support::UUID>()(reference.id());
    }
};
