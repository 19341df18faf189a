#pragma once
// A set of named options held as an unsigned 64-bit mask: option i of the
// option enumeration (its position in the EnumTable) owns bit 2^i, so an
// enumeration may have at most 63 options (checked at compile time). The set
// keeps unnamed bits it was given as a mask, names its options through
// `descriptions` and travels as {"rawValue": mask, "descriptions": [names]};
// on reading, "descriptions" wins over "rawValue" when both are there.
// `HaldenPermissions` (the access rights of an account) is the one user.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace HaldenModels {

// An option enumeration: its raw values are its texts.
template <typename O>
concept OptionSetOption =
    Support::RawEnumeration<O> && std::is_same_v<std::remove_cvref_t<Support::RawValueType<O>>, std::string_view>;

template <typename Derived, OptionSetOption O> class IterableOptionSet {
    static_assert(Support::EnumTable<O>::entries.size() <= 63,
                  "an option set over a 64-bit mask holds at most 63 options (bits 0 to 62)");

  public:
    using Option = O;
    using RawValue = uint64_t;

    constexpr IterableOptionSet() = default;
    constexpr explicit IterableOptionSet(uint64_t rawValue) : rawValue_(rawValue) {}
    constexpr IterableOptionSet(std::initializer_list<Option> options) : rawValue_(maskOf(options)) {}
    template <typename Range> static Derived from(const Range& options) { return Derived(maskOf(options)); }

    constexpr uint64_t rawValue() const { return rawValue_; }
    constexpr void setRawValue(uint64_t rawValue) { rawValue_ = rawValue; }

    // The bit of an option: 1 shifted left by its position.
    static constexpr uint64_t bit(Option option) {
        const auto& entries = Support::EnumTable<O>::entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].value == option) return uint64_t(int64_t(1) << i);
        return 0;
    }

    constexpr bool contains(Option option) const { return (rawValue_ & bit(option)) != 0; }
    // (inserted, memberAfterInsert)
    constexpr std::pair<bool, Option> insert(Option option) {
        if (contains(option)) return {false, option};
        rawValue_ |= bit(option);
        return {true, option};
    }
    constexpr std::optional<Option> remove(Option option) {
        if (!contains(option)) return std::nullopt;
        rawValue_ &= ~bit(option);
        return option;
    }
    constexpr std::optional<Option> update(Option option) {
        if (contains(option)) return option;
        rawValue_ |= bit(option);
        return std::nullopt;
    }

    constexpr Derived setUnion(const Derived& other) const { return Derived(rawValue_ | other.rawValue()); }
    constexpr Derived intersection(const Derived& other) const { return Derived(rawValue_ & other.rawValue()); }
    constexpr Derived symmetricDifference(const Derived& other) const { return Derived(rawValue_ ^ other.rawValue()); }
    constexpr Derived subtracting(const Derived& other) const { return Derived(rawValue_ & ~other.rawValue()); }
    constexpr void formUnion(const Derived& other) { rawValue_ |= other.rawValue(); }
    constexpr void formIntersection(const Derived& other) { rawValue_ &= other.rawValue(); }
    constexpr void formSymmetricDifference(const Derived& other) { rawValue_ ^= other.rawValue(); }
    constexpr void subtract(const Derived& other) { rawValue_ &= ~other.rawValue(); }

    constexpr bool isSubset(const Derived& other) const { return (rawValue_ & ~other.rawValue()) == 0; }
    constexpr bool isSuperset(const Derived& other) const { return (other.rawValue() & ~rawValue_) == 0; }
    constexpr bool isDisjoint(const Derived& other) const { return (rawValue_ & other.rawValue()) == 0; }
    constexpr bool isEmpty() const { return rawValue_ == 0; }

    // The names of the options in the set, in option order; unnamed bits add nothing.
    std::vector<std::string> descriptions() const {
        std::vector<std::string> names;
        for (const auto& entry : Support::EnumTable<O>::entries)
            if (contains(entry.value)) names.emplace_back(entry.raw);
        return names;
    }
    // The mask of the named options; unknown names are dropped, the previous mask is discarded.
    void setDescriptions(const std::vector<std::string>& names) { rawValue_ = maskOfNames(names); }

    friend constexpr bool operator==(const IterableOptionSet& a, const IterableOptionSet& b) {
        return a.rawValue_ == b.rawValue_;
    }

    void encode(Support::Encoder& encoder) const {
        auto container = encoder.keyedContainer();
        container.encode("rawValue", rawValue_);
        container.encode("descriptions", descriptions());
    }
    static Derived decode(const Support::Decoder& decoder) {
        auto container = decoder.keyedContainer();
        if (container.contains("descriptions"))
            return Derived(maskOfNames(container.decode<std::vector<std::string>>("descriptions")));
        return Derived(container.decode<uint64_t>("rawValue"));
    }

  private:
    template <typename Range> static constexpr uint64_t maskOf(const Range& options) {
        uint64_t mask = 0;
        for (const auto option : options)
            mask |= bit(option);
        return mask;
    }
    static uint64_t maskOfNames(const std::vector<std::string>& names) {
        uint64_t mask = 0;
        for (const auto& name : names)
            if (auto option = Support::fromRaw<O>(std::string_view(name))) mask |= bit(*option);
        return mask;
    }

    uint64_t rawValue_ = 0;
};

} // namespace HaldenModels
