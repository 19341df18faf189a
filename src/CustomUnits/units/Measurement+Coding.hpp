#pragma once
// The keyed coded form of a measurement, as documents and archives store it:
//   {"value": 2.5, "unit": {"symbol": "km/s",
//                           "converter": {"coefficient": 1000, "constant": 0}}}
// Decoding makes a unit of the measurement's kind from the symbol and the
// converter; a coefficient of zero (or one that is not finite) cannot convert
// anything and fails as data corrupted.

#include <cmath>
#include <memory>
#include <string>

#include "CustomUnits/units/Measurement.hpp"
#include "Support/core/coding/Coding.hpp"

template <typename Kind>
struct Support::Coding<CustomUnits::Measurement<Kind>> {
    static void encode(Encoder& encoder, const CustomUnits::Measurement<Kind>& measurement) {
        auto container = encoder.keyedContainer();
        container.encode("value", measurement.value);
        auto unit = container.nestedKeyedContainer("unit");
        unit.encode("symbol", measurement.unit->symbol());
        auto converter = unit.nestedKeyedContainer("converter");
        converter.encode("coefficient", measurement.unit->converter().coefficient);
        converter.encode("constant", measurement.unit->converter().constant);
    }

    static CustomUnits::Measurement<Kind> decode(const Decoder& decoder) {
        auto container = decoder.keyedContainer();
        const auto value = container.template decode<double>("value");
        auto unit = container.nestedKeyedContainer("unit");
        auto symbol = unit.template decode<std::string>("symbol");
        auto converter = unit.nestedKeyedContainer("converter");
        CustomUnits::UnitConverterLinear linear{converter.template decode<double>("coefficient"),
                                                converter.template decode<double>("constant")};
        if (linear.coefficient == 0 || !std::isfinite(linear.coefficient) || !std::isfinite(linear.constant))
            throw DecodingError::dataCorrupted(
                {converter.codingPath(), "The unit converter of \"" + symbol + "\" cannot convert values."});
        return {value, std::make_shared<const Kind>(std::move(symbol), linear)};
    }
};
