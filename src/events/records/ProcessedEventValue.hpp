#pragma once
// The value of one processed-event parameter: an integer, a Boolean or a
// double. Each initialiser sets one kind; a decoded value may carry any
// combination, and a reader asks for the kind it expects (another kind reads
// as absent). Keyed form: "integerValue", "boolValue", "doubleValue", all
// three always written, an absent one as null; missing or null reads absent.

#include <cstdint>
#include <optional>

#include "Support/core/coding/Coding.hpp"

namespace Events {

struct ProcessedEventValue {
    std::optional<int64_t> integerValue;
    std::optional<bool> boolValue;
    std::optional<double> doubleValue;

    static ProcessedEventValue integer(int64_t value) { return {value, std::nullopt, std::nullopt}; }
    static ProcessedEventValue boolean(bool value) { return {std::nullopt, value, std::nullopt}; }
    static ProcessedEventValue real(double value) { return {std::nullopt, std::nullopt, value}; }

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encodeOrNil("integerValue", integerValue);
        c.encodeOrNil("boolValue", boolValue);
        c.encodeOrNil("doubleValue", doubleValue);
    }
    static ProcessedEventValue decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        return {c.decodeIfPresent<int64_t>("integerValue"), c.decodeIfPresent<bool>("boolValue"),
                c.decodeIfPresent<double>("doubleValue")};
    }
};

} // namespace Events
