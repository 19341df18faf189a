#pragma once
// The parameter keys of a Tavo science catalog's processed events: each key
// has its name in parameter dictionaries (all lower case except "rawData")
// and an integer raw value (the declaration order, the four variance keys
// left out of the count and numbered 47 to 50 after it). Coded as the raw
// value.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Shardmill/processed/ProcessedEventValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class TavoProcessedEventParameter {
    category,
    eventid,
    eventtime,
    lspost,
    lspre,
    qiamax,
    qianinety,
    qiaten,
    qiclip,
    qidelta,
    qimean,
    qivar,
    qisnr2,
    qitimpact,
    qitmax,
    qitninety,
    qitten,
    qtamax,
    qtaninety,
    qtaten,
    qtclip,
    qtdelta,
    qtmean,
    qtvar,
    qtsnr2,
    qttimpact,
    qttmax,
    qttninety,
    qttten,
    qvamax,
    qvclip,
    qvdelta,
    qvmean,
    qvvar,
    qvsnr2,
    qvtmax,
    rawData,
    tofapeak1,
    tofapeak2,
    tofapeak3,
    tofclip,
    tofdelta,
    tofmean,
    tofvar,
    tofpeakcount,
    tofpost,
    tofpre,
    tofsnr2,
    toftpeak1,
    toftpeak2,
    toftpeak3,
};

namespace TavoProcessedEventParameters {

// The key whose name equals the text exactly (letter case included).
std::optional<TavoProcessedEventParameter> fromKeyName(std::string_view keyName);
// The key whose name equals the text without regard to letter case.
std::optional<TavoProcessedEventParameter> fromKeyNameIgnoringCase(std::string_view keyName);
std::string_view keyName(TavoProcessedEventParameter key);
int64_t rawValue(TavoProcessedEventParameter key);
// An empty array for rawData, the number 0 for every other key.
ProcessedEventValue defaultValue(TavoProcessedEventParameter key);

} // namespace TavoProcessedEventParameters

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoProcessedEventParameter> {
    using T = Shardmill::TavoProcessedEventParameter;
    static constexpr std::array<EnumEntry<T, int64_t>, 51> entries{{
        {T::category, 0, "category"},
        {T::eventid, 1, "eventid"},
        {T::eventtime, 2, "eventtime"},
        {T::lspost, 3, "lspost"},
        {T::lspre, 4, "lspre"},
        {T::qiamax, 5, "qiamax"},
        {T::qianinety, 6, "qianinety"},
        {T::qiaten, 7, "qiaten"},
        {T::qiclip, 8, "qiclip"},
        {T::qidelta, 9, "qidelta"},
        {T::qimean, 10, "qimean"},
        {T::qivar, 47, "qivar"},
        {T::qisnr2, 11, "qisnr2"},
        {T::qitimpact, 12, "qitimpact"},
        {T::qitmax, 13, "qitmax"},
        {T::qitninety, 14, "qitninety"},
        {T::qitten, 15, "qitten"},
        {T::qtamax, 16, "qtamax"},
        {T::qtaninety, 17, "qtaninety"},
        {T::qtaten, 18, "qtaten"},
        {T::qtclip, 19, "qtclip"},
        {T::qtdelta, 20, "qtdelta"},
        {T::qtmean, 21, "qtmean"},
        {T::qtvar, 48, "qtvar"},
        {T::qtsnr2, 22, "qtsnr2"},
        {T::qttimpact, 23, "qttimpact"},
        {T::qttmax, 24, "qttmax"},
        {T::qttninety, 25, "qttninety"},
        {T::qttten, 26, "qttten"},
        {T::qvamax, 27, "qvamax"},
        {T::qvclip, 28, "qvclip"},
        {T::qvdelta, 29, "qvdelta"},
        {T::qvmean, 30, "qvmean"},
        {T::qvvar, 49, "qvvar"},
        {T::qvsnr2, 31, "qvsnr2"},
        {T::qvtmax, 32, "qvtmax"},
        {T::rawData, 33, "rawData"},
        {T::tofapeak1, 34, "tofapeak1"},
        {T::tofapeak2, 35, "tofapeak2"},
        {T::tofapeak3, 36, "tofapeak3"},
        {T::tofclip, 37, "tofclip"},
        {T::tofdelta, 38, "tofdelta"},
        {T::tofmean, 39, "tofmean"},
        {T::tofvar, 50, "tofvar"},
        {T::tofpeakcount, 40, "tofpeakcount"},
        {T::tofpost, 41, "tofpost"},
        {T::tofpre, 42, "tofpre"},
        {T::tofsnr2, 43, "tofsnr2"},
        {T::toftpeak1, 44, "toftpeak1"},
        {T::toftpeak2, 45, "toftpeak2"},
        {T::toftpeak3, 46, "toftpeak3"},
    }};
};
