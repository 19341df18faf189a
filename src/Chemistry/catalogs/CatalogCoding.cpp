/*
 * Writes and reads the header values of a catalog through one constant table of function pairs,
 * indexed by HeaderKey. Each pair is built at compile time from a getter, a setter and a fallback,
 * and the getter's return type decides how the value is coded. CatalogCoding comes here for the
 * rows that have no functions of their own, and passes the key text along so that a value can be
 * stored under another name.
 */
#include "Chemistry/catalogs/CatalogCoding.hpp"

#include <array>
#include <string>

namespace Chemistry::CatalogCodingDetail {

namespace {

using Support::KeyedDecodingContainer;
using Support::KeyedEncodingContainer;

// How one header value is written and read; `fallback` gives its value when
// the key is missing (none: the key is always required).
struct HeaderRow {
    void (*encode)(KeyedEncodingContainer&, std::string_view, const CatalogProperties&);
    // The bool makes a missing key an error even where the row has a fallback.
    void (*decode)(const KeyedDecodingContainer&, std::string_view, bool, CatalogProperties&);
};

template <auto get, auto set, auto fallback>
constexpr HeaderRow row() {
    using T = std::remove_cvref_t<decltype((std::declval<const CatalogProperties&>().*get)())>;
    return {[](KeyedEncodingContainer& c, std::string_view key, const CatalogProperties& p) {
                if constexpr (IsOptional<T>::value)
                    c.encodeOrNil(key, (p.*get)());
                else
                    c.encode(key, (p.*get)());
            },
            [](const KeyedDecodingContainer& c, std::string_view key, bool required, CatalogProperties& p) {
                // For an optional value neither `required` nor the fallback is looked at: a
                // missing key sets it to absent.
                if constexpr (IsOptional<T>::value) {
                    (p.*set)(c.decodeIfPresent<typename IsOptional<T>::Value>(key));
                } else if constexpr (std::is_same_v<decltype(fallback), std::nullptr_t>) {
                    (p.*set)(c.decode<T>(key));
                } else {
                    // With "revision" missing, a required row throws from decode, while any other
                    // row gets 1 from its fallback.
                    if (required)
                        (p.*set)(c.decode<T>(key));
                    else if (auto value = c.decodeIfPresent<T>(key))
                        (p.*set)(std::move(*value));
                    else
                        (p.*set)(fallback());
                }
            }};
}

// The fallbacks are functions, called only when a key is missing, so each catalog read without a
// "uuid" gets a different one and "lastSaved" is the time of reading.
Support::UUID freshUUID() { return Support::UUID(); }
std::string machine() { return ChemistryInfo::id(); }
int64_t firstRevision() { return 1; }
Support::Date now() { return Support::Date::now(); }
std::string nobody() { return {}; }
bool no() { return false; }

using P = CatalogProperties;

// In the order of HeaderKey.
constexpr std::array<HeaderRow, 11> rows{{
    row<&P::uuid, &P::setUUID, &freshUUID>(),
    row<&P::createdOn, &P::setCreatedOn, &machine>(),
    row<&P::name, &P::setName, nullptr>(),
    row<&P::identifier, &P::setIdentifier, nullptr>(),
    row<&P::version, &P::setVersion, nullptr>(),
    row<&P::revision, &P::setRevision, &firstRevision>(),
    row<&P::lastSaved, &P::setLastSaved, &now>(),
    row<&P::lastRevisedBy, &P::setLastRevisedBy, &nobody>(),
    row<&P::nameIDL, &P::setNameIDL, nullptr>(),
    row<&P::privateAccess, &P::setPrivateAccess, &no>(),
    row<&P::isDefault, &P::setIsDefault, &no>(),
}};

} // namespace

void encodeHeader(KeyedEncodingContainer& c, std::string_view key, HeaderKey header, const CatalogProperties& catalog) {
    // The index is not checked: HeaderKey::revision is 5 and must find the sixth row. A new key
    // therefore needs its row at the same position, and a larger array size.
    rows[static_cast<size_t>(header)].encode(c, key, catalog);
}

void decodeHeader(const KeyedDecodingContainer& c, std::string_view key, HeaderKey header, bool required,
                  CatalogProperties& catalog) {
    rows[static_cast<size_t>(header)].decode(c, key, required, catalog);
}

} // namespace Chemistry::CatalogCodingDetail
