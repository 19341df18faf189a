#pragma once
// How a domain type declares its record in the remote research database: it
// names its record type `Content` (encodable by the keyed coding layer),
// produces that record with `content()` and names the kind of record with the
// static `contentName()`. Instrument definitions, data sets and the chemistry
// types conform in their own modules; the line-type record conforms as itself.
//
// A conversion that cannot make its record (a material or target that cannot
// be looked up) throws an error the caller sees, normally
// HaldenModelsError::contentConversionFailed; it never ends the program.

#include <concepts>
#include <string_view>

#include "Support/core/coding/Coding.hpp"

namespace HaldenModels {

template <typename T>
concept ContentConvertable = requires(const T& value, Support::Encoder& encoder) {
    typename T::Content;
    { value.content() } -> std::convertible_to<typename T::Content>;
    { T::contentName() } -> std::convertible_to<std::string_view>;
    Support::Coding<typename T::Content>::encode(encoder, value.content());
};

} // namespace HaldenModels
