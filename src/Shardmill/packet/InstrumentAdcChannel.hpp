#pragma once
// A housekeeping ADC channel of any instrument, as the rest of the system
// handles it without knowing the instrument: its number, mnemonic, display
// name, physical kind, formatter, valid range and calibration. Made from a
// `RumaAdcChannel` or a `TavoAdcChannel`; `InstrumentType::adcChannel` finds one
// for an instrument. The trend views take `description`, `range` and `scale`.
//
// The per-instrument enumerations answer the static requirements through
// `AdcChannels::fromRawValue<E>`, `fromMnemonic<E>`, `allChannels<E>` and
// `noneChannel<E>`.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/AdcChannelTable.hpp"

namespace Shardmill {

// The channels as cases, declared once for every instrument that carries the
// shared channel table: `HousekeepingAdcChannels<I>::Channel` is instrument I's
// enumeration (`RumaAdcChannel`, `TavoAdcChannel`), numbered 0 to 42 and 1000
// (`none`), stored as its integer raw value.
template <InstrumentType Instrument>
struct HousekeepingAdcChannels {
    enum class Channel : int64_t {
        procChannel0 = 0,
        procChannel1 = 1,
        procChannel2 = 2,
        procChannel3 = 3,
        procChannel4 = 4,
        procChannel5 = 5,
        procChannel6 = 6,
        procChannel7 = 7,
        hvpsChannel0 = 8,
        hvpsChannel1 = 9,
        hvpsChannel2 = 10,
        hvpsChannel3 = 11,
        hvpsChannel4 = 12,
        hvpsChannel5 = 13,
        hvpsChannel6 = 14,
        hvpsChannel7 = 15,
        lvpsAdc0Channel0 = 16,
        lvpsAdc0Channel1 = 17,
        lvpsAdc0Channel2 = 18,
        lvpsAdc0Channel3 = 19,
        lvpsAdc0Channel4 = 20,
        lvpsAdc0Channel5 = 21,
        lvpsAdc0Channel6 = 22,
        lvpsAdc0Channel7 = 23,
        lvpsAdc1Channel0 = 24,
        lvpsAdc1Channel1 = 25,
        lvpsAdc1Channel2 = 26,
        lvpsAdc1Channel3 = 27,
        lvpsAdc1Channel4 = 28,
        lvpsAdc1Channel5 = 29,
        lvpsAdc1Channel6 = 30,
        lvpsAdc1Channel7 = 31,
        lvpsAdc2Channel0 = 32,
        lvpsAdc2Channel1 = 33,
        lvpsAdc2Channel2 = 34,
        lvpsAdc2Channel3 = 35,
        lvpsAdc2Channel4 = 36,
        lvpsAdc2Channel5 = 37,
        lvpsAdc2Channel6 = 38,
        lvpsAdc2Channel7 = 39,
        adc0q = 40,
        adc0i = 41,
        adc1q = 42,
        none = 1000,
    };
};

// The instrument whose channel enumeration E is: every instrument that
// carries the shared channel table names its row here.
template <typename E>
struct AdcChannelFamily;

template <typename E>
    requires std::same_as<E, HousekeepingAdcChannels<InstrumentType::ruma>::Channel>
struct AdcChannelFamily<E> {
    static constexpr InstrumentType instrument = InstrumentType::ruma;
    static constexpr std::string_view typeName = "RumaAdcChannel";
};

template <typename E>
    requires std::same_as<E, HousekeepingAdcChannels<InstrumentType::tavo>::Channel>
struct AdcChannelFamily<E> {
    static constexpr InstrumentType instrument = InstrumentType::tavo;
    static constexpr std::string_view typeName = "TavoAdcChannel";
};

template <typename E>
concept AdcChannelEnumeration = std::is_enum_v<E> && requires { AdcChannelFamily<E>::instrument; };

class InstrumentAdcChannel {
public:
    template <AdcChannelEnumeration E>
    InstrumentAdcChannel(E channel) // any instrument's channel is an InstrumentAdcChannel
        : instrument_(AdcChannelFamily<E>::instrument),
          index_(*AdcChannelTable::indexOf(static_cast<int64_t>(channel))) {}

    // The instrument whose enumeration the channel belongs to (`ruma` or `tavo`).
    InstrumentType instrument() const { return instrument_; }
    // The channel of family E, if this channel is one.
    template <AdcChannelEnumeration E>
    std::optional<E> as() const {
        if (instrument_ != AdcChannelFamily<E>::instrument) return std::nullopt;
        return static_cast<E>(row().rawValue);
    }

    int64_t rawValue() const { return row().rawValue; }
    std::string_view mnemonic() const { return row().mnemonic; }
    // voltage, current, temperature or none.
    InstrumentValue::InstrumentValueType valueType() const { return row().valueType; }
    InstrumentValue::InstrumentValueFormatter formatter() const { return row().formatter; }
    // Their stored raw values.
    int64_t valueTypeRawValue() const { return Support::rawValue(row().valueType); }
    int64_t formatterRawValue() const { return Support::rawValue(row().formatter); }
    // Display scale and unit text of the formatter (1e6 and "µA" for the HVPS currents).
    double scale() const { return InstrumentValue::scale(row().formatter); }
    std::string_view unit() const { return InstrumentValue::unit(row().formatter); }
    // [value at count 0, value at count 4095] for channels 0 to 38, [0, 1] for
    // the trigger levels, empty for the spare channel and `none`.
    std::vector<double> range() const;
    // The display name.
    std::string_view description() const { return row().displayName; }
    bool isNone() const { return row().rawValue == 1000; }
    // The engineering value of a raw count.
    double value(int64_t count) const { return AdcChannelTable::value(index_, count); }
    // The reading of a raw count: type, display name, engineering value,
    // formatter, the count and the mnemonic.
    InstrumentValue::InstrumentValue instrumentValue(int64_t count) const;

    friend bool operator==(const InstrumentAdcChannel& a, const InstrumentAdcChannel& b) {
        return a.instrument_ == b.instrument_ && a.index_ == b.index_;
    }

private:
    const AdcChannelTable::Row& row() const { return AdcChannelTable::rows[index_]; }

    InstrumentType instrument_;
    size_t index_;
};

namespace AdcChannels {

// 0 to 42 give that channel, 1000 `none`, anything else none.
template <AdcChannelEnumeration E>
std::optional<E> fromRawValue(int64_t rawValue) {
    if (!AdcChannelTable::indexOf(rawValue)) return std::nullopt;
    return static_cast<E>(rawValue);
}

// The first of channels 0 to 38 whose mnemonic equals `mnemonic` exactly; the
// spare channel's "LVPSSPAREADC" and "NOT DEFINED" find none.
template <AdcChannelEnumeration E>
std::optional<E> fromMnemonic(std::string_view mnemonic) {
    const auto index = AdcChannelTable::indexOfMnemonic(mnemonic);
    if (!index) return std::nullopt;
    return static_cast<E>(AdcChannelTable::rows[*index].rawValue);
}

// All 44 cases in declaration order.
template <AdcChannelEnumeration E>
std::vector<E> allCases() {
    std::vector<E> cases;
    for (const auto& row : AdcChannelTable::rows) cases.push_back(static_cast<E>(row.rawValue));
    return cases;
}

// The 40 real channels (0 to 39), without the trigger levels and `none`.
template <AdcChannelEnumeration E>
std::vector<InstrumentAdcChannel> allChannels() {
    std::vector<InstrumentAdcChannel> channels;
    for (int64_t raw = 0; raw <= 39; ++raw) channels.emplace_back(static_cast<E>(raw));
    return channels;
}

template <AdcChannelEnumeration E>
InstrumentAdcChannel noneChannel() {
    return InstrumentAdcChannel(static_cast<E>(1000));
}

} // namespace AdcChannels

} // namespace Shardmill

// Every instrument's channel enumeration: named by its type, raw value and
// display name from the shared table.
template <Shardmill::AdcChannelEnumeration E>
struct Support::EnumTable<E> {
    static constexpr std::string_view name = Shardmill::AdcChannelFamily<E>::typeName;
    static constexpr auto entries = Shardmill::AdcChannelTable::enumEntries<E>();
};
