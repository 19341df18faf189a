#pragma once
// The keyed form of the chemistry catalogs, written once. A kind lists its
// keys in the order it writes them, each a row: a header value of
// CatalogProperties (under its own name or another), required on reading or
// given its fallback when missing, or one of the kind's own values:
//
//   std::span<const CatalogField<ClusterTypeLibrary>> ClusterTypeLibrary::codingFields() {
//       using F = CatalogField<ClusterTypeLibrary>;
//       static constexpr F fields[]{
//           F::header(HeaderKey::uuid),           // missing: a fresh UUID
//           F::required(HeaderKey::name),         // missing: keyNotFound
//           ...
//           F::own<&ClusterTypeLibrary::catalogItems, &ClusterTypeLibrary::setCatalogItems>("catalogItems"),
//       };
//       return fields;
//   }
//
// Writing follows the rows; an absent optional is written as null. Reading
// follows the rows too, into a fresh catalog (`Kind::blank()` when the kind
// has it), and then lets the kind finish it (`finishDecoding()`). A header
// value read with its fallback: "uuid" a fresh UUID, "createdOn" this
// machine's identifier, "revision" 1, "lastSaved" now, "lastRevisedBy" the
// empty text, the flags false, "nameIDL" absent; "name", "identifier" and
// "version" have none and are always required. An own value is required
// unless it is optional (missing or null: absent) or `defaulted` (missing:
// its type's default).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "Chemistry/catalogs/CatalogProperties.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Chemistry {

// The values of the catalog header as coding keys.
enum class HeaderKey : uint8_t {
    uuid, createdOn, name, identifier, version, revision, lastSaved, lastRevisedBy, nameIDL, privateAccess, isDefault
};

namespace CatalogCodingDetail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

void encodeHeader(Support::KeyedEncodingContainer& c, std::string_view key, HeaderKey header,
                  const CatalogProperties& catalog);
void decodeHeader(const Support::KeyedDecodingContainer& c, std::string_view key, HeaderKey header, bool required,
                  CatalogProperties& catalog);

constexpr std::string_view headerKeyText(HeaderKey header) {
    constexpr std::string_view texts[]{"uuid",      "createdOn",     "name",    "identifier",
                                       "version",   "revision",      "lastSaved", "lastRevisedBy",
                                       "nameIDL",   "privateAccess", "isDefault"};
    return texts[static_cast<size_t>(header)];
}

} // namespace CatalogCodingDetail

// One key of a kind's keyed form.
template <typename Kind>
struct CatalogField {
    using Encode = void (*)(Support::KeyedEncodingContainer&, std::string_view, const Kind&);
    using Decode = void (*)(const Support::KeyedDecodingContainer&, std::string_view, Kind&);

    std::string_view key;
    Encode encode = nullptr; // none: the header value `headerKey`
    Decode decode = nullptr;
    HeaderKey headerKey = HeaderKey::uuid;
    bool isRequired = false;

    // A header value under its own name or `key`, given its fallback when missing.
    static constexpr CatalogField header(HeaderKey value, std::string_view key = {}) {
        return {key.empty() ? CatalogCodingDetail::headerKeyText(value) : key, nullptr, nullptr, value, false};
    }
    // A header value that must be there.
    static constexpr CatalogField required(HeaderKey value, std::string_view key = {}) {
        auto field = header(value, key);
        field.isRequired = true;
        return field;
    }
    // One of the kind's values, through its getter and setter.
    template <auto get, auto set>
    static constexpr CatalogField own(std::string_view key) {
        using T = std::remove_cvref_t<decltype((std::declval<const Kind&>().*get)())>;
        if constexpr (CatalogCodingDetail::IsOptional<T>::value) {
            using V = typename CatalogCodingDetail::IsOptional<T>::Value;
            return {key,
                    [](Support::KeyedEncodingContainer& c, std::string_view k, const Kind& kind) {
                        c.encodeOrNil(k, (kind.*get)());
                    },
                    [](const Support::KeyedDecodingContainer& c, std::string_view k, Kind& kind) {
                        (kind.*set)(c.decodeIfPresent<V>(k));
                    }};
        } else {
            return {key,
                    [](Support::KeyedEncodingContainer& c, std::string_view k, const Kind& kind) {
                        c.encode(k, (kind.*get)());
                    },
                    [](const Support::KeyedDecodingContainer& c, std::string_view k, Kind& kind) {
                        (kind.*set)(c.decode<T>(k));
                    }};
        }
    }
    // One of the kind's values that reads as its type's default when missing.
    template <auto get, auto set>
    static constexpr CatalogField defaulted(std::string_view key) {
        using T = std::remove_cvref_t<decltype((std::declval<const Kind&>().*get)())>;
        return {key,
                [](Support::KeyedEncodingContainer& c, std::string_view k, const Kind& kind) {
                    c.encode(k, (kind.*get)());
                },
                [](const Support::KeyedDecodingContainer& c, std::string_view k, Kind& kind) {
                    (kind.*set)(c.decodeIfPresent<T>(k).value_or(T{}));
                }};
    }
};

// Writing and reading a kind by its rows.
template <typename Kind>
struct CatalogCoding {
    static void encode(const Kind& catalog, Support::Encoder& encoder) {
        auto c = encoder.keyedContainer();
        for (const auto& field : Kind::codingFields()) {
            if (field.encode)
                field.encode(c, field.key, catalog);
            else
                CatalogCodingDetail::encodeHeader(c, field.key, field.headerKey, catalog);
        }
    }
    static std::shared_ptr<Kind> decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        std::shared_ptr<Kind> made;
        if constexpr (requires { Kind::blank(); })
            made = Kind::blank();
        else
            made = std::make_shared<Kind>();
        for (const auto& field : Kind::codingFields()) {
            if (field.decode)
                field.decode(c, field.key, *made);
            else
                CatalogCodingDetail::decodeHeader(c, field.key, field.headerKey, field.isRequired, *made);
        }
        if constexpr (requires { made->finishDecoding(); }) made->finishDecoding();
        return made;
    }
};

} // namespace Chemistry

// A catalog read from a keyed coding is a new shared object.
template <typename Kind>
struct Support::Coding<std::shared_ptr<Kind>, std::enable_if_t<std::is_base_of_v<Chemistry::CatalogProperties, Kind>>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Kind>& value) { value->encode(encoder); }
    static std::shared_ptr<Kind> decode(const Decoder& decoder) { return Kind::decode(decoder); }
};
