#pragma once
// The stored forms of the structured values of the "LineType" table: a
// molecule ("molecule") and a list of molecules ("alternatives", as
// `MoleculeArray`); the cluster ion's is its own. Each is its keyed form as
// a binary property list, kept as the data object at the root of a keyed
// archive; databases written earlier hold these blobs. A blob whose archive
// has no data object at its root reads as no value; one that is no archive or
// whose property list does not decode as the type throws
// Support::DecodingError (the table turns it into its row error).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Chemistry/elements/Molecule.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

namespace Chemistry {

// The alternative molecules of a line type, as one column value. Keyed form:
// {"molecules": [molecule, ...]}.
struct MoleculeArray {
    std::vector<Molecule> molecules;

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("molecules", molecules);
    }
    static MoleculeArray decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        MoleculeArray value;
        c.decode("molecules", value.molecules);
        return value;
    }
};

namespace KeyedBlob {

template <typename T>
std::vector<uint8_t> encode(const T& value) {
    return Support::KeyedArchiver::archivedData(Support::Data(Support::PropertyListEncoder().encode(value)));
}

template <typename T>
std::optional<T> decode(std::span<const uint8_t> blob) {
    const auto root = Support::KeyedUnarchiver(blob).rootObject();
    if (root.isNull() || root.plainValue().kind() != Support::CodingValue::Kind::data) return std::nullopt;
    const Support::Data inner = root.data();
    return Support::PropertyListDecoder().decode<T>(inner);
}

// The column form of a type kept as a keyed blob.
template <typename T>
struct Value {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const T& value) { return encode(value); }
    static std::optional<T> fromDatabase(std::span<const uint8_t> blob) { return decode<T>(blob); }
};

} // namespace KeyedBlob

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::Molecule> : Chemistry::KeyedBlob::Value<Chemistry::Molecule> {};

template <>
struct Support::DatabaseValue<Chemistry::MoleculeArray> : Chemistry::KeyedBlob::Value<Chemistry::MoleculeArray> {};
