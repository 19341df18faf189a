#pragma once
// The stored forms of the structured values of the "LineType" table: a
// molecule ("molecule"), a list of molecules ("alternatives", as
// `MoleculeArray`) and a cluster ion ("clusterIon"). Each is its keyed form as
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

#include "Chemistry/ClusterIon.hpp"
#include "Chemistry/Molecule.hpp"
#include "Support/core/DatabaseValue.hpp"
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

} // namespace KeyedBlob

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::Molecule> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::Molecule& value) {
        return Chemistry::KeyedBlob::encode(value);
    }
    static std::optional<Chemistry::Molecule> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::KeyedBlob::decode<Chemistry::Molecule>(blob);
    }
};

template <>
struct Support::DatabaseValue<Chemistry::MoleculeArray> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::MoleculeArray& value) {
        return Chemistry::KeyedBlob::encode(value);
    }
    static std::optional<Chemistry::MoleculeArray> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::KeyedBlob::decode<Chemistry::MoleculeArray>(blob);
    }
};

template <>
struct Support::DatabaseValue<Chemistry::ClusterIon> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::ClusterIon& value) {
        return Chemistry::KeyedBlob::encode(value);
    }
    static std::optional<Chemistry::ClusterIon> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::KeyedBlob::decode<Chemistry::ClusterIon>(blob);
    }
};
