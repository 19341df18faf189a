/*
 * Builds an evaluation record and converts it to and from its keyed form. Encoding and decoding
 * walk the same key table by index, so a key's position ties it to its entry in mlTypes, and
 * renaming or reordering keys changes how stored records are read.
 */
#include "events/records/Evaluation.hpp"

#include <string>

namespace Events {

namespace {
const std::array<const char*, 7> typeKeys{"mlType0", "mlType1", "mlType2", "mlType3", "mlType4", "mlType5", "mlType6"};
}

// Without an id the record takes a default-constructed one; decode always passes the stored id.
Evaluation::Evaluation(std::optional<Support::UUID> id, std::optional<double> mlType, TypeValues mlTypes,
                       bool isMlReference, std::optional<Support::UUID> userTypeID)
    : id_(id ? *id : Support::UUID()), mlType_(mlType), mlTypes_(mlTypes), isMlReference_(isMlReference),
      userTypeID_(userTypeID) {}

void Evaluation::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encodeOrNil("id", id_);
    c.encode("isMlReference", isMlReference_);
    c.encodeOrNil("mlType", mlType_);
    // The key table sets the loop's bound, so TypeValues needs at least seven entries.
    for (size_t i = 0; i < typeKeys.size(); ++i)
        c.encodeOrNil(typeKeys[i], mlTypes_[i]);
    c.encodeOrNil("userTypeID", userTypeID_);
}

Evaluation Evaluation::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto id = c.decode<Support::UUID>("id");
    const auto mlType = c.decodeIfPresent<double>("mlType");
    TypeValues mlTypes;
    for (size_t i = 0; i < typeKeys.size(); ++i)
        mlTypes[i] = c.decodeIfPresent<double>(typeKeys[i]);
    const bool isMlReference = c.decode<bool>("isMlReference");
    const auto userTypeID = c.decodeIfPresent<Support::UUID>("userTypeID");
    return Evaluation(id, mlType, mlTypes, isMlReference, userTypeID);
}

} // namespace Events
