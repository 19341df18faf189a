/*
 * Encodes a tree of CodingValue as a binary property list: an 8-byte header, the objects, a table
 * of their offsets and a 32-byte trailer. The planned path numbers and measures the objects in the
 * constructor, so that write() replays a fixed layout and a measured size that differs from the
 * bytes written would spoil the offsets. Lists with made parts run each part's make once to plan
 * and again to write, and compare the two runs. writeStreamed plans nothing: it encodes in one
 * pass, made values on several threads, and learns sizes and offsets as the bytes go out. The
 * three share the marker and integer encoding, and the rule that equal strings and scalars may be
 * one object referenced many times.
 */
#include "Support/documents/BinaryPropertyListWriter.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/core/streams/VectorSink.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

namespace {

// Null goes out as this text, so a null and a string or key with the same text share one object.
constexpr std::string_view nullMarker = "$null";

// The narrowest of the widths 1, 2, 4 and 8 that holds the value: 255 takes 1 byte, 256 takes 2,
// 65536 takes 4. Zero still takes 1.
int byteCount(uint64_t value) { return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x100000000ull ? 4 : 8; }

// A marker with its count in the low nibble, or followed by the count as an integer object.
uint64_t markerSize(uint64_t count) { return count < 15 ? 1 : 2 + uint64_t(byteCount(count)); }

// Chooses between one byte a character and UTF-16. Empty text counts as ASCII and comes out as a
// bare marker byte.
bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Spreads the influence of the high bits into the low ones, because the tables take a slot from
// the low bits alone. Each step can be undone (xor-shifts and odd multipliers), so different
// inputs stay different until the mask is applied.
uint64_t mixed(uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    return value ^ (value >> 33);
}

// Shared numbers are told apart by their kind of object and their bits.
enum class ScalarKind : uint8_t { boolean, integer, real, singleReal, date };

// The default branch takes whatever is left for a real, so callers pass only booleans, integers,
// reals and dates.
ScalarKind scalarKind(const CodingValue& value) {
    switch (value.kind()) {
    case CodingValue::Kind::boolean:
        return ScalarKind::boolean;
    case CodingValue::Kind::integer:
        return ScalarKind::integer;
    case CodingValue::Kind::date:
        return ScalarKind::date;
    default:
        return value.isSinglePrecision() ? ScalarKind::singleReal : ScalarKind::real;
    }
}

// Comparing bits instead of numbers keeps 0.0 and -0.0 as separate objects and lets a NaN match
// itself. The bits alone are ambiguous, since true and the integer 1 both give 1, so they are
// compared together with the kind.
uint64_t scalarBits(const CodingValue& value, ScalarKind kind) {
    switch (kind) {
    case ScalarKind::boolean:
        return value.boolean() ? 1 : 0;
    case ScalarKind::integer:
        return uint64_t(value.integer());
    case ScalarKind::real:
        return std::bit_cast<uint64_t>(value.real());
    case ScalarKind::singleReal:
        // Narrowed to float first, so that the key holds the same 4 bytes that are written for the
        // value.
        return std::bit_cast<uint32_t>(float(value.real()));
    case ScalarKind::date:
        return std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate());
    }
    return 0;
}

// Passes bytes on and counts them.
class CountingSink : public ByteSink {
  public:
    // Borrows the sink, which has to outlive this object.
    explicit CountingSink(ByteSink& sink) : sink_(sink) {}
    void write(std::span<const uint8_t> bytes) override {
        sink_.write(bytes);
        // Counted after the write returns, so bytes whose write threw are not included.
        count += bytes.size();
    }
    uint64_t count = 0;

  private:
    ByteSink& sink_;
};

// A marker with its count, and an integer object, over the byte output of
// `Bytes` (its put and bigEndian).
template <typename Bytes> class ObjectEncoding {
  public:
    // Three elements under 0xA0 give the single byte 0xA3. Twenty do not fit the nibble and give
    // 0xAF 0x10 0x14: the nibble 15, then 20 as an integer object. markerSize() must agree with
    // this, as offsets are computed from it.
    void marker(uint8_t marker, uint64_t count) {
        if (count < 15) return bytes().put(uint8_t(marker | count));
        bytes().put(uint8_t(marker | 0x0F));
        integer(int64_t(count));
    }
    // A negative value takes all 8 bytes in two's complement, because the shorter widths are read
    // as unsigned. integerSize() mirrors this choice.
    void integer(int64_t value) {
        if (value < 0) {
            bytes().put(0x13);
            return bytes().bigEndian(uint64_t(value), 8);
        }
        const int size = byteCount(uint64_t(value));
        // The low nibble is the base-2 logarithm of the width. 300 needs 2 bytes, so it is written
        // 0x11 0x01 0x2C.
        bytes().put(uint8_t(0x10 | std::countr_zero(unsigned(size))));
        bytes().bigEndian(uint64_t(value), size);
    }

  private:
    // The derived class passes itself as `Bytes`, so put and bigEndian are found at compile time,
    // without virtual calls for single bytes.
    Bytes& bytes() { return static_cast<Bytes&>(*this); }
};

} // namespace

// Small pieces gather in a buffer; large ones go to the sink as they are.
class BinaryPropertyListWriter::Output : public ObjectEncoding<BinaryPropertyListWriter::Output> {
  public:
    // There is no flush on destruction: what is still gathered reaches the sink through flush(),
    // which trailer() calls last. A write ended by an exception leaves those bytes behind.
    explicit Output(ByteSink& sink) : sink_(sink) {}

    void put(uint8_t byte) {
        // Flushing before the store, not after, keeps used_ within the buffer and leaves a full
        // buffer waiting until more arrives.
        if (used_ == buffer_.size()) flush();
        buffer_[used_++] = byte;
    }
    void bigEndian(uint64_t value, int size) {
        // Room for the widest value is made whatever `size` is, so the loop below needs no check
        // of its own. `size` may be at most 8.
        if (buffer_.size() - used_ < 8) flush();
        // Highest byte first: 0x012C in 2 bytes shifts by 8 and then by 0, giving 0x01 0x2C.
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            buffer_[used_++] = uint8_t(value >> shift);
    }
    void append(const void* bytes, size_t count) {
        if (count == 0) return; // empty data or text may come without storage
        // A piece that still fits is copied however large it is. One that doesn't forces a flush,
        // and then goes straight to the sink if it has 16 KiB or more, a quarter of the buffer.
        if (count > buffer_.size() - used_) {
            // The gathered bytes come earlier in the list, so they have to leave before the piece
            // that bypasses the buffer.
            flush();
            if (count >= buffer_.size() / 4) {
                sink_.write({static_cast<const uint8_t*>(bytes), count});
                flushed_ += count;
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, bytes, count);
        used_ += count;
    }
    // Checked for UTF-8 when the list was planned.
    void string(std::string_view text) {
        if (isASCII(text)) {
            marker(0x50, text.size());
            return append(text.data(), text.size());
        }
        const auto units = utf16FromUTF8(text);
        // The count is in UTF-16 units, not bytes of UTF-8: "é" is 2 bytes of UTF-8 but one unit,
        // written 0x61 0x00 0xE9. A character outside the basic plane counts as two.
        marker(0x60, units->size());
        for (uint16_t unit : *units)
            bigEndian(unit, 2);
    }
    // The list's trailer, after its offset table: the sizes of offsets and
    // references, the number of objects, the top object and where the table
    // begins; then everything gathered goes to the sink.
    void trailer(int offsetSize, int refSize, uint64_t objects, uint64_t top, uint64_t tableOffset) {
        // With two size bytes and three 8-byte numbers these 6 bytes make the 32 that the size
        // calculations add for the trailer.
        static constexpr uint8_t padding[6] = {};
        append(padding, sizeof padding);
        put(uint8_t(offsetSize));
        put(uint8_t(refSize));
        bigEndian(objects, 8);
        bigEndian(top, 8);
        bigEndian(tableOffset, 8);
        flush();
    }
    // Harmless when nothing is gathered. flushed_ grows by what used_ loses, so position() reads
    // the same before and after.
    void flush() {
        if (used_ > 0) sink_.write({buffer_.data(), used_});
        flushed_ += used_;
        used_ = 0;
    }
    // Whoever writes to the sink directly calls flush() first, to keep the order, and wrote()
    // afterwards, to keep position() right.
    ByteSink& sink() { return sink_; }
    // The bytes put out so far; bytes written past the buffer count through `wrote`.
    uint64_t position() const { return flushed_ + used_; }
    void wrote(uint64_t count) { flushed_ += count; }

  private:
    ByteSink& sink_;
    uint64_t flushed_ = 0;
    // Left uninitialised on purpose of speed alone to the first used_ bytes: nothing past used_ is
    // ever read.
    std::array<uint8_t, 64 * 1024> buffer_;
    size_t used_ = 0;
};

// The objects keep pointers into `root`, so the tree must stay alive and unmoved for as long as
// the writer is used.
BinaryPropertyListWriter::BinaryPropertyListWriter(const CodingValue& root, std::optional<DeferredData> deferred)
    : deferred_(deferred ? std::move(*deferred) : DeferredData{}) {
    flatten(root, 0);
    // The two lookup tables serve flattening alone, so their memory is released before the list is
    // written.
    strings_ = {};
    scalars_ = {};
    const size_t count = objects_.size();
    // The width of a reference depends on the final count, which is why measuring waits until the
    // tree is flat. 255 objects get 1-byte references, 256 get 2-byte ones.
    refSize_ = count < 0x100 ? 1 : count < 0x10000 ? 2 : 4;
    offsets_.resize(count);
    // Objects begin right after the 8-byte header. Each offset is the sum of the sizes before it,
    // so objectSize() must give exactly the number of bytes writeObject() puts out.
    uint64_t offset = 8;
    for (size_t i = 0; i < count; ++i) {
        offsets_[i] = offset;
        offset += objectSize(objects_[i]);
    }
    tableOffset_ = offset;
    // The table lies after every object, so a width that holds its offset holds theirs too.
    offsetSize_ = byteCount(tableOffset_);
    // For an empty array as root: one object of 1 byte, the table at 9, one 1-byte offset and the
    // trailer, 42 bytes in all.
    size_ = tableOffset_ + count * uint64_t(offsetSize_) + 32;
}

// Looks an entry up by open addressing with linear probing, and appends a new object when none
// matches. A slot holds the object's index plus one, which leaves 0 to mean empty.
template <typename Equal>
uint32_t BinaryPropertyListWriter::findOrAdd(std::vector<Slot>& table, size_t& used, uint64_t hash, Equal equal,
                                             const void* source, Form form) {
    // The table is kept at most half full, so probing always meets an empty slot and ends. An
    // empty table grows to 1024 slots here on first use, and doubling keeps the size a power of
    // two, as the mask requires.
    if (2 * (used + 1) > table.size()) {
        std::vector<Slot> grown(std::max<size_t>(1024, 2 * table.size()));
        const size_t mask = grown.size() - 1;
        for (const Slot& slot : table) {
            if (slot.index == 0) continue;
            // Placed again from the stored 32-bit hash, without reading the values. The lookup
            // below starts from the same mixed short hash; if the two differed, entries would be
            // lost after growth.
            size_t at = mixed(slot.hash) & mask;
            while (grown[at].index != 0)
                at = (at + 1) & mask;
            grown[at] = slot;
        }
        table = std::move(grown);
    }
    const size_t mask = table.size() - 1;
    const auto shortHash = uint32_t(hash);
    for (size_t at = mixed(shortHash) & mask;; at = (at + 1) & mask) {
        Slot& slot = table[at];
        if (slot.index == 0) {
            // This may move objects_, but `slot` points into the table, which stays put.
            const uint32_t index = addObject(source, form);
            slot = {index + 1, shortHash};
            ++used;
            return index;
        }
        // The short hash weeds out most mismatches cheaply; `equal` decides, since different
        // values can share 32 bits.
        if (slot.hash == shortHash && equal(objects_[slot.index - 1])) return slot.index - 1;
    }
}

// An object's number is its place in objects_, and the objects are later written in that order.
// `source` is borrowed, not copied.
uint32_t BinaryPropertyListWriter::addObject(const void* source, Form form, uint32_t firstRef) {
    objects_.push_back({source, firstRef, form});
    return uint32_t(objects_.size() - 1);
}

// Keys, string values and nulls go through one table, so the key "name" and the value "name"
// become one object. The form tells how to read the text back from the untyped source pointer; for
// a null that pointer is nullptr and is not followed.
uint32_t BinaryPropertyListWriter::addString(const void* source, Form form) {
    const auto textOf = [](const void* of, Form as) -> std::string_view {
        if (as == Form::nullMarker) return nullMarker;
        if (as == Form::key) return *static_cast<const std::string*>(of);
        return static_cast<const CodingValue*>(of)->string();
    };
    const std::string_view text = textOf(source, form);
    return findOrAdd(
        strings_, stringsUsed_, std::hash<std::string_view>{}(text),
        [&](const Object& object) { return textOf(object.source, object.form) == text; }, source, form);
}

// The kind goes into the hash as well as the comparison, which keeps true and the integer 1 from
// competing for the same slot.
uint32_t BinaryPropertyListWriter::addScalar(const CodingValue& value) {
    const ScalarKind kind = scalarKind(value);
    const uint64_t bits = scalarBits(value, kind);
    return findOrAdd(
        scalars_, scalarsUsed_, mixed(bits ^ (uint64_t(kind) * 0x9E3779B97F4A7C15ull)),
        [&](const Object& object) {
            // Objects in this table were added here with Form::value, so the source is known to be
            // a CodingValue.
            const auto& other = *static_cast<const CodingValue*>(object.source);
            return scalarKind(other) == kind && scalarBits(other, kind) == bits;
        },
        &value, Form::value);
}

// Numbers the tree with each container before its members. The root is therefore object 0 unless
// it is shared with nothing earlier, which is always so for the first value, and the trailer names
// 0 as the top.
uint32_t BinaryPropertyListWriter::flatten(const CodingValue& value, size_t depth) {
    // The root is at depth 0. The limit also bounds the recursion on the stack.
    if (depth > PropertyListSerialization::maximumDepth)
        throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return addString(nullptr, Form::nullMarker);
    case CodingValue::Kind::string:
        return addString(&value, Form::value);
    case CodingValue::Kind::boolean:
    case CodingValue::Kind::integer:
    case CodingValue::Kind::real:
    case CodingValue::Kind::date:
        return addScalar(value);
    case CodingValue::Kind::data:
        // The deferred data is recognised by the address of its placeholder, not by content, and
        // only among data values. Data is never shared, so equal blobs are written twice.
        return addObject(&value, &value == deferred_.placeholder ? Form::deferred : Form::value);
    case CodingValue::Kind::unsignedInteger:
    case CodingValue::Kind::uid:
        return addObject(&value, Form::value);
    case CodingValue::Kind::array: {
        const auto& array = value.array();
        const size_t first = refs_.size();
        const uint32_t index = addObject(&value, Form::value, uint32_t(first));
        // The slots are reserved before the members are visited, because nested containers append
        // their own references behind them and an array's references must lie together.
        refs_.resize(first + array.size());
        for (size_t i = 0; i < array.size(); ++i) {
            const uint32_t ref = flatten(array[i], depth + 1);
            // Indexed only after the recursive call, which may have moved the storage of refs_.
            refs_[first + i] = ref;
        }
        return index;
    }
    case CodingValue::Kind::dictionary: {
        const auto& dictionary = value.dictionary();
        // Keys fill the first half of the run and values the second. {a: 1, b: 2} as root gets the
        // dictionary 0, "a" 1, 1 as 2, "b" 3 and 2 as 4, so its references read 1, 3, 2, 4.
        const size_t first = refs_.size(), count = dictionary.size();
        const uint32_t index = addObject(&value, Form::value, uint32_t(first));
        refs_.resize(first + 2 * count);
        size_t i = 0;
        for (const auto& entry : dictionary) {
            // Tested here so that the error speaks of a key. A string value with bad text is
            // caught later, when it is measured.
            if (!isValidUTF8(entry.first)) throw EncodingError::invalidValue("String", {{}, "Key is not valid UTF-8."});
            const uint32_t keyRef = addString(&entry.first, Form::key);
            refs_[first + i] = keyRef;
            const uint32_t valueRef = flatten(entry.second, depth + 1);
            refs_[first + count + i] = valueRef;
            ++i;
        }
        return index;
    }
    }
    return 0;
}

namespace {

// Measures what Output::string() will write, and refuses invalid UTF-8 in doing so; the writing
// side dereferences its conversion without a test because of this. One character outside the basic
// plane is two units, so 1 + 4 bytes.
uint64_t stringSize(std::string_view text) {
    if (isASCII(text)) return markerSize(text.size()) + text.size();
    const auto units = utf16FromUTF8(text);
    if (!units) throw EncodingError::invalidValue("String", {{}, "String is not valid UTF-8."});
    return markerSize(units->size()) + 2 * units->size();
}

// 300 gives 3 bytes, a marker and two; -1 gives 9.
uint64_t integerSize(int64_t value) { return value < 0 ? 9 : 1 + uint64_t(byteCount(uint64_t(value))); }

} // namespace

// Containers need refSize_, so they may be measured only once the object count is known. plan()
// runs earlier than that and therefore calls this just for objects that hold no references.
uint64_t BinaryPropertyListWriter::objectSize(const Object& object) const {
    switch (object.form) {
    case Form::nullMarker:
        return stringSize(nullMarker);
    case Form::key:
        return stringSize(*static_cast<const std::string*>(object.source));
    case Form::deferred:
        return markerSize(deferred_.size) + deferred_.size;
    case Form::madeArray:
        return markerSize(*static_cast<const MadePart*>(object.source)->count);
    case Form::madeValues:
        return 0;
    case Form::value:
        break;
    }
    const CodingValue& value = *static_cast<const CodingValue*>(object.source);
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return stringSize(nullMarker);
    case CodingValue::Kind::boolean:
        return 1;
    case CodingValue::Kind::integer:
        return integerSize(value.integer());
    case CodingValue::Kind::unsignedInteger:
        // A marker and 16 bytes, the form for integers above the signed 64-bit range.
        return 17;
    case CodingValue::Kind::real:
        return value.isSinglePrecision() ? 5 : 9;
    case CodingValue::Kind::date:
        return 9;
    case CodingValue::Kind::data:
        return markerSize(value.data().size()) + value.data().size();
    case CodingValue::Kind::string:
        return stringSize(value.string());
    case CodingValue::Kind::uid:
        return 1 + uint64_t(byteCount(value.uid().value));
    case CodingValue::Kind::array:
        return markerSize(value.array().size()) + value.array().size() * refSize_;
    case CodingValue::Kind::dictionary:
        return markerSize(value.dictionary().size()) + 2 * value.dictionary().size() * refSize_;
    }
    return 0;
}

// `refs` is passed in because made values are flattened into a vector of their own; firstRef
// indexes whichever vector came with the object.
void BinaryPropertyListWriter::writeObject(const Object& object, const std::vector<uint32_t>& refs, Output& out) const {
    switch (object.form) {
    case Form::nullMarker:
        return out.string(nullMarker);
    case Form::key:
        return out.string(*static_cast<const std::string*>(object.source));
    case Form::deferred: {
        out.marker(0x40, deferred_.size);
        // The deferred writer goes to the sink directly, so the marker and what precedes it have
        // to be there first.
        out.flush();
        CountingSink counted(out.sink());
        deferred_.write(counted);
        // The offsets of later objects were computed from the promised size, so any other count
        // would make them point wrong. By the time this throws, the bytes are already in the sink.
        if (counted.count != deferred_.size)
            throw std::logic_error("deferred property-list data of " + std::to_string(counted.count) +
                                   " bytes instead of " + std::to_string(deferred_.size));
        out.wrote(counted.count);
        return;
    }
    case Form::madeArray: {
        const size_t count = *static_cast<const MadePart*>(object.source)->count;
        out.marker(0xA0, count);
        for (size_t i = 0; i < count; ++i)
            out.bigEndian(refs[object.firstRef + i], refSize_);
        return;
    }
    // Not an object but a mark in the outline, which writeMade() replaces with the part's values.
    case Form::madeValues:
        return;
    case Form::value:
        break;
    }
    const CodingValue& value = *static_cast<const CodingValue*>(object.source);
    switch (value.kind()) {
    case CodingValue::Kind::null:
        out.string(nullMarker);
        break;
    case CodingValue::Kind::boolean:
        out.put(value.boolean() ? 0x09 : 0x08);
        break;
    case CodingValue::Kind::integer:
        out.integer(value.integer());
        break;
    case CodingValue::Kind::unsignedInteger: // above Int64.max: 16 bytes, the high half zero
        out.put(0x14);
        out.bigEndian(0, 8);
        out.bigEndian(value.unsignedInteger(), 8);
        break;
    case CodingValue::Kind::real:
        if (value.isSinglePrecision()) {
            out.put(0x22);
            out.bigEndian(std::bit_cast<uint32_t>(float(value.real())), 4);
            break;
        }
        out.put(0x23);
        out.bigEndian(std::bit_cast<uint64_t>(value.real()), 8);
        break;
    case CodingValue::Kind::date:
        out.put(0x33);
        // A date is stored as the bits of a double, in seconds since the reference date.
        out.bigEndian(std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate()), 8);
        break;
    case CodingValue::Kind::data:
        out.marker(0x40, value.data().size());
        out.append(value.data().data(), value.data().size());
        break;
    case CodingValue::Kind::string:
        out.string(value.string());
        break;
    case CodingValue::Kind::uid: {
        const int size = byteCount(value.uid().value);
        // The low nibble is the width less one: the value 300 is written 0x81 0x01 0x2C.
        out.put(uint8_t(0x80 | (size - 1)));
        out.bigEndian(value.uid().value, size);
        break;
    }
    case CodingValue::Kind::array:
        out.marker(0xA0, value.array().size());
        for (size_t i = 0; i < value.array().size(); ++i)
            out.bigEndian(refs[object.firstRef + i], refSize_);
        break;
    case CodingValue::Kind::dictionary:
        out.marker(0xD0, value.dictionary().size());
        // The references were laid out keys first, then values, which is the order the format
        // wants, so they are copied straight through.
        for (size_t i = 0; i < 2 * value.dictionary().size(); ++i)
            out.bigEndian(refs[object.firstRef + i], refSize_);
        break;
    }
}

// The writer itself is not changed and the output state is local, so a list can be written more
// than once; deferred data is then asked for again each time.
void BinaryPropertyListWriter::write(ByteSink& sink) const {
    if (!made_.empty()) return writeMade(sink);
    Output out(sink);
    static constexpr uint8_t header[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    out.append(header, sizeof header);
    // Same order as the sizes were added up in; the offsets hold for no other.
    for (const Object& object : objects_)
        writeObject(object, refs_, out);
    for (const uint64_t offset : offsets_)
        out.bigEndian(offset, offsetSize_);
    out.trailer(offsetSize_, refSize_, objects_.size(), 0, tableOffset_);
}

std::vector<uint8_t> BinaryPropertyListWriter::data() const {
    std::vector<uint8_t> bytes;
    // The size was computed in advance, so the vector need not grow while the list is written.
    bytes.reserve(size_);
    VectorSink sink(bytes);
    write(sink);
    return bytes;
}

// The strings and numbers of a list with made parts, each with the object
// it first was: open-addressed, the texts copied into blocks of their own.
class BinaryPropertyListWriter::SharedIndex {
  public:
    // Can't be mistaken for an object, because plan() stops before numbers reach it.
    static constexpr uint32_t none = UINT32_MAX;

    // The object of `text`; `next` (and true) when it is new.
    std::pair<uint32_t, bool> string(std::string_view text, uint32_t next) {
        // Grown before the lookup, since the slot reference taken below would not survive a move
        // of the table.
        if (2 * (stringsUsed_ + 1) > strings_.size()) grow(strings_);
        const uint64_t hash = std::hash<std::string_view>{}(text);
        StringSlot& slot = stringSlot(strings_, text, hash);
        if (slot.index != 0) return {slot.index - 1, false};
        // The text is copied because a made value is gone once it has been planned, while this
        // entry must still be found when the list is written. The caller has to count the object
        // when told it is new, or the same number would be given out again.
        slot = {copy(text), uint32_t(text.size()), uint32_t(hash), next + 1};
        ++stringsUsed_;
        return {next, true};
    }
    std::pair<uint32_t, bool> scalar(ScalarKind kind, uint64_t bits, uint32_t next) {
        if (2 * (scalarsUsed_ + 1) > scalars_.size()) grow(scalars_);
        ScalarSlot& slot = scalarSlot(scalars_, kind, bits);
        if (slot.index != 0) return {slot.index - 1, false};
        slot = {bits, next + 1, kind};
        ++scalarsUsed_;
        return {next, true};
    }
    uint32_t findString(std::string_view text) const {
        // With no slots the mask would wrap round to all ones and the probe would read outside the
        // table.
        if (strings_.empty()) return none;
        const auto& slot = stringSlot(strings_, text, std::hash<std::string_view>{}(text));
        return slot.index == 0 ? none : slot.index - 1;
    }
    uint32_t findScalar(ScalarKind kind, uint64_t bits) const {
        if (scalars_.empty()) return none;
        const auto& slot = scalarSlot(scalars_, kind, bits);
        return slot.index == 0 ? none : slot.index - 1;
    }

  private:
    struct StringSlot {
        const char* text = nullptr;
        uint32_t length = 0;
        uint32_t hash = 0;
        uint32_t index = 0; // object + 1; 0 when empty
        // Has to match the start of the probe in stringSlot(), which also mixes only the low 32
        // bits of the hash.
        size_t at() const { return size_t(mixed(hash)); }
    };
    struct ScalarSlot {
        uint64_t bits = 0;
        uint32_t index = 0; // object + 1; 0 when empty
        ScalarKind kind = ScalarKind::boolean;
        size_t at() const { return size_t(mixed(bits ^ (uint64_t(kind) * 0x9E3779B97F4A7C15ull))); }
    };

    // Works for both kinds of slot through their at(). The stored hash or bits are enough to place
    // an entry again.
    template <typename Slot> static void grow(std::vector<Slot>& table) {
        std::vector<Slot> grown(std::max<size_t>(1024, 2 * table.size()));
        const size_t mask = grown.size() - 1;
        for (const Slot& slot : table) {
            if (slot.index == 0) continue;
            size_t at = slot.at() & mask;
            while (grown[at].index != 0)
                at = (at + 1) & mask;
            grown[at] = slot;
        }
        table = std::move(grown);
    }
    // Gives the slot that holds the text or, failing that, the empty one where it belongs, so
    // finding and adding share one probe. The return type follows the constness of the table. The
    // loop ends because at least half the slots are empty.
    template <typename Table>
    static auto stringSlot(Table& table, std::string_view text, uint64_t hash) -> decltype(table[0]) {
        const size_t mask = table.size() - 1;
        for (size_t at = size_t(mixed(uint32_t(hash))) & mask;; at = (at + 1) & mask) {
            auto& slot = table[at];
            if (slot.index == 0 || (slot.hash == uint32_t(hash) && std::string_view(slot.text, slot.length) == text))
                return slot;
        }
    }
    // The same probe for scalars, which need no separate hash check because the full bits are in
    // the slot.
    template <typename Table>
    static auto scalarSlot(Table& table, ScalarKind kind, uint64_t bits) -> decltype(table[0]) {
        const size_t mask = table.size() - 1;
        for (size_t at = ScalarSlot{bits, 0, kind}.at() & mask;; at = (at + 1) & mask) {
            auto& slot = table[at];
            if (slot.index == 0 || (slot.kind == kind && slot.bits == bits)) return slot;
        }
    }
    // Returns a pointer that stays valid as more is added: the vectors of blocks may move, the
    // blocks don't. The copy has no terminator; its length is in the slot.
    const char* copy(std::string_view text) {
        constexpr size_t blockSize = 1 << 20;
        // Text above 256 KiB gets storage of its own. Smaller text can then leave less than 256
        // KiB unused at the end of a 1 MiB block when the next one is started.
        if (text.size() > blockSize / 4) {
            auto& block = large_.emplace_back(std::make_unique<char[]>(text.size()));
            std::memcpy(block.get(), text.data(), text.size());
            return block.get();
        }
        if (blocks_.empty() || blockSize - used_ < text.size()) {
            blocks_.push_back(std::make_unique<char[]>(blockSize));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        used_ += text.size();
        return at;
    }

    std::vector<StringSlot> strings_;
    std::vector<ScalarSlot> scalars_;
    size_t stringsUsed_ = 0, scalarsUsed_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_, large_;
    // Bytes taken in the last of blocks_; the large texts are not counted.
    size_t used_ = 0;
};

// Plans by making each value once and dropping it again, so only numbers, sizes and shared texts
// are kept. `root` and its placeholders must outlive the writer, as the outline points into them.
BinaryPropertyListWriter::BinaryPropertyListWriter(const CodingValue& root, std::vector<MadePart> made)
    : made_(std::move(made)), madePlans_(made_.size()), shared_(std::make_shared<SharedIndex>()) {
    for (const auto& part : made_)
        if (!part.placeholder || !part.make) throw std::invalid_argument("a made property-list part without its value");
    // Counted apart because the bytes of a reference depend on the number of objects, known only
    // when planning ends. With 300 objects, for example, each of the `refs` references takes 2
    // bytes.
    uint64_t fixed = 0, refs = 0;
    plan(root, 0, true, fixed, refs);
    refSize_ = objectCount_ < 0x100 ? 1 : objectCount_ < 0x10000 ? 2 : 4;
    tableOffset_ = 8 + fixed + refs * uint64_t(refSize_);
    offsetSize_ = byteCount(tableOffset_);
    size_ = tableOffset_ + objectCount_ * uint64_t(offsetSize_) + 32;
    // The tree outside the made parts, each made part marked where its values go.
    Flattening outline{objects_, refs_, 0};
    // Runs after planning, since it looks up the numbers that plan() put into shared_ and the
    // roots it recorded for each part.
    flattenMade(root, true, outline);
}

// Placeholders are told by address. The search is linear and runs for each value of the outline,
// so its cost grows with the number of parts.
std::optional<size_t> BinaryPropertyListWriter::madePartAt(const CodingValue& value) const {
    for (size_t p = 0; p < made_.size(); ++p)
        if (made_[p].placeholder == &value) return p;
    return std::nullopt;
}

// Offers the next free number and uses it up only if the text is new. Measuring a new text also
// checks that it is valid UTF-8.
uint32_t BinaryPropertyListWriter::planString(std::string_view text, uint64_t& fixed) {
    const auto [index, added] = shared_->string(text, uint32_t(objectCount_));
    if (added) {
        fixed += stringSize(text);
        ++objectCount_;
    }
    return index;
}

// Counts the objects as flatten() numbers them, and their bytes apart from
// their references: fixed bytes plus `refs` references of a size the count decides.
uint32_t BinaryPropertyListWriter::plan(const CodingValue& value, size_t depth, bool outline, uint64_t& fixed,
                                        uint64_t& refs) {
    if (depth > PropertyListSerialization::maximumDepth)
        throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
    // Keeps object numbers within 32 bits and clear of SharedIndex::none.
    if (objectCount_ >= SharedIndex::none - 1)
        throw EncodingError::invalidValue("CodingValue", {{}, "Too many objects for one property list."});
    // Placeholders are looked for in the outline alone; inside a made value `outline` is false and
    // the search is skipped.
    if (const auto p = outline ? madePartAt(value) : std::nullopt) {
        const MadePart& part = made_[*p];
        MadePlan& planned = madePlans_[*p];
        uint32_t index = 0;
        const uint64_t before = objectCount_;
        // A part with a count stands for an array of that many values. One without is a single
        // value that takes the place of its placeholder.
        if (part.count) {
            // The array is numbered before its values, as flatten() would do for a plain array.
            index = uint32_t(objectCount_++);
            fixed += markerSize(*part.count);
            refs += *part.count;
            planned.roots.reserve(*part.count);
            // Each made value lives just for this one call, so a long array is planned without
            // being held in memory.
            for (size_t i = 0; i < *part.count; ++i)
                planned.roots.push_back(plan(part.make(i), depth + 1, false, fixed, refs));
        } else {
            // The value replaces the placeholder, so it keeps that depth rather than going one
            // deeper.
            index = plan(part.make(0), depth, false, fixed, refs);
            planned.roots = {index};
        }
        // The objects new within the part, without its array. If 4 objects exist and the part
        // makes 5, 5, 7, none seen before, the array is 4, the roots are 5, 5, 6 and this is 7 - 4
        // - 1 = 2.
        planned.objects = uint32_t(objectCount_ - before - (part.count ? 1 : 0));
        return index;
    }
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return planString(nullMarker, fixed);
    case CodingValue::Kind::string:
        return planString(value.string(), fixed);
    case CodingValue::Kind::boolean:
    case CodingValue::Kind::integer:
    case CodingValue::Kind::real:
    case CodingValue::Kind::date: {
        const ScalarKind kind = scalarKind(value);
        const auto [index, added] = shared_->scalar(kind, scalarBits(value, kind), uint32_t(objectCount_));
        // A repeat costs no bytes beyond the reference already counted by its container.
        if (added) {
            fixed += objectSize({&value, 0, Form::value});
            ++objectCount_;
        }
        return index;
    }
    case CodingValue::Kind::data:
    case CodingValue::Kind::unsignedInteger:
    case CodingValue::Kind::uid:
        fixed += objectSize({&value, 0, Form::value});
        return uint32_t(objectCount_++);
    case CodingValue::Kind::array: {
        const auto index = uint32_t(objectCount_++);
        fixed += markerSize(value.array().size());
        refs += value.array().size();
        // The order of visits fixes the numbers, and flattenMade() must walk in the same one.
        for (const auto& element : value.array())
            plan(element, depth + 1, outline, fixed, refs);
        return index;
    }
    case CodingValue::Kind::dictionary: {
        const auto index = uint32_t(objectCount_++);
        fixed += markerSize(value.dictionary().size());
        refs += 2 * value.dictionary().size();
        for (const auto& entry : value.dictionary()) {
            if (!isValidUTF8(entry.first)) throw EncodingError::invalidValue("String", {{}, "Key is not valid UTF-8."});
            // The key takes its number before the value of the same entry, not after all the keys,
            // though the references are later stored in two halves.
            planString(entry.first, fixed);
            plan(entry.second, depth + 1, outline, fixed, refs);
        }
        return index;
    }
    }
    return 0;
}

namespace {

// A part's make must give equal values for the same index each time it is asked, because the sizes
// and numbers come from the first run and the bytes from the second.
[[noreturn]] void madePartChanged() {
    throw std::logic_error("a made part of the property list gave other values when it was written");
}

} // namespace

// flatten() over a planned tree: the objects new at this point of the order
// are added; shared ones are referenced where they first were.
uint32_t BinaryPropertyListWriter::flattenMade(const CodingValue& value, bool outline, Flattening& into) const {
    const auto shared = [&](uint32_t index, const void* source, Form form) {
        // A planned number below `next` belongs to an object already placed, and one equal to it
        // is new here. Anything higher, or no number at all, can't come from the same tree that
        // was planned.
        if (index == SharedIndex::none || index > into.next) madePartChanged();
        if (index == into.next) {
            into.objects.push_back({source, 0, form});
            ++into.next;
        }
        return index;
    };
    // For objects that are never shared: they take the next number without a lookup.
    const auto added = [&](const void* source, Form form, uint32_t firstRef) {
        into.objects.push_back({source, firstRef, form});
        return into.next++;
    };
    if (const auto p = outline ? madePartAt(value) : std::nullopt) {
        const MadePart& part = made_[*p];
        const MadePlan& planned = madePlans_[*p];
        uint32_t index = 0;
        if (part.count) {
            index = added(&part, Form::madeArray, uint32_t(into.refs.size()));
            // The references are known from the plan, so the array can be written before any of
            // its values is made again.
            into.refs.insert(into.refs.end(), planned.roots.begin(), planned.roots.end());
        } else {
            // May be lower than into.next, when the single value equals a string or scalar that
            // appeared earlier.
            index = planned.roots.front();
        }
        // Here firstRef carries the index of the part, not a place in `refs`; writeMade() reads it
        // back as such.
        into.objects.push_back({&part, uint32_t(*p), Form::madeValues});
        // Skips the numbers of the part's objects, so the rest of the outline gets the numbers it
        // was planned with.
        into.next += planned.objects;
        return index;
    }
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return shared(shared_->findString(nullMarker), nullptr, Form::nullMarker);
    case CodingValue::Kind::string:
        return shared(shared_->findString(value.string()), &value, Form::value);
    case CodingValue::Kind::boolean:
    case CodingValue::Kind::integer:
    case CodingValue::Kind::real:
    case CodingValue::Kind::date: {
        const ScalarKind kind = scalarKind(value);
        return shared(shared_->findScalar(kind, scalarBits(value, kind)), &value, Form::value);
    }
    case CodingValue::Kind::data:
    case CodingValue::Kind::unsignedInteger:
    case CodingValue::Kind::uid:
        return added(&value, Form::value, 0);
    case CodingValue::Kind::array: {
        const auto& array = value.array();
        const size_t first = into.refs.size();
        const uint32_t index = added(&value, Form::value, uint32_t(first));
        // Reserved ahead of the members for the same reason as in flatten(): nested references are
        // appended behind these.
        into.refs.resize(first + array.size());
        for (size_t i = 0; i < array.size(); ++i) {
            const uint32_t ref = flattenMade(array[i], outline, into);
            into.refs[first + i] = ref;
        }
        return index;
    }
    case CodingValue::Kind::dictionary: {
        const auto& dictionary = value.dictionary();
        const size_t first = into.refs.size(), count = dictionary.size();
        const uint32_t index = added(&value, Form::value, uint32_t(first));
        into.refs.resize(first + 2 * count);
        size_t i = 0;
        for (const auto& entry : dictionary) {
            const uint32_t keyRef = shared(shared_->findString(entry.first), &entry.first, Form::key);
            into.refs[first + i] = keyRef;
            const uint32_t valueRef = flattenMade(entry.second, outline, into);
            into.refs[first + count + i] = valueRef;
            ++i;
        }
        return index;
    }
    }
    return 0;
}

// Follows the outline and expands each mark into its part's values, one value in memory at a time.
// Offsets are taken from the output as it grows, not from a plan.
void BinaryPropertyListWriter::writeMade(ByteSink& sink) const {
    Output out(sink);
    static constexpr uint8_t header[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    out.append(header, sizeof header);
    // The table's size is already known, so it is filled in its final big-endian form and appended
    // in one go.
    std::vector<uint8_t> offsets(objectCount_ * uint64_t(offsetSize_));
    uint64_t next = 0;
    const auto emit = [&](const Object& object, const std::vector<uint32_t>& refs) {
        // Checked before the offset is stored, so a part that gives too many objects can't write
        // past the table.
        if (next >= objectCount_) madePartChanged();
        // Has to be read before the object is written, as that moves the position on.
        const uint64_t offset = out.position();
        for (int b = 0; b < offsetSize_; ++b)
            offsets[next * uint64_t(offsetSize_) + uint64_t(b)] = uint8_t(offset >> (8 * (offsetSize_ - 1 - b)));
        ++next;
        writeObject(object, refs, out);
    };
    std::vector<Object> objects;
    std::vector<uint32_t> refs;
    for (const Object& object : objects_) {
        if (object.form != Form::madeValues) {
            emit(object, refs_);
            continue;
        }
        const MadePart& part = made_[object.firstRef];
        const MadePlan& planned = madePlans_[object.firstRef];
        const uint64_t end = next + planned.objects;
        // One round for each element of a made array, or a single round for a part without a
        // count.
        for (size_t i = 0; i < planned.roots.size(); ++i) {
            // Must stay alive until its objects are put out, since they point into it.
            const CodingValue value = part.make(i);
            // Cleared instead of made anew, so the capacity is used again for the next value.
            objects.clear();
            refs.clear();
            Flattening into{objects, refs, uint32_t(next)};
            // The array's references are already written with the planned numbers, so the value
            // must come out under the same one.
            if (flattenMade(value, false, into) != planned.roots[i]) madePartChanged();
            for (const Object& made : objects)
                emit(made, refs);
        }
        if (next != end) madePartChanged();
    }
    // The checks on numbers miss a value that changed in length alone, such as other data of
    // another size. The position shows it, because the table would no longer begin where it was
    // planned.
    if (next != objectCount_ || out.position() != tableOffset_) madePartChanged();
    out.append(offsets.data(), offsets.size());
    out.trailer(offsetSize_, refSize_, objectCount_, 0, tableOffset_);
}

} // namespace Support

namespace Support {

// Writes the deferred data ahead of the other objects and fills in its length afterwards, so the
// size given for it is not relied on. The sink must allow bytes already written to be overwritten.
void BinaryPropertyListWriter::writeDeferredFirst(ByteSink& sink) const {
    if (!made_.empty() || !deferred_.placeholder || !deferred_.write)
        throw std::logic_error("a property list written with its data first needs deferred data");
    Output out(sink);
    static constexpr uint8_t header[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    out.append(header, sizeof header);
    // A data marker whose size is an 8-byte integer object, filled in below.
    constexpr uint64_t dataOffset = sizeof header, sizeOffset = dataOffset + 2;
    // The low nibble 15 says that the count follows as an integer object, and 0x13 gives that
    // integer its full 8 bytes. A fixed width is needed because the size is not known yet and
    // nothing can shift later.
    out.put(0x4F);
    out.put(0x13);
    out.bigEndian(0, 8);
    // The marker and the blank size must be in the sink before the data follows and before the
    // size is overwritten.
    out.flush();
    CountingSink counted(sink);
    deferred_.write(counted);
    // The position is now 18 plus the data's length: 8 of header, 2 of markers and 8 of size.
    out.wrote(counted.count);
    std::array<uint8_t, 8> size{};
    for (size_t b = 0; b < size.size(); ++b)
        size[b] = uint8_t(counted.count >> (8 * (size.size() - 1 - b)));
    // The size field starts 10 bytes into the list, after the header and the two marker bytes.
    sink.overwrite(sizeOffset, size);
    // Offsets are gathered afresh, since those from the constructor assume the objects lie in
    // number order and the data has its promised size.
    std::vector<uint64_t> offsets(objects_.size());
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The data keeps its object number and only its place in the output differs, so the
        // references to it stay right.
        if (objects_[i].form == Form::deferred) {
            offsets[i] = dataOffset;
            continue;
        }
        offsets[i] = out.position();
        writeObject(objects_[i], refs_, out);
    }
    const uint64_t tableOffset = out.position();
    const int offsetSize = byteCount(tableOffset);
    for (const uint64_t offset : offsets)
        out.bigEndian(offset, offsetSize);
    out.trailer(offsetSize, refSize_, objects_.size(), 0, tableOffset);
}

namespace {

// Fixed at the widest form, because containers are written before the number of objects is known.
constexpr int streamedRefSize = 4;

// A run of objects encoded apart from the rest of the list: their bytes,
// where each begins, and (for a stretch of made values, numbered from 0 until
// its place in the list is known) where each reference is written.
struct Piece {
    std::vector<uint8_t> bytes;
    // Counted from the start of `bytes`, one for each object, so its length is also the number of
    // objects in the piece.
    std::vector<uint64_t> offsets;
    // Positions within `bytes`. putOut() adds the piece's first object number to the 4-byte
    // reference at each.
    std::vector<uint64_t> refsAt;
    std::vector<uint32_t> roots; // the object of each made value
    // Which of the part's values the piece covers: `first` is the index given to make, `count` how
    // many follow from there.
    size_t first = 0, count = 0; // the made values in it
    // Passes the piece from one stage of the writing pipeline to the next:
    // what a stage wrote is released with it, and the next stage acquires it
    // before it reads (so the hand-over does not rest on the scheduler alone).
    std::atomic<int> stage{0};

    // The last thing a stage does with a piece, because the next stage may touch it from then on.
    void handOver(int next) { stage.store(next, std::memory_order_release); }
    // Does not wait for the other stage; the order comes from the pipeline, and this adds the
    // memory ordering and, in debug builds, a check of the sequence.
    void takeOver([[maybe_unused]] int expected) {
        [[maybe_unused]] const int handed = stage.load(std::memory_order_acquire);
        assert(handed == expected);
    }

    // Leaves the capacity in place for the next use. The range of values is not reset, as whoever
    // takes the piece sets it.
    void clear() {
        bytes.clear();
        offsets.clear();
        refsAt.clear();
        roots.clear();
    }
};

// The strings and numbers written last, one slot per hash: a value found
// here is referenced again; a value not found is written anew and takes its
// slot. Object numbers are kept plus one, 0 for an empty slot; `forget`
// empties every slot at once.
class RecentValues {
  public:
    // Longer text is neither looked up nor kept. Callers test this themselves, as keepString()
    // copies into an array of just this length.
    static constexpr size_t longestText = 44;

    // Both sizes are powers of two, because a slot is chosen by masking with the size less one.
    RecentValues() : strings_(1024), scalars_(4096) {}

    void forget() {
        // A higher generation makes the older slots stale without touching them. After 2^32 steps
        // the number wraps to 0 and old marks could match again, so then the slots really are
        // cleared.
        if (++generation_ != 0) return;
        std::fill(strings_.begin(), strings_.end(), StringSlot{});
        std::fill(scalars_.begin(), scalars_.end(), ScalarSlot{});
        generation_ = 1;
    }
    // Returns the object number plus one, or 0 when not found. The low bits of the hash pick the
    // slot, the upper 32 are compared, and the length and bytes settle it.
    uint32_t string(std::string_view text, uint64_t hash) const {
        const StringSlot& slot = strings_[hash & (strings_.size() - 1)];
        if (slot.generation != generation_ || slot.hash != uint32_t(hash >> 32) || slot.length != text.size() ||
            std::memcmp(slot.text, text.data(), text.size()) != 0)
            return 0;
        return slot.object;
    }
    // Whatever held the slot is overwritten. The loser is merely written again when it next turns
    // up, and a list with duplicate objects is still valid.
    void keepString(std::string_view text, uint64_t hash, uint32_t object) {
        StringSlot& slot = strings_[hash & (strings_.size() - 1)];
        slot.generation = generation_;
        slot.hash = uint32_t(hash >> 32);
        slot.object = object + 1;
        slot.length = uint8_t(text.size());
        std::memcpy(slot.text, text.data(), text.size());
    }
    // As with strings, the result is the number plus one; the whole key is in the slot, so a match
    // is exact.
    uint32_t scalar(ScalarKind kind, uint64_t bits) const {
        const ScalarSlot& slot = scalars_[at(kind, bits)];
        return slot.generation == generation_ && slot.kind == kind && slot.bits == bits ? slot.object : 0;
    }
    void keepScalar(ScalarKind kind, uint64_t bits, uint32_t object) {
        scalars_[at(kind, bits)] = {bits, generation_, object + 1, kind};
    }

  private:
    struct StringSlot {
        uint32_t generation = 0;
        uint32_t hash = 0;
        uint32_t object = 0;
        uint8_t length = 0;
        char text[longestText] = {};
    };
    struct ScalarSlot {
        uint64_t bits = 0;
        uint32_t generation = 0;
        uint32_t object = 0;
        ScalarKind kind = ScalarKind::boolean;
    };
    size_t at(ScalarKind kind, uint64_t bits) const {
        return size_t(mixed(bits ^ (uint64_t(kind) * 0x9E3779B97F4A7C15ull))) & (scalars_.size() - 1);
    }

    std::vector<StringSlot> strings_;
    std::vector<ScalarSlot> scalars_;
    // Starts at 1 because untouched slots carry 0 and must not look current.
    uint32_t generation_ = 1;
};

// Where each object of a streamed list begins, in 4 bytes each until the
// list passes 4 GB.
class OffsetTable {
  public:
    // On the first offset beyond 32 bits the earlier ones move to the wide table, so just one of
    // the two is ever in use and the order is kept. Later offsets go to the wide table directly.
    void push(uint64_t offset) {
        if (wide_.empty() && offset <= UINT32_MAX) return narrow_.push_back(uint32_t(offset));
        if (wide_.empty()) {
            wide_.assign(narrow_.begin(), narrow_.end());
            narrow_ = {};
        }
        wide_.push_back(offset);
    }
    template <typename Each> void forEach(Each each) const {
        for (const uint32_t offset : narrow_)
            each(uint64_t(offset));
        for (const uint64_t offset : wide_)
            each(offset);
    }

  private:
    std::vector<uint32_t> narrow_;
    std::vector<uint64_t> wide_;
};

[[noreturn]] void tooManyObjects() {
    throw EncodingError::invalidValue("CodingValue", {{}, "Too many objects for one property list."});
}

} // namespace

// Encodes values into a piece, each container after its members, sharing the
// strings and numbers its table of recent values finds. In the tree outside
// the made parts (`made` given) a made part's placeholder is handed to
// `madePart`, which puts the part out and gives its object.
class BinaryPropertyListWriter::PieceWriter : public ObjectEncoding<BinaryPropertyListWriter::PieceWriter> {
  public:
    using MadeAt = std::function<uint32_t(size_t part, size_t depth)>;

    // Numbers begin at `first`. With `relocated` they are provisional, and the place of each
    // reference is noted for adjustment. `recent` must hold numbers from the same count, so it has
    // to be forgotten whenever counting starts over.
    PieceWriter(Piece& piece, RecentValues& recent, uint32_t first, bool relocated,
                const std::vector<MadePart>* made = nullptr, MadeAt madePart = {})
        : piece_(piece), recent_(recent), next_(first), relocated_(relocated), made_(made),
          madePart_(std::move(madePart)) {}

    // Members are written first, so their numbers are at hand when the container is. [1, [2]]
    // gives 1 as object 0, 2 as 1, the inner array as 2 and the outer as 3, with references 0 and
    // 2.
    uint32_t value(const CodingValue& value, size_t depth) {
        if (depth > PropertyListSerialization::maximumDepth)
            throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
        if (made_)
            for (size_t p = 0; p < made_->size(); ++p)
                if ((*made_)[p].placeholder == &value) return madePart_(p, depth);
        switch (value.kind()) {
        case CodingValue::Kind::null:
            return string(nullMarker, false);
        case CodingValue::Kind::string:
            return string(value.string(), false);
        case CodingValue::Kind::boolean:
        case CodingValue::Kind::integer:
        case CodingValue::Kind::real:
        case CodingValue::Kind::date:
            return scalar(value);
        case CodingValue::Kind::unsignedInteger: { // above Int64.max: 16 bytes, the high half zero
            const uint32_t object = begin();
            put(0x14);
            bigEndian(0, 8);
            bigEndian(value.unsignedInteger(), 8);
            return object;
        }
        case CodingValue::Kind::data: {
            const uint32_t object = begin();
            const auto& data = value.data();
            marker(0x40, data.size());
            append(data.data(), data.size());
            return object;
        }
        case CodingValue::Kind::uid: {
            const uint32_t object = begin();
            const int size = byteCount(value.uid().value);
            put(uint8_t(0x80 | (size - 1)));
            bigEndian(value.uid().value, size);
            return object;
        }
        case CodingValue::Kind::array: {
            const auto& array = value.array();
            const size_t mark = stack_.size();
            for (const auto& element : array) {
                const uint32_t ref = this->value(element, depth + 1);
                // Pushed once the element is done: nested containers use the stack above this
                // point and cut it back, leaving exactly this array's references after `mark`.
                stack_.push_back(ref);
            }
            return container(0xA0, array.size(), mark);
        }
        case CodingValue::Kind::dictionary: {
            const auto& dictionary = value.dictionary();
            const size_t mark = stack_.size(), count = dictionary.size();
            // Both halves are reserved at once, because keys and values are met in turn but stored
            // apart; nested containers work above them.
            stack_.resize(mark + 2 * count);
            size_t i = 0;
            for (const auto& entry : dictionary) {
                const uint32_t key = string(entry.first, true);
                stack_[mark + i] = key;
                const uint32_t member = this->value(entry.second, depth + 1);
                stack_[mark + count + i] = member;
                ++i;
            }
            return container(0xD0, count, mark);
        }
        }
        return 0;
    }

    // An array of objects written before (a made array's values).
    uint32_t arrayOf(const std::vector<uint32_t>& objects) {
        const size_t mark = stack_.size();
        stack_.insert(stack_.end(), objects.begin(), objects.end());
        return container(0xA0, objects.size(), mark);
    }
    // Numbers the next object `next` (the piece having gone out before it).
    void resume(uint32_t next) { next_ = next; }

  private:
    // put and bigEndian are private here, and the base class calls them.
    friend class ObjectEncoding<PieceWriter>;

    // Takes the current end of the bytes as the object's offset, so it is called directly before
    // the marker, after all members are finished.
    uint32_t begin() {
        if (next_ >= UINT32_MAX - 1) tooManyObjects();
        piece_.offsets.push_back(piece_.bytes.size());
        return next_++;
    }
    void put(uint8_t byte) { piece_.bytes.push_back(byte); }
    void bigEndian(uint64_t value, int size) {
        // Grown once and then filled by index, instead of pushing byte by byte.
        const size_t at = piece_.bytes.size();
        piece_.bytes.resize(at + size_t(size));
        uint8_t* out = piece_.bytes.data() + at;
        for (int b = 0; b < size; ++b)
            out[b] = uint8_t(value >> (8 * (size - 1 - b)));
    }
    void append(const void* bytes, size_t count) {
        if (count == 0) return;
        const auto* from = static_cast<const uint8_t*>(bytes);
        piece_.bytes.insert(piece_.bytes.end(), from, from + count);
    }
    // The container whose references are stack_[mark...]: `count` of an
    // array, 2 * `count` of a dictionary.
    uint32_t container(uint8_t kind, size_t count, size_t mark) {
        const uint32_t object = begin();
        marker(kind, count);
        const size_t refs = stack_.size() - mark;
        const size_t at = piece_.bytes.size();
        piece_.bytes.resize(at + refs * streamedRefSize);
        uint8_t* out = piece_.bytes.data() + at;
        for (size_t r = 0; r < refs; ++r, out += streamedRefSize) {
            const uint32_t ref = stack_[mark + r];
            out[0] = uint8_t(ref >> 24);
            out[1] = uint8_t(ref >> 16);
            out[2] = uint8_t(ref >> 8);
            out[3] = uint8_t(ref);
            // Needed just for pieces numbered from 0; the outline's references already hold final
            // numbers.
            if (relocated_) piece_.refsAt.push_back(at + r * streamedRefSize);
        }
        // Hands the stack back to the enclosing container as it was before this one's members.
        stack_.resize(mark);
        return object;
    }
    uint32_t string(std::string_view text, bool key) {
        if (isASCII(text)) {
            // Only short ASCII text is shared. Longer and non-ASCII text is written each time it
            // occurs, and no hash is computed for it.
            const bool recent = text.size() <= RecentValues::longestText;
            const uint64_t hash = recent ? std::hash<std::string_view>{}(text) : 0;
            if (recent)
                if (const uint32_t found = recent_.string(text, hash)) return found - 1;
            const uint32_t object = begin();
            marker(0x50, text.size());
            append(text.data(), text.size());
            if (recent) recent_.keepString(text, hash, object);
            return object;
        }
        const auto units = utf16FromUTF8(text);
        // Nothing was planned, so this is where bad text is found. It is tested before begin(), so
        // no object is started for it.
        if (!units)
            throw EncodingError::invalidValue("String",
                                              {{}, key ? "Key is not valid UTF-8." : "String is not valid UTF-8."});
        const uint32_t object = begin();
        marker(0x60, units->size());
        for (const uint16_t unit : *units)
            bigEndian(unit, 2);
        return object;
    }
    uint32_t scalar(const CodingValue& value) {
        const ScalarKind kind = scalarKind(value);
        const uint64_t bits = scalarBits(value, kind);
        // The table gives numbers plus one, hence the subtraction.
        if (const uint32_t found = recent_.scalar(kind, bits)) return found - 1;
        const uint32_t object = begin();
        switch (kind) {
        case ScalarKind::boolean:
            put(bits ? 0x09 : 0x08);
            break;
        case ScalarKind::integer:
            integer(int64_t(bits));
            break;
        case ScalarKind::real:
            put(0x23);
            bigEndian(bits, 8);
            break;
        case ScalarKind::singleReal:
            put(0x22);
            bigEndian(bits, 4);
            break;
        case ScalarKind::date:
            put(0x33);
            bigEndian(bits, 8);
            break;
        }
        // Kept after writing, under the number begin() gave, so later equal scalars refer back to
        // it.
        recent_.keepScalar(kind, bits, object);
        return object;
    }

    Piece& piece_;
    RecentValues& recent_;
    // In the outline this runs ahead of what is put out by the objects waiting in the piece;
    // resume() moves it past a made part.
    uint32_t next_;
    const bool relocated_;
    const std::vector<MadePart>* made_;
    MadeAt madePart_;
    std::vector<uint32_t> stack_; // references of the containers being written
};

// The one pass of writeStreamed: the tree outside the made parts encoded in
// order into a piece that goes out whenever a made part begins, the made
// values in stretches on several threads, each stretch given its numbers as
// it goes out.
class BinaryPropertyListWriter::StreamedList {
  public:
    // The outline writer holds references to its piece and recent values and a callback bound to
    // this object, so the list must stay where it was built. Those two members are declared ahead
    // of the writer and so exist before it.
    StreamedList(const std::vector<MadePart>& made, ByteSink& sink)
        : made_(made), out_(sink), outline_(outlinePiece_, outlineRecent_, 0, false, &made_,
                                            [this](size_t part, size_t depth) { return madePart(part, depth); }) {}

    // A write stopped by an error leaves its pieces here; they go once every
    // stage has let go of them.
    ~StreamedList() {
        const std::lock_guard lock(poolMutex_);
        pieces_.clear();
    }

    uint64_t write(const CodingValue& root) {
        static constexpr uint8_t header[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        out_.append(header, sizeof header);
        // With members before containers the top object is normally the last one, not number 0, so
        // its number is passed on to the trailer.
        const uint32_t top = outline_.value(root, 0);
        // Puts out what gathered since the last made part, or the whole tree when there was none.
        putOut(outlinePiece_, false);
        const uint64_t tableOffset = out_.position();
        const int offsetSize = byteCount(tableOffset);
        offsets_.forEach([&](uint64_t offset) { out_.bigEndian(offset, offsetSize); });
        out_.trailer(offsetSize, streamedRefSize, objects_, top, tableOffset);
        return out_.position();
    }

  private:
    // A stretch of made values aims at about this many bytes. Its length
    // follows from the stretches that went out `stretchesInFlight` before it,
    // which are always out when it begins, so that the stretches, and with
    // them the bytes of the list, do not depend on the threads' timing.
    static constexpr uint64_t stretchBytes = 1 << 20;
    // The bound on stretches in flight is also the distance stretchLength() looks back, so the two
    // uses must stay equal.
    static constexpr size_t longestStretch = 4096, stretchesInFlight = 32;

    // Estimates how many values fill the target size from the average so far. After 100 values in
    // 50,000 bytes it gives 1048576 * 100 / 50000 = 2097; the result is held between 1 and 4096.
    static size_t stretchLength(size_t stretch, const std::vector<std::pair<uint64_t, uint64_t>>& done,
                                std::mutex& doneMutex) {
        // There is nothing to measure by yet, so the first 32 stretches take one value each.
        if (stretch < stretchesInFlight) return 1;
        const std::lock_guard lock(doneMutex);
        if (done.empty()) return 1;
        // Takes the sum as it stood at a fixed earlier stretch even if later ones are done, which
        // is what keeps the result free of timing.
        const size_t known = std::min(stretch - stretchesInFlight, done.size() - 1);
        const auto [values, bytes] = done[known];
        return size_t(std::clamp<uint64_t>(stretchBytes * values / std::max<uint64_t>(bytes, 1), 1, longestStretch));
    }

    // Numbers the piece's objects from the next free number and puts it out.
    void putOut(Piece& piece, bool relocated) {
        const uint64_t base = objects_;
        // Tested before any reference is changed, so the 32-bit additions below can't overflow.
        if (base + piece.offsets.size() >= UINT32_MAX - 1) tooManyObjects();
        if (relocated) {
            // Turns numbers within the piece into numbers in the list: reference 3 in a piece that
            // starts at object 1000 becomes 1003. This works because a stretch refers only to its
            // own objects.
            for (const uint64_t at : piece.refsAt) {
                uint8_t* ref = piece.bytes.data() + at;
                const uint32_t number =
                    (uint32_t(ref[0]) << 24 | uint32_t(ref[1]) << 16 | uint32_t(ref[2]) << 8 | uint32_t(ref[3])) +
                    uint32_t(base);
                ref[0] = uint8_t(number >> 24);
                ref[1] = uint8_t(number >> 16);
                ref[2] = uint8_t(number >> 8);
                ref[3] = uint8_t(number);
            }
            for (uint32_t& root : piece.roots)
                root += uint32_t(base);
        }
        // Taken before the bytes are appended, so that it marks the start of the piece.
        const uint64_t position = out_.position();
        for (const uint64_t offset : piece.offsets)
            offsets_.push(position + offset);
        out_.append(piece.bytes.data(), piece.bytes.size());
        objects_ += piece.offsets.size();
    }

    // Uses a returned piece if there is one. New pieces are held by pointer, so they stay in place
    // while the vector grows and other stages work on them.
    Piece* takePiece() {
        const std::lock_guard lock(poolMutex_);
        if (!free_.empty()) {
            Piece* piece = free_.back();
            free_.pop_back();
            return piece;
        }
        return pieces_.emplace_back(std::make_unique<Piece>()).get();
    }
    void givePiece(Piece* piece) {
        // Emptied before it enters the free list, so the lock is held for the push alone.
        piece->clear();
        piece->handOver(0);
        const std::lock_guard lock(poolMutex_);
        free_.push_back(piece);
    }

    uint32_t madePart(size_t p, size_t depth) {
        // The outline so far precedes the part in both bytes and numbers, so it goes first. Its
        // recent values may stay, as their numbers are already final.
        putOut(outlinePiece_, false);
        outlinePiece_.clear();
        const MadePart& part = made_[p];
        const size_t count = part.count.value_or(1);
        // Elements of a made array lie one level below it; a single value stands at the
        // placeholder's own depth.
        const size_t valueDepth = part.count ? depth + 1 : depth;
        std::vector<uint32_t> roots(count);
        // The values and bytes of the stretches out so far, summed after each.
        std::vector<std::pair<uint64_t, uint64_t>> done;
        std::mutex doneMutex;
        // The first failure of a worker, handed to this thread under a lock of
        // our own (a failure the scheduler carried across would pass through
        // code the thread checker cannot see); once it is set no further
        // stretch starts and none is put out.
        std::exception_ptr failure;
        std::mutex failureMutex;
        // Atomic because the three stages read it on different threads, the first two without the
        // lock.
        std::atomic<bool> failed = false;
        // Touched by the first stage alone, which runs serially, so they need no lock.
        size_t nextValue = 0, nextStretch = 0;
        // Three stages: the first cuts the values into stretches in order, the second encodes
        // stretches side by side, the third puts them out in the order they were cut. No more than
        // 32 are under way at once, which bounds the memory held.
        tbb::parallel_pipeline(
            stretchesInFlight,
            tbb::make_filter<void,
                             Piece*>(tbb::filter_mode::serial_in_order, [&](tbb::flow_control& control) -> Piece* {
                // A part with no values stops here at once and ends up as an empty array.
                if (nextValue == count || failed.load()) {
                    control.stop();
                    return nullptr;
                }
                Piece* piece = takePiece();
                piece->first = nextValue;
                piece->count = std::min(stretchLength(nextStretch++, done, doneMutex), count - nextValue);
                nextValue += piece->count;
                piece->handOver(1);
                return piece;
            }) & tbb::make_filter<Piece*, Piece*>(tbb::filter_mode::parallel, [&](Piece* piece) {
                piece->takeOver(1);
                try {
                    thread_local RecentValues recent;
                    // The numbers of a new stretch start from 0, so remembered ones would point at
                    // the wrong objects. It also keeps the output from depending on which thread
                    // encoded what before.
                    recent.forget();
                    PieceWriter writer(*piece, recent, 0, true);
                    piece->roots.reserve(piece->count);
                    for (size_t i = piece->first; i < piece->first + piece->count; ++i) {
                        // Called from several threads at the same time, so a part's make has to
                        // allow that.
                        const CodingValue value = part.make(i);
                        piece->roots.push_back(writer.value(value, valueDepth));
                    }
                } catch (...) {
                    // Keeps the first failure and lets the rest go. The piece still travels on, so
                    // that the last stage can return it.
                    const std::lock_guard lock(failureMutex);
                    if (!failure) failure = std::current_exception();
                    failed = true;
                }
                piece->handOver(2);
                return piece;
            }) & tbb::make_filter<Piece*, void>(tbb::filter_mode::serial_in_order, [&](Piece* piece) {
                piece->takeOver(2);
                if (failed.load()) {
                    givePiece(piece);
                    return;
                }
                {
                    // The first stage may be reading `done` while this one adds to it.
                    const std::lock_guard lock(doneMutex);
                    const auto before = done.empty() ? std::pair<uint64_t, uint64_t>{} : done.back();
                    // Running totals: after stretches of 1 value in 500 bytes and 1 in 700, the
                    // entries are (1, 500) and (2, 1200).
                    done.emplace_back(before.first + piece->count, before.second + piece->bytes.size());
                }
                putOut(*piece, true);
                // Copied after putOut(), which has turned the roots into final numbers.
                std::copy(piece->roots.begin(), piece->roots.end(), roots.begin() + std::ptrdiff_t(piece->first));
                givePiece(piece);
            }));
        {
            // What the stretches held goes back now, not when the list is done.
            const std::lock_guard lock(poolMutex_);
            // The free list points into pieces_, so the two are emptied together. The pipeline has
            // ended and no stage holds a piece.
            free_.clear();
            pieces_.clear();
        }
        {
            const std::lock_guard lock(failureMutex);
            // Thrown again on the calling thread once the pipeline has ended. What earlier
            // stretches put out stays in the sink.
            if (failure) std::rethrow_exception(failure);
        }
        // The stretches used up numbers the outline writer knows nothing of, so it must move on
        // before it writes another object.
        outline_.resume(uint32_t(objects_));
        if (!part.count) return roots.front();
        // The array follows its values. It goes into the emptied outline piece and leaves with the
        // next putOut().
        return outline_.arrayOf(roots);
    }

    const std::vector<MadePart>& made_;
    Output out_;
    OffsetTable offsets_;
    // Objects put out so far, which is also the number the next piece starts from.
    uint64_t objects_ = 0;
    Piece outlinePiece_;
    RecentValues outlineRecent_;
    PieceWriter outline_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::vector<Piece*> free_;
};

// Returns the length of the list in bytes. Each value is made once and the sink is written
// strictly forwards; in exchange references take 4 bytes and some equal values are written more
// than once. The tree and the parts are needed only during the call.
uint64_t BinaryPropertyListWriter::writeStreamed(const CodingValue& root, const std::vector<MadePart>& made,
                                                 ByteSink& sink) {
    for (const auto& part : made)
        if (!part.placeholder || !part.make) throw std::invalid_argument("a made property-list part without its value");
    StreamedList list(made, sink);
    return list.write(root);
}

} // namespace Support
