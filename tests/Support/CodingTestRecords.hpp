/*
 * Supplies values that can be encoded, decoded and compared with the original. Each record writes
 * itself into a keyed container and reads itself back under the same string keys, and its
 * defaulted equality decides whether anything was lost. The EnumTable specialisations tie
 * enumerators to raw values and texts; they stand before the records because a specialisation must
 * be declared before the first use that would instantiate it. makeSample() fills a record with
 * values that are easily damaged on the way.
 */
#pragma once
// Records shared by the coding tests: a packet-like record with every kind of
// field, an enumeration with raw values and one with payloads.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace CodingTest {

enum class IonType { anion, cation, undefined };
enum class Channel { high, low };

} // namespace CodingTest

// Raw values differ from the enumerators' positions: anion is 0 in the enum but -1 here, and
// undefined is 2 but 0 here. Code that casts the enumerator instead of using the table gives a
// wrong number.
template <>
struct Support::EnumTable<CodingTest::IonType> {
    static constexpr std::string_view name = "IonType";
    static constexpr std::array<Support::EnumEntry<CodingTest::IonType, int64_t>, 3> entries{{
        {CodingTest::IonType::anion, -1, "anion"},
        {CodingTest::IonType::cation, 1, "cation"},
        {CodingTest::IonType::undefined, 0, "undefined"},
    }};
};

// The raw values are strings here and differ from the texts, so mixing up "HG" and "high gain"
// shows. This table has no name member, unlike the one above.
template <>
struct Support::EnumTable<CodingTest::Channel> {
    static constexpr std::array<Support::EnumEntry<CodingTest::Channel, std::string_view>, 2> entries{{
        {CodingTest::Channel::high, "HG", "high gain"},
        {CodingTest::Channel::low, "LG", "low gain"},
    }};
};

namespace CodingTest {

struct Sample {
    std::string name;
    int32_t count = 0;
    double mass = 0;
    float gain = 0;
    bool valid = false;
    std::optional<double> charge;
    std::optional<std::string> comment;
    IonType ion = IonType::cation;
    Channel channel = Channel::high;
    // A fixed value, so that two default records compare equal.
    Support::UUID id = Support::UUID::nil();
    Support::Date recorded;
    Support::Data raw;
    std::vector<int64_t> values;
    // The three maps have string, integer and UUID keys, so each takes its own way through the
    // coding of keys.
    std::map<std::string, double> weights;
    std::map<int, std::string> labels;
    std::map<Support::UUID, int> references;
    uint8_t flags = 0;

    // The keys are repeated as literals in decode(), so a new or renamed field has to be changed
    // in both.
    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("name", name);
        c.encode("count", count);
        c.encode("mass", mass);
        c.encode("gain", gain);
        c.encode("valid", valid);
        c.encode("charge", charge);
        c.encode("comment", comment);
        c.encode("ion", ion);
        c.encode("channel", channel);
        c.encode("id", id);
        c.encode("recorded", recorded);
        c.encode("raw", raw);
        c.encode("values", values);
        c.encode("weights", weights);
        c.encode("labels", labels);
        c.encode("references", references);
        c.encode("flags", flags);
    }
    static Sample decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        Sample s;
        c.decode("name", s.name);
        c.decode("count", s.count);
        c.decode("mass", s.mass);
        c.decode("gain", s.gain);
        c.decode("valid", s.valid);
        c.decode("charge", s.charge);
        c.decode("comment", s.comment);
        c.decode("ion", s.ion);
        c.decode("channel", s.channel);
        c.decode("id", s.id);
        c.decode("recorded", s.recorded);
        c.decode("raw", s.raw);
        c.decode("values", s.values);
        // The maps may be missing from the data, and then stay empty as constructed.
        c.decodeIfPresent("weights", s.weights);
        c.decodeIfPresent("labels", s.labels);
        c.decodeIfPresent("references", s.references);
        c.decode("flags", s.flags);
        return s;
    }
    // Compares every member, floating-point ones exactly, so a number that comes back slightly
    // rounded counts as a difference.
    friend bool operator==(const Sample&, const Sample&) = default;
};

// An enumeration with payloads: {"caseName": {"label": ..., "_0": ...}}.
struct Shape {
    struct Gauss {
        double center, width;
        friend bool operator==(const Gauss&, const Gauss&) = default;
    };
    struct Flat {
        double level;
        friend bool operator==(const Flat&, const Flat&) = default;
    };
    std::variant<Gauss, Flat> value;

    // Writes exactly one key, the case name, which decode() relies on. Gauss labels its values;
    // Flat's has no label and goes under "_0".
    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        if (auto* gauss = std::get_if<Gauss>(&value)) {
            auto payload = c.nestedKeyedContainer("gauss");
            payload.encode("center", gauss->center);
            payload.encode("width", gauss->width);
        } else {
            auto payload = c.nestedKeyedContainer("flat");
            // Holds while Flat is the only other alternative; a third one would make std::get
            // throw.
            payload.encode("_0", std::get<Flat>(value).level);
        }
    }
    static Shape decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        const auto keys = c.allKeys();
        // No key or several keys is a mismatch of type, while a single key with an unknown name is
        // reported as corrupted data below.
        if (keys.size() != 1)
            throw Support::DecodingError::typeMismatch(
                "Shape", {c.codingPath(), "Invalid number of keys found, expected one."});
        if (keys[0] == "gauss") {
            auto payload = c.nestedKeyedContainer("gauss");
            return {Gauss{payload.decode<double>("center"), payload.decode<double>("width")}};
        }
        if (keys[0] == "flat") return {Flat{c.nestedKeyedContainer("flat").decode<double>("_0")}};
        // Has to throw, since no return follows it.
        c.throwDataCorrupted(keys[0], "Unknown case.");
    }
    friend bool operator==(const Shape&, const Shape&) = default;
};

// The optional comment is left unset, so one optional field with a value and one without are both
// covered.
inline Sample makeSample() {
    Sample s;
    // A slash, quotes and a letter outside ASCII, which text formats must escape or encode.
    s.name = "grain/1 \"α\"";
    s.count = -42;
    s.mass = 1.5e-15;
    // 0.1 has no exact binary form, so the float has to come back as the same float and not as a
    // nearby value.
    s.gain = 0.1f;
    s.valid = true;
    s.charge = -3.25;
    s.ion = IonType::anion;
    s.channel = Channel::low;
    s.id = *Support::UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    s.recorded = Support::Date(123456789.5);
    s.raw = Support::Data{0x00, 0xFF, 0x10, 0x80, 0x7F};
    // 9007199254740993 is 2^53 + 1, which a double can't hold: passed through one it becomes
    // 9007199254740992. INT64_MIN is the lower end of the range.
    s.values = {1, -2, 9007199254740993, INT64_MIN};
    s.weights = {{"b", 2.0}, {"a", 0.1}};
    s.labels = {{3, "three"}, {-1, "minus one"}};
    s.references = {{*Support::UUID::parse("00000000-0000-0000-0000-000000000001"), 7}};
    // Above 127, so it doesn't survive being read as a signed byte.
    s.flags = 200;
    return s;
}

} // namespace CodingTest

