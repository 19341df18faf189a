#pragma once
// Reads keyed archives (the published NSKeyedArchiver container; binary or
// XML property list). Anything that is not such an archive, a reference out of
// range, a cycle or nesting deeper than 512 is DecodingError (dataCorrupted).
//
//   // The data object at the root (secure coding allowing only data):
//   Support::Data plist = Support::KeyedUnarchiver::unarchivedData(bytes);
//
//   // Class objects, as NSCoding reads them:
//   Support::KeyedUnarchiver archive(bytes);
//   auto table = archive.rootObject();
//   if (table.className() == "SensitiveAreaTable") {
//       double version = table.decodeDouble("version");      // 0 when missing
//       auto name = table.decodeObject("name").string();       // typeMismatch unless a string
//       for (auto angle : table.decodeObject("angles").arrayElements()) ...
//   }

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"

namespace Support {

class KeyedUnarchiver;

// One object of an archive's object table, with the archive it lives in.
class KeyedArchiveObject {
public:
    bool isNull() const { return index_ == 0; }
    // The object table entry: a plain value, or a dictionary for objects with a class.
    const CodingValue& plainValue() const;
    // "$classname" of the object's class record; empty for plain values and null.
    std::string className() const;
    std::vector<std::string> classes() const;

    // Plain values (NSString/NSMutableString, NSNumber, NSData/NSMutableData);
    // typeMismatch for anything else.
    std::string string() const;
    double number() const;
    int64_t integer() const;
    bool boolean() const;
    Data data() const;
    Date date() const; // NSDate
    // Elements of NSArray, NSSet and their mutable and ordered kin.
    std::vector<KeyedArchiveObject> arrayElements() const;
    // Key and value objects of NSDictionary.
    std::vector<std::pair<KeyedArchiveObject, KeyedArchiveObject>> dictionaryEntries() const;

    // Members of a class object, as NSCoder reads them: missing numbers are 0,
    // a missing Boolean false, a missing object null.
    bool containsValue(std::string_view key) const;
    int64_t decodeInteger(std::string_view key) const;
    double decodeDouble(std::string_view key) const;
    bool decodeBool(std::string_view key) const;
    KeyedArchiveObject decodeObject(std::string_view key) const;
    // Bytes stored inline (encodeBytes:length:forKey:) or as a referenced
    // data object; empty when missing.
    Data decodeBytes(std::string_view key) const;
    std::vector<std::string> memberKeys() const;

    // The whole object as a value tree: plain values as they are, arrays and
    // dictionaries with their elements, dates as dates, null as null, other
    // class objects as a dictionary of their members plus "$classname".
    CodingValue value() const;

private:
    friend class KeyedUnarchiver;
    struct Table;
    KeyedArchiveObject(std::shared_ptr<const Table> table, uint64_t index) : table_(std::move(table)), index_(index) {}
    const CodingValue* member(std::string_view key) const;
    KeyedArchiveObject resolve(const CodingValue& reference) const;
    const CodingValue::Dictionary& members(std::string_view expected) const;
    [[noreturn]] void typeMismatch(std::string_view expected) const;
    CodingValue valueAt(size_t depth, std::vector<bool>& open, size_t& budget) const;

    std::shared_ptr<const Table> table_;
    uint64_t index_;
};

class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(std::span<const uint8_t> bytes);

    KeyedArchiveObject rootObject() const;
    // Any entry of "$top" ("root" is the one archivers write).
    std::optional<KeyedArchiveObject> topObject(std::string_view key) const;

    // The root object's bytes; dataCorrupted unless the root is a data object.
    static Data unarchivedData(std::span<const uint8_t> bytes);

private:
    std::shared_ptr<const KeyedArchiveObject::Table> table_;
};

} // namespace Support
