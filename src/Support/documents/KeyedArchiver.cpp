/*
 * Collects values in one object table, `objects_`, where a value is named by its index, and wraps
 * that table in a property list for BinaryPropertyListWriter. Callers fill the table through
 * makeObject and encodeObject, set the root, then take the bytes; without a root set, "$top"
 * points at entry 0, the null. The functions that wrap ready bytes put an empty data entry in a
 * short-lived archiver instead, and have the writer ask a callback for the real content when it
 * gets to that entry.
 */
#include "Support/documents/KeyedArchiver.hpp"

#include <algorithm>
#include <stdexcept>

#include "Support/core/coding/EncodingError.hpp"
#include "Support/core/streams/VectorSink.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

// Entry 0 is taken from the start, so UID 0 can stand for null and the first value added gets UID
// 1.
KeyedArchiver::KeyedArchiver() { objects_.emplace_back("$null"); }

void KeyedArchiver::writeDataArchive(uint64_t size, const std::function<void(ByteSink&)>& write, ByteSink& sink,
                                     std::vector<uint8_t>* bytes) {
    // The archive of one data object, whose bytes the writer asks for when it reaches them.
    KeyedArchiver archiver;
    archiver.setRootObject(archiver.add(Data()));
    const CodingValue archive = archiver.archiveValue();
    // The pointer must lead into `archive` itself, since archiveValue copies the table. `archive`
    // therefore has to stay alive and unchanged until the writer is done.
    const CodingValue& placeholder = archive.find("$objects")->array()[archiver.root_.value];
    const BinaryPropertyListWriter writer(archive, BinaryPropertyListWriter::DeferredData{&placeholder, size, write});
    // The total is known here because `size` was given up front. Reserving only spares regrowth;
    // callers with another kind of sink pass null.
    if (bytes) bytes->reserve(writer.size());
    writer.write(sink);
}

std::vector<uint8_t> KeyedArchiver::archivedData(const Data& rootData) {
    std::vector<uint8_t> bytes;
    VectorSink sink(bytes);
    const auto writeRoot = [&](ByteSink& into) { into.write(rootData); };
    writeDataArchive(rootData.size(), writeRoot, sink, &bytes);
    return bytes;
}

std::vector<uint8_t> KeyedArchiver::archivedData(const BinaryPropertyListWriter& rootData) {
    std::vector<uint8_t> bytes;
    VectorSink sink(bytes);
    const auto writeRoot = [&](ByteSink& into) { rootData.write(into); };
    // The size is promised before a byte is written, so the callback has to produce exactly that
    // many.
    writeDataArchive(rootData.size(), writeRoot, sink, &bytes);
    return bytes;
}

void KeyedArchiver::writeArchivedData(const BinaryPropertyListWriter& rootData, ByteSink& sink) {
    const auto writeRoot = [&](ByteSink& into) { rootData.write(into); };
    writeDataArchive(rootData.size(), writeRoot, sink, nullptr);
}

void KeyedArchiver::writeArchivedStream(const std::function<void(ByteSink&)>& writeList, ByteSink& sink) {
    KeyedArchiver archiver;
    archiver.setRootObject(archiver.add(Data()));
    const CodingValue archive = archiver.archiveValue();
    const CodingValue& placeholder = archive.find("$objects")->array()[archiver.root_.value];
    // The length is unknown at this point, so 0 is passed and writeDeferredFirst is called in
    // place of write: the content goes out first.
    const BinaryPropertyListWriter writer(archive, BinaryPropertyListWriter::DeferredData{&placeholder, 0, writeList});
    writer.writeDeferredFirst(sink);
}

std::vector<uint8_t> KeyedArchiver::archivedStream(const std::function<void(ByteSink&)>& writeList) {
    std::vector<uint8_t> bytes;
    VectorSink sink(bytes);
    writeArchivedStream(writeList, sink);
    return bytes;
}

std::vector<uint8_t> KeyedArchiver::archivedData(const CodingValue& rootValue) {
    KeyedArchiver archiver;
    archiver.setRootObject(archiver.encodeObject(rootValue));
    return archiver.encodedData();
}

KeyedArchiver::UID KeyedArchiver::add(CodingValue value) {
    objects_.push_back(std::move(value));
    // The index of the entry just pushed: the first call grows the table from 1 to 2 and returns
    // UID 1.
    return UID{objects_.size() - 1};
}

KeyedArchiver::UID KeyedArchiver::classRecord(const std::string& className, const std::vector<std::string>& classes) {
    // Records are found by class name alone, so the `classes` given on the first call for a name
    // hold for the whole archive.
    if (auto found = classes_.find(className); found != classes_.end()) return UID{found->second};
    CodingValue::Array names;
    for (const auto& name : classes)
        names.emplace_back(name);
    if (names.empty()) names = {CodingValue(className), CodingValue("NSObject")};
    CodingValue::Dictionary record;
    record.append("$classname", className);
    record.append("$classes", std::move(names));
    const UID uid = add(std::move(record));
    classes_.emplace(className, uid.value);
    return uid;
}

KeyedArchiver::ObjectEncoder KeyedArchiver::makeObject(std::string className, std::vector<std::string> classes) {
    const UID uid = add(CodingValue::Dictionary());
    // The class record follows the object, as the platform's archiver orders them.
    const UID record = classRecord(className, classes);
    // The object is looked up by index again because classRecord may have added an entry and so
    // moved the table's storage.
    objects_[uid.value].dictionary().append("$class", record);
    // The encoder keeps a pointer to this archiver and an index, so it stays usable as the table
    // grows but must not outlive the archiver.
    return ObjectEncoder(*this, uid.value);
}

KeyedArchiver::UID KeyedArchiver::encodeObject(const CodingValue& value) {
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return UID{0};
    case CodingValue::Kind::uid:
        // Nothing is added and the index is not compared with the table, so the caller must pass a
        // UID that belongs to this archiver.
        return value.uid();
    case CodingValue::Kind::string: {
        // Equal strings share one entry. Dictionary keys come through here too, so a key and a
        // value with the same text get the same UID.
        if (auto found = strings_.find(value.string()); found != strings_.end()) return UID{found->second};
        const UID uid = add(value);
        strings_.emplace(value.string(), uid.value);
        return uid;
    }
    case CodingValue::Kind::boolean:
    case CodingValue::Kind::integer:
    case CodingValue::Kind::unsignedInteger:
    case CodingValue::Kind::real:
    case CodingValue::Kind::data:
        // These are not shared: an array holding the number 1 twice adds two entries.
        return add(value);
    case CodingValue::Kind::date: {
        auto date = makeObject("NSDate");
        date.encode("NS.time", value.date().timeIntervalSinceReferenceDate());
        return date.uid();
    }
    case CodingValue::Kind::array: {
        // The container claims its slot before its elements, so it precedes them in the table. In
        // a new archiver the array ["a", "a"] becomes entry 1, "a" entry 2, the references [2, 2]
        // and the NSArray record entry 3.
        const UID uid = add(CodingValue::Dictionary());
        CodingValue::Array references;
        references.reserve(value.array().size());
        for (const auto& element : value.array())
            references.emplace_back(encodeObject(element));
        auto& object = objects_[uid.value].dictionary();
        object.append("NS.objects", std::move(references));
        object.append("$class", classRecord("NSArray", {"NSArray", "NSObject"}));
        return uid;
    }
    case CodingValue::Kind::dictionary: {
        const UID uid = add(CodingValue::Dictionary());
        CodingValue::Array keys, references;
        keys.reserve(value.dictionary().size());
        references.reserve(value.dictionary().size());
        for (const auto& [key, member] : value.dictionary()) {
            // Key and member are appended in step, because a reader pairs the two arrays by
            // position.
            keys.emplace_back(encodeObject(CodingValue(key)));
            references.emplace_back(encodeObject(member));
        }
        auto& object = objects_[uid.value].dictionary();
        object.append("NS.keys", std::move(keys));
        object.append("NS.objects", std::move(references));
        object.append("$class", classRecord("NSDictionary", {"NSDictionary", "NSObject"}));
        return uid;
    }
    }
    // A kind without a case above is written as null.
    return UID{0};
}

CodingValue& KeyedArchiver::ObjectEncoder::member(std::string_view key) {
    auto& object = archiver_->objects_[index_].dictionary();
    return object.insertOrAssign(key, CodingValue());
}

void KeyedArchiver::ObjectEncoder::encodeObject(std::string_view key, const CodingValue& value) {
    // The value is encoded before the member slot is fetched: encoding can grow the table, which
    // would invalidate a reference from member().
    const UID uid = archiver_->encodeObject(value);
    member(key) = uid;
}

CodingValue KeyedArchiver::archiveValue() const {
    CodingValue::Dictionary top;
    top.append("root", root_);
    CodingValue::Dictionary archive;
    archive.append("$version", 100000);
    archive.append("$archiver", "NSKeyedArchiver");
    archive.append("$top", std::move(top));
    // The table is copied, so the archiver can take more objects afterwards without changing this
    // value.
    archive.append("$objects", objects_);
    return CodingValue(std::move(archive));
}

std::vector<uint8_t> KeyedArchiver::encodedData() const {
    const CodingValue archive = archiveValue();
    return BinaryPropertyListWriter(archive).data();
}

} // namespace Support
