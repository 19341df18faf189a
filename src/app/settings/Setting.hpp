#pragma once
// One setting of the preference manager, named by its key, with the value
// type that it reads as (std::optional for a setting without a default) and
// whether writing it announces a change to the whole manager.

#include <optional>
#include <string_view>
#include <type_traits>

namespace Corvale {

template <typename T> struct Setting {
    std::string_view key;
    bool announces = false;
};

template <typename T> struct IsOptionalSetting : std::false_type {};
template <typename T> struct IsOptionalSetting<std::optional<T>> : std::true_type {};

} // namespace Corvale
