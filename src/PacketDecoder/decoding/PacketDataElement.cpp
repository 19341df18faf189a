/*
 * Implements the two forms of element storage behind PacketDataElement. A shared element works out
 * its state text or engineering value from its item on each read; the first change to a field
 * other than the raw value calls own(), which moves it to a heap copy. Copying, assignment,
 * release and comparison all branch on that owned bit.
 */
#include "PacketDecoder/decoding/PacketDataElement.hpp"

#include <memory>

#include "InstrumentValue/InstrumentValueFormatter.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"

namespace PacketDecoder {

namespace {
// The value as the channel's instrument-value formatter shows it.
std::string adcChannelText(const Shardmill::InstrumentAdcChannel& channel, double value) {
    using InstrumentValue::InstrumentValueFormatter;
    // A raw value that matches no formatter falls back to none.
    const auto formatter = Support::fromRaw<InstrumentValueFormatter>(channel.formatterRawValue());
    return InstrumentValue::format(formatter.value_or(InstrumentValueFormatter::none), value);
}

// Two optional values, as pointers (none: absent), compared as std::optional compares.
template <typename Value>
bool same(const Value* a, const Value* b) {
    return a ? b && *a == *b : !b;
}

// Alignment of 8 leaves three low bits free: bit 0 marks ownership, bits 1 and 2 hold the Kind.
// Texts at 0x1000 with Kind::converted (2) are stored as 0x1004, and owned fields at 0x1000 as
// 0x1001.
static_assert(alignof(ItemTexts) >= 8 && alignof(ElementStorage::Fields) >= 8, "the low bits tag the texts pointer");
static_assert(sizeof(ElementStorage::Storage) == 16);
} // namespace

namespace ElementStorage {

const std::string* Storage::stateText() const {
    if (owned()) return pointer(fields().state);
    if (kind() != Kind::state) return nullptr;
    const auto& pairs = itemTexts().states->pairs;
    // A raw value without an entry in the table reads as an absent state.
    const auto text = pairs.find(rawValue);
    return text == pairs.end() ? nullptr : &text->second;
}

std::optional<double> Storage::value() const {
    if (owned()) return fields().physicalValue;
    // The converter or channel is dereferenced unchecked, so the Kind must match what the item
    // really has.
    switch (kind()) {
    case Kind::converted: return itemTexts().converter->convert(rawValue);
    case Kind::adcChannel: return itemTexts().adcChannel->value(rawValue);
    default: return std::nullopt;
    }
}

Fields& Storage::own() {
    if (owned()) return fields();
    const std::string* text = stateText();
    auto* fields = new Fields{itemTexts(), text ? std::optional(*text) : std::nullopt, value(), {}};
    // Taken through the accessors, which still see the shared form: an item's unit or channel that
    // this Kind does not show must not appear once owned.
    fields->texts.unit = unit();
    if (!adcChannel()) fields->texts.adcChannel.reset();
    // State and value are now fixed copies, so a later change of rawValue no longer alters them.
    fields->texts.states = nullptr;
    fields->texts.converter = nullptr;
    // Switched last, because the reads above need the old pointer and Kind; if the allocation
    // throws, the element is unchanged.
    texts = reinterpret_cast<uintptr_t>(fields) | ownedBit;
    return *fields;
}

} // namespace ElementStorage

ElementArray& ElementArray::operator=(Value values) {
    // Assigning an empty array to a shared element changes nothing, so it stays shared and
    // allocates nothing.
    if (s_.owned() || !values.empty()) s_.own().array = std::move(values);
    return *this;
}

const ElementArray::Value& ElementArray::none() {
    static const Value none;
    return none;
}

PacketDataElement::PacketDataElement(const PacketDataElement& other) : rawValue(other.storage()) {
    // Until its copy is made this element still shares the other's fields,
    // and owns nothing (a failure here frees nothing of the other's).
    const auto& from = other.storage();
    if (from.owned())
        storage().texts = reinterpret_cast<uintptr_t>(new ElementStorage::Fields(from.fields())) |
                          ElementStorage::Storage::ownedBit;
}

PacketDataElement& PacketDataElement::operator=(const PacketDataElement& other) {
    if (this != &other) {
        // Copying first keeps this element intact if the copy throws; after the swap, copy's
        // destructor frees the old fields.
        PacketDataElement copy(other);
        std::swap(storage(), copy.storage());
    }
    return *this;
}

void PacketDataElement::release() {
    auto& s = storage();
    if (s.owned()) delete &s.fields();
    // Cleared so that the freed fields cannot be reached or deleted again.
    s = emptyStorage();
}

bool operator==(const PacketDataElement& a, const PacketDataElement& b) {
    const auto &x = a.storage(), &y = b.storage();
    // The same item's texts and raw value: the same state text and value.
    if (!x.owned() && x.texts == y.texts && x.rawValue == y.rawValue) return true;
    // Reached also when one side is shared and the other owned, so fields are compared by what
    // they read as.
    return a.instrument.get() == b.instrument.get() && a.name.get() == b.name.get() &&
           a.rawValue.get() == b.rawValue.get() && same(a.state.get(), b.state.get()) &&
           a.physicalValue.get() == b.physicalValue.get() && a.unit.get() == b.unit.get() &&
           same(a.adcChannel.get(), b.adcChannel.get()) && a.array.get() == b.array.get() &&
           same(a.type.get(), b.type.get()) && same(a.descript.get(), b.descript.get()) &&
           a.bitPosition.get() == b.bitPosition.get() && same(a.size.get(), b.size.get());
}

std::string PacketDataElement::description() const {
    const std::string raw = std::to_string(rawValue.get());
    const std::string& shown = name.get();
    // A state text takes precedence over a value: name MODE, state ON and raw 3 give "MODE: ON
    // (3)".
    if (state) return shown + ": " + *state + " (" + raw + ")";
    if (!physicalValue) return shown + ": " + raw;
    if (unit.get() != PacketItemUnit::none) return shown + ": " + *formatted(unit, *physicalValue) + " (" + raw + ")";
    if (adcChannel) return shown + ": " + adcChannelText(*adcChannel, *physicalValue) + " (" + raw + ")";
    // A value with neither unit nor channel is not shown, only the raw value.
    return shown + ": " + raw;
}

} // namespace PacketDecoder
