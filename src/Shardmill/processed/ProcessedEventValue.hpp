#pragma once
// The value of one keyed parameter of a processed event: a number or an
// array of numbers. Read as an integer (numbers only) or as an array of
// integers (arrays only). No coded form.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"

namespace Shardmill {

class ProcessedEventValue {
public:
    static ProcessedEventValue number(int64_t value) { return ProcessedEventValue(value); }
    static ProcessedEventValue array(std::vector<int64_t> values) { return ProcessedEventValue(std::move(values)); }

    bool isNumber() const { return std::holds_alternative<int64_t>(value_); }
    std::optional<int64_t> integerValue() const;
    std::optional<std::vector<int64_t>> arrayValue() const;
    // The value as a dynamically typed value: an integer or an array of integers.
    Support::CodingValue objectValue() const;

    friend bool operator==(const ProcessedEventValue&, const ProcessedEventValue&) = default;

private:
    explicit ProcessedEventValue(int64_t value) : value_(value) {}
    explicit ProcessedEventValue(std::vector<int64_t> values) : value_(std::move(values)) {}
    std::variant<int64_t, std::vector<int64_t>> value_;
};

} // namespace Shardmill
