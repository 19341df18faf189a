#pragma once
// Lets shared fit parameters take part in the keyed coding layer, so records
// can hold `std::shared_ptr<ParameterInfo>` members and lists of them.

#include <memory>

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/Coding.hpp"

template <>
struct Support::Coding<std::shared_ptr<NumericalMethods::ParameterInfo>> {
    static void encode(Encoder& encoder, const std::shared_ptr<NumericalMethods::ParameterInfo>& value) {
        if (value)
            value->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<NumericalMethods::ParameterInfo> decode(const Decoder& decoder) {
        return NumericalMethods::ParameterInfo::decode(decoder);
    }
};
