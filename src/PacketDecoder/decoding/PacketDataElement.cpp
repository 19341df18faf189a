#include "PacketDecoder/decoding/PacketDataElement.hpp"

#include <memory>

#include "InstrumentValue/InstrumentValueFormatter.hpp"

namespace PacketDecoder {

namespace {
// The value as the channel's instrument-value formatter shows it.
std::string adcChannelText(const Shardmill::InstrumentAdcChannel& channel, double value) {
    using InstrumentValue::InstrumentValueFormatter;
    const auto formatter = Support::fromRaw<InstrumentValueFormatter>(channel.formatterRawValue());
    return InstrumentValue::format(formatter.value_or(InstrumentValueFormatter::none), value);
}

// Two optional values, as pointers (none: absent), compared as std::optional compares.
template <typename Value>
bool same(const Value* a, const Value* b) {
    return a ? b && *a == *b : !b;
}

static_assert(alignof(ItemTexts) >= 8 && alignof(ElementStorage::Fields) >= 8, "the low bits tag the texts pointer");
static_assert(sizeof(ElementStorage::Storage) == 32);
} // namespace

namespace ElementStorage {

Fields& Storage::own() {
    if (owned()) return fields();
    const double* physical = value();
    const std::string* text = stateText();
    auto* fields = new Fields{itemTexts(), text ? std::optional(*text) : std::nullopt,
                              physical ? std::optional(*physical) : std::nullopt};
    fields->texts.unit = unit();
    if (!adcChannel()) fields->texts.adcChannel.reset();
    texts = reinterpret_cast<uintptr_t>(fields) | ownedBit;
    return *fields;
}

} // namespace ElementStorage

ElementArray& ElementArray::operator=(Value values) {
    if (s_.array) *s_.array = std::move(values);
    else if (!values.empty()) s_.array = new Value(std::move(values));
    return *this;
}

const ElementArray::Value& ElementArray::none() {
    static const Value none;
    return none;
}

PacketDataElement::PacketDataElement(const PacketDataElement& other) : rawValue(other.storage()) {
    // Until both copies are made this element still shares the other's
    // pointers, and owns nothing (a failure here frees nothing of the other's).
    const auto& from = other.storage();
    std::unique_ptr<ElementStorage::Fields> fields;
    std::unique_ptr<std::vector<std::string>> array;
    if (from.owned()) fields = std::make_unique<ElementStorage::Fields>(from.fields());
    if (from.array) array = std::make_unique<std::vector<std::string>>(*from.array);
    auto& s = storage();
    if (fields) s.texts = reinterpret_cast<uintptr_t>(fields.release()) | ElementStorage::Storage::ownedBit;
    s.array = array.release();
}

PacketDataElement& PacketDataElement::operator=(const PacketDataElement& other) {
    if (this != &other) {
        PacketDataElement copy(other);
        std::swap(storage(), copy.storage());
    }
    return *this;
}

void PacketDataElement::release() {
    auto& s = storage();
    if (s.owned()) delete &s.fields();
    delete s.array;
    s = emptyStorage();
}

bool operator==(const PacketDataElement& a, const PacketDataElement& b) {
    using ElementStorage::Kind;
    const auto &x = a.storage(), &y = b.storage();
    if (!x.owned() && x.texts == y.texts && x.rawValue == y.rawValue && !x.array && !y.array) {
        if (x.kind() == Kind::raw) return true;
        if (x.kind() == Kind::state && x.state == y.state) return true;
        if ((x.kind() == Kind::converted || x.kind() == Kind::adcChannel) && x.physicalValue == y.physicalValue)
            return true;
    }
    return a.instrument.get() == b.instrument.get() && a.name.get() == b.name.get() &&
           a.rawValue.get() == b.rawValue.get() && same(a.state.get(), b.state.get()) &&
           same(a.physicalValue.get(), b.physicalValue.get()) && a.unit.get() == b.unit.get() &&
           same(a.adcChannel.get(), b.adcChannel.get()) && a.array.get() == b.array.get() &&
           same(a.type.get(), b.type.get()) && same(a.descript.get(), b.descript.get()) &&
           a.bitPosition.get() == b.bitPosition.get() && same(a.size.get(), b.size.get());
}

std::string PacketDataElement::description() const {
    const std::string raw = std::to_string(rawValue.get());
    const std::string& shown = name.get();
    if (state) return shown + ": " + *state + " (" + raw + ")";
    if (!physicalValue) return shown + ": " + raw;
    if (unit.get() != PacketItemUnit::none) return shown + ": " + *formatted(unit, *physicalValue) + " (" + raw + ")";
    if (adcChannel) return shown + ": " + adcChannelText(*adcChannel, *physicalValue) + " (" + raw + ")";
    return shown + ": " + raw;
}

} // namespace PacketDecoder
