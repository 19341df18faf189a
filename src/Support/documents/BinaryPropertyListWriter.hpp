#pragma once
// Writes a value tree as a binary property list ("bplist00") in two steps:
// the constructor plans the list (numbers every object, shares equal
// strings, numbers and dates as Apple's and Python's writers do, and works
// out every object's offset and so the exact size), and write() then streams
// the bytes into a sink in one pass, objects first, offset table and trailer
// last. Nothing is copied or grown along the way, so a document of any size
// goes to its file through a small buffer. PropertyListSerialization's
// binaryData and the keyed archiver write through it.
//
//   const Support::BinaryPropertyListWriter plist(tree);       // EncodingError here
//   auto bytes = plist.data();                                 // plist.size() bytes
//   Support::replaceFileStreamed(file, [&](Support::ByteSink& sink) { plist.write(sink); });
//
// A data object may stand for bytes that come from elsewhere when the list is
// written (DeferredData): a keyed archive around a document's own property
// list writes that list straight through instead of holding it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/streams/ByteSink.hpp"

namespace Support {

class BinaryPropertyListWriter {
public:
    // The bytes of the data value `placeholder` (a node of the tree; its own
    // bytes are ignored): `size` bytes that `write` puts into the sink it is
    // given. Writing fails with std::logic_error when they are not `size` bytes.
    struct DeferredData {
        const CodingValue* placeholder = nullptr;
        uint64_t size = 0;
        std::function<void(ByteSink&)> write;
    };

    // EncodingError for text that is not UTF-8 or containers nested deeper than
    // PropertyListSerialization::maximumDepth. The tree is referenced, not
    // copied: it must stay unchanged and outlive the writer.
    explicit BinaryPropertyListWriter(const CodingValue& root, std::optional<DeferredData> deferred = std::nullopt);
    BinaryPropertyListWriter(CodingValue&&, std::optional<DeferredData> = std::nullopt) = delete;

    // The length of the list in bytes.
    uint64_t size() const { return size_; }
    // The list, in order; what the sink throws is passed on.
    void write(ByteSink& sink) const;
    // The list as one byte vector of size() bytes.
    std::vector<uint8_t> data() const;

private:
    enum class Form : uint8_t { value, key, nullMarker, deferred };
    struct Object {
        const void* source; // the CodingValue, or the std::string of a dictionary key
        uint32_t firstRef;  // containers: their references in refs_
        Form form;
    };
    class Output;

    uint32_t flatten(const CodingValue& value, size_t depth);
    uint32_t addString(const void* source, Form form);
    uint32_t addScalar(const CodingValue& value);
    uint32_t addObject(const void* source, Form form, uint32_t firstRef = 0);
    uint64_t objectSize(const Object& object) const;
    void writeObject(const Object& object, Output& out) const;

    // Open-addressed index of the shared objects: slot = object index + 1, 0 when empty.
    struct Slot {
        uint32_t index = 0;
        uint32_t hash = 0;
    };
    template <typename Equal>
    uint32_t findOrAdd(std::vector<Slot>& table, size_t& used, uint64_t hash, Equal equal, const void* source,
                       Form form);

    const DeferredData deferred_;
    std::vector<Object> objects_;
    std::vector<uint32_t> refs_;
    std::vector<uint64_t> offsets_;
    std::vector<Slot> strings_, scalars_;
    size_t stringsUsed_ = 0, scalarsUsed_ = 0;
    int refSize_ = 1, offsetSize_ = 1;
    uint64_t tableOffset_ = 0, size_ = 0;
};

} // namespace Support
