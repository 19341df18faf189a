/*
 * Puts a tolerant layer over the keyed-archive coder, in which scalar and member reads turn an
 * exception into zero, false or an empty optional. Array reads pass through `elements`, which
 * charges the budget before it hands the list out, and the typed list readers build on that with
 * an all-or-nothing rule. Class names resolve through a table that the constructor fills and the
 * readers extend during the read, so the answer of `classOf` for one name can change as reading
 * goes on.
 */
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

#include <cmath>

namespace DovArerevid {

namespace {

using Object = LegacyUnarchiver::Object;
using Kind = Support::CodingValue::Kind;

// The names under which the readers themselves are archived.
constexpr std::pair<std::string_view, LegacyClass> runtimeNames[] = {
    {"DovArerevid.AcceleratorArchivable", LegacyClass::accelerator},
    {"DovArerevid.AuxiliaryArchivable", LegacyClass::auxiliary},
    {"DovArerevid.LineAtGainArchivable", LegacyClass::lineAtGain},
    {"DovArerevid.LineArchivable", LegacyClass::line},
    {"DovArerevid.LineShapeClusterArchivable", LegacyClass::lineShapeCluster},
    {"DovArerevid.LineShapeArchivable", LegacyClass::lineShape},
    {"DovArerevid.ShapeInfoArchivable", LegacyClass::shapeInfo},
    {"DovArerevid.LineDynode", LegacyClass::lineDynode},
    {"DovArerevid.Bulge", LegacyClass::bulge},
    {"Waveforms.WaveformArchivable", LegacyClass::waveform},
    {"Chemistry.LineTypeArchivable", LegacyClass::lineType},
};

// A scalar member as the coder reads it; none when absent or unusable.
template <typename Read> auto scalar(const Object& object, std::string_view key, Read read) {
    using Result = decltype(read(object, key));
    // The default result is 0 for numbers, false for Booleans and an empty optional for
    // `memberObject`, so a caller cannot tell an absent scalar from a stored 0.
    try {
        // Members under keys exist only in a dictionary; a null or, say, a bare number object
        // gives the default without asking the coder.
        if (object.isNull() || object.plainValue().kind() != Kind::dictionary) return Result{};
        return read(object, key);
    } catch (const std::exception&) {
        return Result{};
    }
}

bool isNumber(const Support::CodingValue& value) { return value.kind() == Kind::integer || value.kind() == Kind::real; }

} // namespace

// One array can be referenced many times in a keyed archive, so its size alone does not bound the
// elements read; the budget does. An archive of 1000 bytes gets 64 * 1000 + 1024 = 65024.
LegacyUnarchiver::LegacyUnarchiver(std::span<const uint8_t> bytes)
    : archive_(bytes), root_(archive_.rootObject()), budget_(64 * std::max<size_t>(bytes.size(), 1) + 1024) {
    for (const auto& [name, kind] : runtimeNames)
        registerClass(name, kind);
}

// A name outside the table and a class name that cannot be read both come back empty, which
// `object` treats as a mismatch with the reader's class.
std::optional<LegacyClass> LegacyUnarchiver::classOf(const Object& object) const {
    try {
        const auto found = names_.find(object.className());
        if (found == names_.end()) return std::nullopt;
        return found->second;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A refused request empties the budget, so later requests for one or more elements fail too. With
// 5 left, asking for 5 succeeds and leaves 0; asking for 6 fails and also leaves 0. The comparison
// comes before the subtraction because an unsigned `budget_` would wrap around.
bool LegacyUnarchiver::spend(size_t count) {
    if (count > budget_) {
        budget_ = 0;
        return false;
    }
    budget_ -= count;
    return true;
}

double LegacyUnarchiver::decodeDouble(const Object& object, std::string_view key) {
    return scalar(object, key, [](const Object& o, std::string_view k) { return o.decodeDouble(k); });
}

float LegacyUnarchiver::decodeFloat(const Object& object, std::string_view key) {
    return float(decodeDouble(object, key));
}

int64_t LegacyUnarchiver::decodeInteger(const Object& object, std::string_view key) {
    return scalar(object, key, [](const Object& o, std::string_view k) { return o.decodeInteger(k); });
}

bool LegacyUnarchiver::decodeBool(const Object& object, std::string_view key) {
    return scalar(object, key, [](const Object& o, std::string_view k) { return o.decodeBool(k); });
}

// The lambda names its return type because `nullopt` and `Object` would not deduce to one type;
// `scalar` takes its empty default from it.
std::optional<Object> LegacyUnarchiver::memberObject(const Object& object, std::string_view key) {
    return scalar(object, key, [](const Object& o, std::string_view k) -> std::optional<Object> {
        auto member = o.decodeObject(k);
        if (member.isNull()) return std::nullopt;
        return member;
    });
}

std::optional<std::vector<Object>> LegacyUnarchiver::elements(const Object& object, std::string_view key) {
    const auto member = memberObject(object, key);
    if (!member) return std::nullopt;
    return elements(*member);
}

std::optional<std::vector<Object>> LegacyUnarchiver::elements(const Object& array) {
    try {
        auto list = array.arrayElements();
        // The extra 1 makes an empty array cost something as well: three elements take 4 from the
        // budget, none takes 1.
        if (!spend(list.size() + 1)) return std::nullopt;
        return list;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> LegacyUnarchiver::number(const Object& object) {
    if (object.isNull()) return std::nullopt;
    const auto& value = object.plainValue();
    if (isNumber(value)) return value.numberAsDouble();
    return std::nullopt;
}

namespace {

// One null or unconvertible element discards the whole array, so the positions in a returned
// vector match those in the archive. Read as doubles, [1, 2, true] gives none and not two values,
// while an empty array gives an empty vector.
template <typename Element, typename Convert>
std::optional<std::vector<Element>> list(LegacyUnarchiver& archive, const Object& object, std::string_view key,
                                         Convert convert) {
    const auto found = archive.elements(object, key);
    if (!found) return std::nullopt;
    std::vector<Element> values;
    values.reserve(found->size());
    for (const auto& element : *found) {
        if (element.isNull()) return std::nullopt;
        const std::optional<Element> value = convert(element.plainValue());
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace

std::optional<std::vector<double>> LegacyUnarchiver::doubles(const Object& object, std::string_view key) {
    return list<double>(*this, object, key, [](const Support::CodingValue& v) -> std::optional<double> {
        if (!isNumber(v)) return std::nullopt;
        return v.numberAsDouble();
    });
}

std::optional<std::vector<float>> LegacyUnarchiver::floats(const Object& object, std::string_view key) {
    return list<float>(*this, object, key, [](const Support::CodingValue& v) -> std::optional<float> {
        if (!isNumber(v)) return std::nullopt;
        return float(v.numberAsDouble());
    });
}

// A real is refused even when it is whole: [1, 2.0] gives none here, though `doubles` accepts it.
std::optional<std::vector<int64_t>> LegacyUnarchiver::integers(const Object& object, std::string_view key) {
    return list<int64_t>(*this, object, key, [](const Support::CodingValue& v) -> std::optional<int64_t> {
        if (v.kind() != Kind::integer) return std::nullopt;
        return v.integer();
    });
}

std::optional<std::vector<bool>> LegacyUnarchiver::booleans(const Object& object, std::string_view key) {
    return list<bool>(*this, object, key, [](const Support::CodingValue& v) -> std::optional<bool> {
        if (v.kind() != Kind::boolean) return std::nullopt;
        return v.boolean();
    });
}

// The outer array is charged in `elements` and each inner one here, so two lists of three numbers
// cost 3 + 4 + 4 = 11. A null, a non-number or an exception in one inner list gives up the whole
// result.
std::optional<std::vector<std::vector<float>>> LegacyUnarchiver::floatLists(const Object& object,
                                                                            std::string_view key) {
    const auto found = elements(object, key);
    if (!found) return std::nullopt;
    std::vector<std::vector<float>> lists;
    lists.reserve(found->size());
    for (const auto& element : *found) {
        std::vector<float> values;
        try {
            const auto inner = element.arrayElements();
            if (!spend(inner.size() + 1)) return std::nullopt;
            for (const auto& number : inner) {
                if (number.isNull() || !isNumber(number.plainValue())) return std::nullopt;
                values.push_back(float(number.plainValue().numberAsDouble()));
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        lists.push_back(std::move(values));
    }
    return lists;
}

} // namespace DovArerevid
