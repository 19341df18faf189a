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
#include <memory>
#include <optional>
#include <string_view>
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

    // A part of the tree made when it is needed, twice: once while the list
    // is planned and once while it is written, so that no more than one made
    // value is held at a time (a document's spectra, one after another).
    // `placeholder` (a node of the tree) stands for `make(0)`; with a `count`
    // it is an array of the values `make(0)` ... `make(count - 1)`. Both
    // makings must give the same values: writing fails with std::logic_error
    // when they do not. Made values hold no made parts of their own.
    struct MadePart {
        const CodingValue* placeholder = nullptr;
        std::optional<size_t> count;
        std::function<CodingValue(size_t)> make;
    };

    // EncodingError for text that is not UTF-8 or containers nested deeper than
    // PropertyListSerialization::maximumDepth. The tree is referenced, not
    // copied: it must stay unchanged and outlive the writer.
    explicit BinaryPropertyListWriter(const CodingValue& root, std::optional<DeferredData> deferred = std::nullopt);
    BinaryPropertyListWriter(CodingValue&&, std::optional<DeferredData> = std::nullopt) = delete;
    // The list of `root` with the parts `made` filled in; what the parts'
    // makers throw is passed on. The same bytes as the whole tree would give.
    BinaryPropertyListWriter(const CodingValue& root, std::vector<MadePart> made);
    BinaryPropertyListWriter(CodingValue&&, std::vector<MadePart>) = delete;

    // The length of the list in bytes.
    uint64_t size() const { return size_; }
    // The list, in order; what the sink throws is passed on.
    void write(ByteSink& sink) const;
    // The list as one byte vector of size() bytes.
    std::vector<uint8_t> data() const;
    // The list with the deferred data's bytes first, so that their size need
    // not be known before they are written: the data object comes right after
    // the header with its size in 8 bytes, and the sink is asked to overwrite
    // that size once the bytes are through (the size given with the deferred
    // data is ignored). The list's other objects follow the data.
    void writeDeferredFirst(ByteSink& sink) const;

    // Streams the list of `root` with the parts `made` filled in, in one pass
    // and making each value once; gives the number of bytes written. The
    // values of a made array are made and encoded on several threads at once
    // (so `make` must be safe to call so) in stretches of a bounded size that
    // go out in order, so that only the stretches in flight are held. The list
    // holds the same values as the planned one, in other bytes: references
    // take 4 bytes, containers follow their members, and equal strings and
    // numbers are shared within a stretch of made values (and within the rest
    // of the tree) as a small table of recent ones finds them, not across the
    // whole list. Throws as the planned writer does, and passes on what the
    // makers and the sink throw.
    static uint64_t writeStreamed(const CodingValue& root, const std::vector<MadePart>& made, ByteSink& sink);

  private:
    // madeArray: a made array (source: its MadePart); madeValues: where a
    // made part's values go (firstRef: the part's number).
    enum class Form : uint8_t { value, key, nullMarker, deferred, madeArray, madeValues };
    struct Object {
        const void* source; // the CodingValue, or the std::string of a dictionary key
        uint32_t firstRef;  // containers: their references in refs_
        Form form;
    };
    class Output;
    class PieceWriter;
    class StreamedList;

    uint32_t flatten(const CodingValue& value, size_t depth);
    uint32_t addString(const void* source, Form form);
    uint32_t addScalar(const CodingValue& value);
    uint32_t addObject(const void* source, Form form, uint32_t firstRef = 0);
    uint64_t objectSize(const Object& object) const;
    void writeObject(const Object& object, const std::vector<uint32_t>& refs, Output& out) const;

    // Lists with made parts: the shared strings and numbers indexed with
    // copies of their own, every object counted once in order while planning;
    // then the tree outside the made parts flattened, and the made values
    // flattened one at a time while they are written.
    class SharedIndex;
    struct MadePlan {
        std::vector<uint32_t> roots; // the object of each made value
        uint32_t objects = 0;        // the objects the values add
    };
    struct Flattening {
        std::vector<Object>& objects;
        std::vector<uint32_t>& refs;
        uint32_t next;
    };
    std::optional<size_t> madePartAt(const CodingValue& value) const;
    uint32_t plan(const CodingValue& value, size_t depth, bool outline, uint64_t& fixed, uint64_t& refs);
    uint32_t planString(std::string_view text, uint64_t& fixed);
    uint32_t flattenMade(const CodingValue& value, bool outline, Flattening& into) const;
    void writeMade(ByteSink& sink) const;

    // Open-addressed index of the shared objects: slot = object index + 1, 0 when empty.
    struct Slot {
        uint32_t index = 0;
        uint32_t hash = 0;
    };
    template <typename Equal>
    uint32_t findOrAdd(std::vector<Slot>& table, size_t& used, uint64_t hash, Equal equal, const void* source,
                       Form form);

    const DeferredData deferred_;
    const std::vector<MadePart> made_;
    std::vector<MadePlan> madePlans_;
    std::shared_ptr<SharedIndex> shared_;
    uint64_t objectCount_ = 0;
    std::vector<Object> objects_;
    std::vector<uint32_t> refs_;
    std::vector<uint64_t> offsets_;
    std::vector<Slot> strings_, scalars_;
    size_t stringsUsed_ = 0, scalarsUsed_ = 0;
    int refSize_ = 1, offsetSize_ = 1;
    uint64_t tableOffset_ = 0, size_ = 0;
};

} // namespace Support
