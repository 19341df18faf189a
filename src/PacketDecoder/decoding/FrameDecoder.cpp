#include "PacketDecoder/decoding/FrameDecoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

namespace {

std::string outOfBoundMessage(const PacketItem& item, int64_t firstByte, int64_t lastByte, size_t size) {
    return "item " + item.name + " (" + std::to_string(firstByte) + "..." + std::to_string(lastByte) +
           ") is out of bound " + std::to_string(size);
}

// Plain 16-bit items on whole bytes, one right behind the other, as
// housekeeping frames mostly hold them: the `count` items from `item` on
// (four or more, their bytes all in the data from `bytes`, big-endian).
// `decodeWords` writes each decoded item whole, as `DecodedItem{item, raw}`
// (kind `raw`, no engineering value); `makeWordElements` makes the default
// elements at `out` the items' elements.
void decodeWords(const uint8_t* bytes, std::size_t count, const CompiledItem* item, DecodedItem* out);
void makeWordElements(const uint8_t* bytes, std::size_t count, const CompiledItem* item, PacketDataElement* out);

// Asks for a packet's data bytes from memory before its items are decoded,
// so that reading them waits less: every line of a housekeeping packet's
// few hundred bytes, the first and last of longer data.
inline void askForData(std::span<const uint8_t> data) {
    constexpr std::size_t line = 64, lines = 8;
    if (data.size() <= line * lines)
        for (std::size_t offset = 0; offset < data.size(); offset += line) __builtin_prefetch(data.data() + offset);
    else
        __builtin_prefetch(data.data());
    __builtin_prefetch(data.data() + data.size() - 1);
}

} // namespace

CompiledItem CompiledItem::compile(const PacketItem& item, const PacketItemTypes& types,
                                   const PacketItemStates& states, const PacketItemConverters& converters) {
    CompiledItem compiled;
    compiled.item = &item;
    compiled.texts.instrument = item.instrument;
    compiled.texts.name = item.alias.value_or(item.name);
    const auto type = types.find(item.type);
    if (type == types.end()) return compiled;
    compiled.type = &type->second;
    compiled.texts.type = item.type;
    compiled.texts.descript = item.itemDescription;
    compiled.texts.size = type->second.size;
    compiled.texts.bitPosition = item.bitPosition;

    // Items that break the layout rules (negative position, count or width,
    // positions beyond 64 bits) are refused as lying outside the data. An item
    // without width is read like any other and fails in the raw-value reader
    // when its last byte comes before its first.
    int64_t span = 0;
    compiled.malformed = item.bitPosition < 0 || item.numberOfElements < 0 || item.size < 0 ||
                         __builtin_mul_overflow(item.numberOfElements, item.size, &span) ||
                         __builtin_add_overflow(item.bitPosition, span, &compiled.endBit);
    compiled.firstByte = item.bitPosition / 8;
    compiled.lastByte = compiled.malformed ? compiled.firstByte : (compiled.endBit - 1) / 8;
    if (!compiled.malformed && item.numberOfElements != 1) {
        compiled.texts.bitPosition = compiled.endBit;
        // An array is unreadable when one of its elements is; the elements'
        // places within their bytes repeat after eight of them.
        for (int64_t i = 0; i < std::min<int64_t>(item.numberOfElements, 8) && !compiled.unreadable; ++i) {
            const int64_t start = item.bitPosition + i * item.size, span = (start + item.size - 1) / 8 - start / 8;
            compiled.unreadable = span < 0 || span > 4;
        }
    }
    if (compiled.malformed || item.numberOfElements != 1) return compiled;

    const int64_t lastBit = item.bitPosition + item.size - 1;
    compiled.elementLastByte = lastBit / 8;
    compiled.lastBitOffset = lastBit - 8 * compiled.elementLastByte;
    const int64_t byteSpan = compiled.elementLastByte - compiled.firstByte;
    compiled.unreadable = byteSpan < 0 || byteSpan > 4;
    if (!compiled.unreadable) {
        compiled.shift = int(64 - 8 * (byteSpan + 1)) + (compiled.lastBitOffset < 7 ? int(7 - compiled.lastBitOffset) : 0);
        compiled.mask = item.size < 64 ? (uint64_t(1) << item.size) - 1 : ~uint64_t(0);
        // An item without width before the first byte's last bit reads as 0.
        if (compiled.shift > 63) compiled.shift = 63, compiled.mask = 0;
    }

    if (const auto& tableName = type->second.states) {
        const auto table = states.find(*tableName);
        if (table != states.end()) compiled.states = &table->second;
    }
    if (const auto& converterName = type->second.conversion) {
        const auto converter = converters.find(*converterName);
        if (converter != converters.end()) compiled.converter = &converter->second;
    }
    compiled.unit = packetItemUnit(item.unit);
    compiled.adcChannel = Shardmill::adcChannelNamed(item.instrument, item.alias.value_or(item.name));
    compiled.texts.unit = compiled.unit;
    compiled.texts.states = compiled.states;
    compiled.texts.converter = compiled.converter;
    compiled.texts.adcChannel = compiled.adcChannel;
    compiled.fast = !compiled.unreadable;
    compiled.plain = !compiled.states && !compiled.converter && !compiled.adcChannel;
    return compiled;
}

int64_t CompiledItem::readRaw(std::span<const uint8_t> data, int64_t first, int64_t last, int64_t offset) const {
    const int64_t byteSpan = last - first;
    if (byteSpan < 0 || byteSpan > 4)
        throw PacketDecoderError(PacketDecoderError::Case::wrongDataType, Shardmill::InstrumentType::unknown,
                                 "Failed to extract item " + item->name + ", (" + std::to_string(first) + "..." +
                                     std::to_string(last) + ") > 3");
    uint64_t value = 0;
    for (int64_t i = first; i <= last; ++i) value = value << 8 | data[size_t(i)];
    if (offset < 7) value >>= (7 - offset);
    if (item->size < 64) value &= (uint64_t(1) << item->size) - 1;
    return int64_t(value);
}

DecodedItem CompiledItem::decodeValue(int64_t raw) const {
    DecodedItem decoded{this, raw, {0}, DecodedItem::Kind::raw};
    if (states) {
        const auto pair = states->pairs.find(raw);
        if (pair != states->pairs.end()) {
            decoded.state = &pair->second;
            decoded.kind = DecodedItem::Kind::state;
            return decoded;
        }
    }
    if (converter) {
        decoded.physicalValue = converter->convert(raw);
        decoded.kind = DecodedItem::Kind::converted;
    } else if (adcChannel) {
        decoded.physicalValue = adcChannel->value(raw);
        decoded.kind = DecodedItem::Kind::adcChannel;
    }
    return decoded;
}

DecodedItem CompiledItem::decodeSlowly(std::span<const uint8_t> data) const {
    if (!type) {
        PacketDecoderLogger::logger()->error("PacketItem: {}", "Undefined type " + item->type);
        return {this, -1, {0}, DecodedItem::Kind::undefinedType};
    }
    if (malformed || lastByte >= int64_t(data.size())) {
        PacketDecoderLogger::logger()->error("PacketItem: {}", outOfBoundMessage(*item, firstByte, lastByte, data.size()));
        return {this, -1, {0}, DecodedItem::Kind::outOfBound};
    }
    if (item->numberOfElements != 1) {
        // The elements are read when the element is made; a bad one fails now.
        for (int64_t i = 0; i < item->numberOfElements; ++i) {
            const int64_t start = item->bitPosition + i * item->size;
            const int64_t lastBit = start + item->size - 1;
            const int64_t last = lastBit / 8;
            readRaw(data, start / 8, last, lastBit - 8 * last);
        }
        return {this, 0, {0}, DecodedItem::Kind::array};
    }
    return decodeValue(readRaw(data, firstByte, elementLastByte, lastBitOffset));  // throws when unreadable
}

DecodedItem CompiledItem::decode(std::span<const uint8_t> data) const {
    DecodedItem decoded;
    decode(data, decoded);
    return decoded;
}

PacketDataElement CompiledItem::element(const DecodedItem& decoded, std::span<const uint8_t> data) const {
    using ElementStorage::Kind;
    switch (decoded.kind) {
    case DecodedItem::Kind::undefinedType: return item->errorElement("Undefined type " + item->type);
    case DecodedItem::Kind::outOfBound:
        return item->errorElement(outOfBoundMessage(*item, firstByte, lastByte, data.size()));
    case DecodedItem::Kind::raw: return PacketDataElement({}, texts, Kind::raw, decoded.rawValue);
    case DecodedItem::Kind::state: return PacketDataElement({}, texts, Kind::state, decoded.rawValue);
    case DecodedItem::Kind::converted: return PacketDataElement({}, texts, Kind::converted, decoded.rawValue);
    case DecodedItem::Kind::adcChannel: return PacketDataElement({}, texts, Kind::adcChannel, decoded.rawValue);
    case DecodedItem::Kind::array: break;
    }
    std::vector<std::string> values;
    values.reserve(size_t(item->numberOfElements));
    for (int64_t i = 0; i < item->numberOfElements; ++i) {
        const int64_t start = item->bitPosition + i * item->size;
        const int64_t lastBit = start + item->size - 1;
        const int64_t last = lastBit / 8;
        values.push_back(std::to_string(readRaw(data, start / 8, last, lastBit - 8 * last)));
    }
    PacketDataElement element({}, texts, Kind::raw, 0);
    element.array = std::move(values);
    return element;
}

PacketDataElement CompiledItem::ownElement(std::span<const uint8_t> data) const {
    PacketDataElement element = this->element(data);
    element.detach();
    return element;
}

namespace {

// The definitions a frame is compiled from: its items and copies of the
// types, state tables and converters they name.
struct FrameDefinition {
    PacketItems items;
    PacketItemTypes types;
    PacketItemStates states;
    PacketItemConverters converters;

    friend bool operator==(const FrameDefinition&, const FrameDefinition&) = default;

    FrameDefinition(const PacketItems& frameItems, const PacketItemTypes& allTypes, const PacketItemStates& allStates,
                    const PacketItemConverters& allConverters)
        : items(frameItems) {
        for (const auto& item : items) {
            const auto type = allTypes.find(item.type);
            if (type == allTypes.end()) continue;
            types.insert(*type);
            if (type->second.states)
                if (auto table = allStates.find(*type->second.states); table != allStates.end()) states.insert(*table);
            if (type->second.conversion)
                if (auto converter = allConverters.find(*type->second.conversion); converter != allConverters.end())
                    converters.insert(*converter);
        }
    }

    // Equal definitions hash equal: the items' names and places are enough
    // to tell frames apart, the rest is compared.
    size_t hash() const {
        size_t h = items.size();
        const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        for (const auto& item : items) {
            mix(std::hash<std::string>()(item.name));
            mix(size_t(item.bitPosition));
            mix(size_t(item.size));
        }
        return h;
    }
};

} // namespace

struct FrameDecoder::Frame {
    // Items decoded together: `count` items from `first`; with `words`, plain
    // 16-bit items on whole bytes, each right behind the one before, as
    // housekeeping frames mostly are.
    struct Run {
        std::size_t first = 0;
        std::size_t count = 1;
        bool words = false;
    };

    explicit Frame(FrameDefinition frameDefinition) : definition(std::move(frameDefinition)) {
        const auto& d = definition;
        compiled.reserve(d.items.size());
        for (const auto& item : d.items) compiled.push_back(CompiledItem::compile(item, d.types, d.states, d.converters));
        const auto isWord = [](const CompiledItem& item) {
            return item.fast && item.plain && item.shift == 48 && item.mask == 0xFFFF;
        };
        for (std::size_t i = 0; i < compiled.size(); ++i) {
            const CompiledItem& item = compiled[i];
            if (!runs.empty() && runs.back().words && isWord(item) && item.firstByte == compiled[i - 1].firstByte + 2) {
                ++runs.back().count;
                continue;
            }
            runs.push_back({i, 1, isWord(item)});
        }
    }

    // The words of a run that lie wholly in the data, when there are four
    // or more: the rest take their item's own way.
    static std::size_t directWords(const Run& run, const CompiledItem* item, std::span<const uint8_t> data) {
        if (!run.words || item->firstByte > int64_t(data.size())) return 0;
        const std::size_t words = std::min(run.count, (data.size() - std::size_t(item->firstByte)) / 2);
        return words >= 4 ? words : 0;
    }

    const FrameDefinition definition;
    std::vector<CompiledItem> compiled;
    std::vector<Run> runs;
};

namespace {

// Every frame compiled in the process, by the hash of its definition. Never
// destroyed: elements and decoded items point into its frames.
struct FrameRegistry {
    std::mutex mutex;
    std::unordered_multimap<size_t, std::unique_ptr<const FrameDecoder::Frame>> frames;
};

FrameRegistry& registry() {
    static auto* frames = new FrameRegistry;
    return *frames;
}

// The frames this thread found last, by the revisions of their definitions.
struct Binding {
    uint64_t items = 0, types = 0, states = 0, converters = 0;
    const void* frame = nullptr;
};
thread_local std::array<Binding, 64> bindings;

} // namespace

FrameDecoder::FrameDecoder(const PacketItems& items, const PacketItemTypes& types, const PacketItemStates& states,
                           const PacketItemConverters& converters) {
    const uint64_t revisions[] = {items.revision(), types.revision(), states.revision(), converters.revision()};
    uint64_t key = 0;
    for (const uint64_t revision : revisions) key = (key ^ revision) * 0x9E3779B97F4A7C15ull;
    Binding& binding = bindings[key >> 58];
    if (binding.frame && binding.items == revisions[0] && binding.types == revisions[1] &&
        binding.states == revisions[2] && binding.converters == revisions[3]) {
        frame_ = static_cast<const Frame*>(binding.frame);
        return;
    }

    FrameDefinition definition(items, types, states, converters);
    const size_t hash = definition.hash();
    auto& frames = registry();
    {
        const std::lock_guard lock(frames.mutex);
        frame_ = nullptr;
        const auto [first, last] = frames.frames.equal_range(hash);
        for (auto it = first; it != last && !frame_; ++it)
            if (it->second->definition == definition) frame_ = it->second.get();
        if (!frame_) frame_ = frames.frames.emplace(hash, std::make_unique<const Frame>(std::move(definition)))->second.get();
    }
    binding = {revisions[0], revisions[1], revisions[2], revisions[3], frame_};
}

const std::vector<CompiledItem>& FrameDecoder::items() const { return frame_->compiled; }

const PacketItems& FrameDecoder::definition() const { return frame_->definition.items; }

void FrameDecoder::decode(std::span<const uint8_t> data, std::vector<DecodedItem>& decoded) const {
    if (data.empty()) {
        decoded.clear();
        return;
    }
    askForData(data);
    const auto& compiled = frame_->compiled;
    decoded.resize(compiled.size());
    DecodedItem* out = decoded.data();
    for (const Frame::Run& run : frame_->runs) {
        const CompiledItem* item = compiled.data() + run.first;
        std::size_t k = Frame::directWords(run, item, data);
        if (k) decodeWords(data.data() + item->firstByte, k, item, out);
        for (out += k; k < run.count; ++k) item[k].decode(data, *out++);
    }
}

std::vector<PacketDataElement> FrameDecoder::elements(std::span<const uint8_t> data) const {
    if (data.empty()) return {};
    const auto& compiled = frame_->compiled;
    askForData(data);
    // Made as default elements, each then given its item and value.
    std::vector<PacketDataElement> elements(compiled.size());
    PacketDataElement* out = elements.data();
    for (const Frame::Run& run : frame_->runs) {
        const CompiledItem* item = compiled.data() + run.first;
        std::size_t k = Frame::directWords(run, item, data);
        if (k) makeWordElements(data.data() + item->firstByte, k, item, out);
        for (out += k; k < run.count; ++k) *out++ = item[k].element(data);
    }
    return elements;
}

namespace {

static_assert(std::is_trivially_copyable_v<DecodedItem> && sizeof(DecodedItem) == 32 &&
                  offsetof(DecodedItem, item) == 0 && offsetof(DecodedItem, rawValue) == 8 &&
                  offsetof(DecodedItem, physicalValue) == 16 && offsetof(DecodedItem, kind) == 24 &&
                  DecodedItem::Kind::raw == DecodedItem::Kind(0),
              "a decoded word is written as its item's address, its raw value and zeros");
static_assert(sizeof(PacketDataElement) == 16 && std::is_standard_layout_v<PacketDataElement> &&
                  ElementStorage::Kind::raw == ElementStorage::Kind(0),
              "a word's element is written as the address of its item's texts and its raw value");

#if defined(__x86_64__)
// Four words from `bytes`, big-endian, each beside its item's address
// ({address, raw value} in each 128-bit value), from `addresses`, which
// holds those of the first two and moves on by four items.
struct FourWords {
    __m128i pairs[4];
};
__attribute__((target("avx2"))) inline FourWords fourWords(const uint8_t* bytes, __m128i& addresses) {
    const __m128i pairStep = _mm_set1_epi64x(static_cast<long long>(2 * sizeof(CompiledItem)));
    // Words 0 and 1 (2 and 3), byte-swapped, into the low bytes of two 64-bit lanes.
    const __m128i words01 = _mm_set_epi8(-1, -1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1, -1, 0, 1);
    const __m128i words23 = _mm_set_epi8(-1, -1, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1, -1, 4, 5);
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i raw01 = _mm_shuffle_epi8(words, words01), raw23 = _mm_shuffle_epi8(words, words23);
    const __m128i addresses01 = addresses, addresses23 = _mm_add_epi64(addresses, pairStep);
    addresses = _mm_add_epi64(addresses23, pairStep);
    return {{_mm_unpacklo_epi64(addresses01, raw01), _mm_unpackhi_epi64(addresses01, raw01),
             _mm_unpacklo_epi64(addresses23, raw23), _mm_unpackhi_epi64(addresses23, raw23)}};
}

// Each decoded item its item's address and raw value, then 16 zero bytes.
__attribute__((target("avx2"))) inline void putFour(const FourWords& words, DecodedItem* out) {
    for (int j = 0; j < 4; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_zextsi128_si256(words.pairs[j]));
}
// Each element its item's texts and raw value, two elements to a store.
__attribute__((target("avx2"))) inline void putFour(const FourWords& words, PacketDataElement* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_set_m128i(words.pairs[1], words.pairs[0]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2), _mm256_set_m128i(words.pairs[3], words.pairs[2]));
}

// The words read four to a load; those after the last whole four from the
// eight bytes that end with them (the first of those written again, the same).
template <typename Out>
__attribute__((target("avx2"))) void putWordsWide(const uint8_t* bytes, std::size_t count, uintptr_t first, Out* out) {
    __m128i addresses =
        _mm_set_epi64x(static_cast<long long>(first + sizeof(CompiledItem)), static_cast<long long>(first));
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) putFour(fourWords(bytes + 2 * k, addresses), out + k);
    if (k < count) {
        const std::size_t back = k + 4 - count;
        addresses = _mm_sub_epi64(addresses, _mm_set1_epi64x(static_cast<long long>(back * sizeof(CompiledItem))));
        putFour(fourWords(bytes + 2 * (count - 4), addresses), out + (count - 4));
    }
}

bool hasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

int64_t wordAt(const uint8_t* bytes, std::size_t k) { return int64_t(bytes[2 * k]) << 8 | bytes[2 * k + 1]; }

void decodeWords(const uint8_t* bytes, std::size_t count, const CompiledItem* item, DecodedItem* out) {
#if defined(__x86_64__)
    if (hasAvx2()) return putWordsWide(bytes, count, reinterpret_cast<uintptr_t>(item), out);
#endif
    for (std::size_t k = 0; k < count; ++k) out[k] = DecodedItem{item + k, wordAt(bytes, k), {0}, DecodedItem::Kind::raw};
}

void makeWordElements(const uint8_t* bytes, std::size_t count, const CompiledItem* item, PacketDataElement* out) {
#if defined(__x86_64__)
    if (hasAvx2()) return putWordsWide(bytes, count, reinterpret_cast<uintptr_t>(&item->texts), out);
#endif
    for (std::size_t k = 0; k < count; ++k) out[k] = item[k].plainElement(wordAt(bytes, k));
}

} // namespace

} // namespace PacketDecoder
