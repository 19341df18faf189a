#pragma once
// The one coder of the remote databases' records. A record is a plain
// aggregate that lists its fields once, in declaration order, with their JSON
// keys (the exchanged field names, misspellings included):
//
//   struct HaldenCompositionTypeDTO {
//       std::optional<Support::UUID> id;
//       std::optional<std::string> name;
//       ...
//       static constexpr auto fields() {
//           return std::tuple(field("id", &HaldenCompositionTypeDTO::id),
//                             field("name", &HaldenCompositionTypeDTO::name), ...);
//       }
//   };
//
// A field whose member is a std::optional is optional, every other field is
// required. Reading takes the fields in table order: a required field must be
// present (keyNotFound naming it) and not null (valueNotFound); an optional
// field reads a missing key or null as absent. The first failure ends the
// read and keeps its coding path through nested records and arrays, so the
// caller gets the whole record or the error. Keys the table does not list are
// ignored. Writing puts required fields always (empty arrays as []) and
// optional fields only when present, never as null. The coder's value forms
// apply: UUIDs as upper-case text (read in either case), dates per the coder's
// date strategy (the remote databases use milliseconds since 1970), bytes as
// Base64, maps with UUID keys as arrays alternating key and value; a Double
// that is not finite cannot be written in JSON.

#include <string_view>
#include <tuple>

#include "Support/core/coding/Coding.hpp"

namespace HaldenModels {

template <typename Record, typename Member> struct Field {
    using RecordType = Record;
    using MemberType = Member;
    static constexpr bool required = !Support::isOptional<Member>;

    std::string_view key;
    Member Record::*member;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
    return {key, member};
}

template <typename R>
concept KeyedRecord = requires {
    R::fields();
};

// Calls `body(field)` for every field of R in table order.
template <KeyedRecord R, typename F> constexpr void forEachField(F&& body) {
    std::apply([&](const auto&... fields) { (body(fields), ...); }, R::fields());
}

// The coder of one record. Its functions are not inline: a record's header
// declares `extern template struct HaldenModels::RecordCoder<Record>;` and
// one source file of its library instantiates it (remote-model/KeyedRecord.cpp
// for this library's records), so that the files that code a record call the
// one compiled coder instead of compiling it again. Records without that
// declaration (those of one source file) are compiled where they are coded.
template <typename R> struct RecordCoder {
    static void encode(Support::Encoder& encoder, const R& record);
    static R decode(const Support::Decoder& decoder);
};

template <typename R> void RecordCoder<R>::encode(Support::Encoder& encoder, const R& record) {
    auto container = encoder.keyedContainer();
    forEachField<R>([&](const auto& field) { container.encode(field.key, record.*(field.member)); });
}

template <typename R> R RecordCoder<R>::decode(const Support::Decoder& decoder) {
    auto container = decoder.keyedContainer();
    R record{};
    forEachField<R>([&](const auto& field) { container.decode(field.key, record.*(field.member)); });
    return record;
}

} // namespace HaldenModels

namespace Support {

template <HaldenModels::KeyedRecord R> struct Coding<R> {
    static void encode(Encoder& encoder, const R& record) { HaldenModels::RecordCoder<R>::encode(encoder, record); }
    static R decode(const Decoder& decoder) { return HaldenModels::RecordCoder<R>::decode(decoder); }
};

} // namespace Support
