#pragma once
// Writes keyed archives: the published NSKeyedArchiver container, a binary
// property list {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top":
// {"root": UID}, "$objects": ["$null", ...]}. Strings, numbers and data stand
// in the object table as plain values; arrays, dictionaries, dates and class
// objects are dictionaries with a "$class" UID naming a class record
// {"$classname", "$classes"}.
//
//   // A data object as root (what stored blobs and archive files wrap):
//   auto bytes = Support::KeyedArchiver::archivedData(Support::Data(plist));
//
//   // A class object, as NSCoding writes one:
//   Support::KeyedArchiver archiver;
//   auto table = archiver.makeObject("SensitiveAreaTable");
//   table.encode("version", 2.0);                 // inline number
//   table.encodeObject("name", "Cassini CDA");    // reference to a string
//   table.encodeObject("angles", CodingValue::Array{0.0, 10.0});  // NSArray of NSNumber
//   archiver.setRootObject(table);
//   auto bytes = archiver.encodedData();

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/streams/ByteSink.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"

namespace Support {

class KeyedArchiver {
public:
    using UID = CodingValue::UID;

    // The members of one class object in the object table.
    class ObjectEncoder {
    public:
        // Plain members, stored inline in the object (encodeInt/Double/Bool).
        void encode(std::string_view key, int64_t value) { member(key) = CodingValue(value); }
        void encode(std::string_view key, int value) { member(key) = CodingValue(value); }
        void encode(std::string_view key, double value) { member(key) = CodingValue(value); }
        // A 32-bit real, as the archive's encodeFloat stores it.
        void encodeFloat(std::string_view key, float value) { member(key) = CodingValue::singlePrecision(value); }
        void encode(std::string_view key, bool value) { member(key) = CodingValue(value); }
        // Bytes stored inline in the object (encodeBytes:length:forKey:).
        void encodeBytes(std::string_view key, Data bytes) { member(key) = CodingValue(std::move(bytes)); }
        // Object members, stored as a reference (encodeObject); see KeyedArchiver::encodeObject.
        void encodeObject(std::string_view key, const CodingValue& value);
        void encodeObject(std::string_view key, const ObjectEncoder& object) { member(key) = object.uid(); }
        UID uid() const { return UID{index_}; }

    private:
        friend class KeyedArchiver;
        ObjectEncoder(KeyedArchiver& archiver, uint64_t index) : archiver_(&archiver), index_(index) {}
        CodingValue& member(std::string_view key);
        KeyedArchiver* archiver_;
        uint64_t index_;
    };

    KeyedArchiver();

    // An archive whose root object is one data object: "$objects" = ["$null", data].
    static std::vector<uint8_t> archivedData(const Data& rootData);
    // The same archive around the property list `rootData` plans, its bytes
    // written straight into the archive's (a document's file is this).
    static std::vector<uint8_t> archivedData(const BinaryPropertyListWriter& rootData);
    // That archive streamed into `sink`, neither list held whole in memory.
    static void writeArchivedData(const BinaryPropertyListWriter& rootData, ByteSink& sink);
    // The same archive around a property list that `writeList` streams into
    // the sink it is given, its size known only once it is through: the list
    // comes first in the archive, and `sink` must be able to overwrite (a file
    // being replaced or a byte vector can).
    static void writeArchivedStream(const std::function<void(ByteSink&)>& writeList, ByteSink& sink);
    static std::vector<uint8_t> archivedStream(const std::function<void(ByteSink&)>& writeList);
    // An archive whose root is `value`, as encodeObject writes it.
    static std::vector<uint8_t> archivedData(const CodingValue& rootValue);

    // A new class object; `classes` defaults to {className, "NSObject"}.
    ObjectEncoder makeObject(std::string className, std::vector<std::string> classes = {});
    // Adds `value` to the object table and gives its reference: null is UID 0
    // ("$null"); strings (shared when equal), numbers and data are plain
    // values; a UID is kept as given (a reference made before); arrays become
    // NSArray, dictionaries NSDictionary, dates NSDate.
    UID encodeObject(const CodingValue& value);
    void setRootObject(UID root) { root_ = root; }
    void setRootObject(const ObjectEncoder& root) { root_ = root.uid(); }

    // The archive's bytes (a binary property list).
    std::vector<uint8_t> encodedData() const;
    // The archive as a property-list value.
    CodingValue archiveValue() const;

private:
    // A data root of `size` bytes that `write` produces.
    static void writeDataArchive(uint64_t size, const std::function<void(ByteSink&)>& write, ByteSink& sink,
                                 std::vector<uint8_t>* bytes);
    UID classRecord(const std::string& className, const std::vector<std::string>& classes);
    UID add(CodingValue value);

    CodingValue::Array objects_;
    std::unordered_map<std::string, uint64_t> strings_, classes_;
    UID root_{0};
};

} // namespace Support
