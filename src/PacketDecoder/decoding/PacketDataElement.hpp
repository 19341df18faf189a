#pragma once
// One decoded item of a packet: raw value, state text or engineering value
// with its unit or housekeeping ADC channel, array values, and where it lay.
// An item that could not be decoded gives an error element (state "Error",
// raw value -1) in its place.
//
// Its members read and write like plain data members, but an element decoded
// through a compiled frame shares its item's texts (name, type, description,
// unit, state texts) with every other element of that item instead of
// copying them: see PacketDataElementField.hpp. Elements are values: a copy
// is independent of its source, and changing a member of a decoded element
// gives that element its own copy of its fields.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/ItemTexts.hpp"
#include "PacketDecoder/decoding/PacketDataElementField.hpp"
#include "PacketDecoder/decoding/PacketItemUnit.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace PacketDecoder {

struct CompiledItem;

class PacketDataElement {
public:
    // Overlays of one storage (anonymous-union members share it).
    union {
        ElementValue<ElementStorage::Instrument> instrument;
        ElementValue<ElementStorage::Name> name;
        ElementValue<ElementStorage::RawValue> rawValue;
        ElementOptional<ElementStorage::State> state;
        ElementOptional<ElementStorage::PhysicalValue> physicalValue;
        ElementValue<ElementStorage::Unit> unit;
        ElementOptional<ElementStorage::AdcChannel> adcChannel;
        ElementArray array;
        ElementOptional<ElementStorage::Type> type;
        ElementOptional<ElementStorage::Descript> descript;
        ElementValue<ElementStorage::BitPosition> bitPosition;
        ElementOptional<ElementStorage::Size> size;
    };

    PacketDataElement() noexcept : rawValue(0, 0) {
        // Zeroed again as a whole: one store rather than one a field, when a
        // vector makes its new elements.
        std::memset(static_cast<void*>(&storage()), 0, sizeof(ElementStorage::Storage));
    }
    PacketDataElement(const PacketDataElement& other);
    PacketDataElement(PacketDataElement&& other) noexcept : rawValue(other.storage()) {
        other.storage() = emptyStorage();
    }
    PacketDataElement& operator=(const PacketDataElement& other);
    PacketDataElement& operator=(PacketDataElement&& other) noexcept {
        std::swap(storage(), other.storage());
        return *this;
    }
    ~PacketDataElement() {
        if (storage().owned()) [[unlikely]]
            release();
    }

    bool isError() const { return rawValue.get() == -1 && state && *state == "Error" && !type; }

    // The one-line text the packet viewers list: "<name>: <state> (<raw>)",
    // "<name>: <formatted value> (<raw>)" or "<name>: <raw>".
    std::string description() const;

    // Equal when every member reads equal, however each element holds its fields.
    friend bool operator==(const PacketDataElement& a, const PacketDataElement& b);

    // What only a compiled item can give, to make decoded elements in place.
    class Decoded {
        friend struct CompiledItem;
        Decoded() = default;
    };
    // A decoded element of an item whose texts outlive it.
    PacketDataElement(Decoded, const ItemTexts& texts, ElementStorage::Kind kind, int64_t raw) noexcept
        : rawValue(reinterpret_cast<uintptr_t>(&texts) | uintptr_t(kind) << 1, raw) {}

private:
    friend struct CompiledItem;

    ElementStorage::Storage& storage() { return rawValue.s_; }
    const ElementStorage::Storage& storage() const { return rawValue.s_; }
    static ElementStorage::Storage emptyStorage() { return {}; }
    void release();
    // The element with its own copy of every field, independent of its item's texts.
    void detach() { storage().own(); }
};

} // namespace PacketDecoder
