/*
 * Numbers the kinds of reference and ties each to a name, a database form and a set of yes-or-no
 * groupings. EnumTable pairs every kind with its raw value, and DatabaseValue writes and reads
 * that value. The groupings overlap and do not cover every kind: an article answers yes to
 * several, a booklet to none. A new kind needs an entry in the enum, in the table and in the texts
 * behind `displayText`.
 */
#pragma once
// The kind of a bibliographic reference: the BibTeX entry types and a few
// kinds of web resource. Coded as its raw value (0 to 16; any other number
// fails to decode) and stored as an INTEGER column, where a number of no kind
// reads as `unpublished`. `displayText` is what lists show.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

// The order matches the raw values in EnumTable and the texts in `displayText`: conference is the
// twelfth kind and has raw value 11. New kinds belong at the end, since stored rows hold these
// numbers.
enum class ReferenceType {
    article, book, booklet, inbook, incollection, inproceedings, manual, masterthesis, phdthesis, proceedings,
    techreport, conference, unpublished, url, electronic, webpage, misc
};

std::string_view displayText(ReferenceType type);

constexpr bool isArticle(ReferenceType t) { return t == ReferenceType::article; }
// Yes for `inproceedings` and `conference`, but no for `proceedings`, the whole volume.
constexpr bool isCollectionOrProceedings(ReferenceType t) {
    return t == ReferenceType::incollection || t == ReferenceType::inproceedings || t == ReferenceType::conference;
}
constexpr bool isUnpublished(ReferenceType t) { return t == ReferenceType::unpublished; }
constexpr bool isArticleBookCollectionOrProceedings(ReferenceType t) {
    return isArticle(t) || t == ReferenceType::book || isCollectionOrProceedings(t);
}
// Not simply the group above with reports added: `inproceedings` answers yes there and no here.
constexpr bool isArticleBookCollectionOrReport(ReferenceType t) {
    return isArticle(t) || t == ReferenceType::book || t == ReferenceType::incollection ||
           t == ReferenceType::techreport || t == ReferenceType::conference;
}
constexpr bool isArticleCollectionOrProceedings(ReferenceType t) { return isArticle(t) || isCollectionOrProceedings(t); }
// `inbook` and `booklet` answer no, while `conference` counts as a collection.
constexpr bool isBookOrCollection(ReferenceType t) {
    return t == ReferenceType::book || t == ReferenceType::incollection || t == ReferenceType::conference;
}
constexpr bool isThesis(ReferenceType t) { return t == ReferenceType::masterthesis || t == ReferenceType::phdthesis; }
constexpr bool isTechReport(ReferenceType t) { return t == ReferenceType::techreport; }
constexpr bool isManual(ReferenceType t) { return t == ReferenceType::manual; }
constexpr bool isWebResource(ReferenceType t) { return t == ReferenceType::url || t == ReferenceType::webpage; }

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::ReferenceType> {
    using E = Chemistry::ReferenceType;
    static constexpr std::string_view name = "ReferenceType";
    static constexpr std::array<EnumEntry<E, int64_t>, 17> entries{{
        {E::article, 0, "article"}, {E::book, 1, "book"}, {E::booklet, 2, "booklet"}, {E::inbook, 3, "inbook"},
        {E::incollection, 4, "incollection"}, {E::inproceedings, 5, "inproceedings"}, {E::manual, 6, "manual"},
        {E::masterthesis, 7, "masterthesis"}, {E::phdthesis, 8, "phdthesis"}, {E::proceedings, 9, "proceedings"},
        {E::techreport, 10, "techreport"}, {E::conference, 11, "conference"}, {E::unpublished, 12, "unpublished"},
        {E::url, 13, "url"}, {E::electronic, 14, "electronic"}, {E::webpage, 15, "webpage"}, {E::misc, 16, "misc"},
    }};
};

template <>
struct Support::DatabaseValue<Chemistry::ReferenceType> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::ReferenceType value) { return rawValue(value); }
    static Chemistry::ReferenceType fromDatabase(int64_t stored) {
        // The unknown number is not kept: a stored 17 has no entry, reads as `unpublished`, and
        // would be written back as 12.
        return fromRaw<Chemistry::ReferenceType>(stored).value_or(Chemistry::ReferenceType::unpublished);
    }
};
