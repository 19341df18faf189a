/*
 * Opens the containers through which records write into the CodingValue tree and works out the
 * coding path of each place in it. A container holds a pointer to the dictionary or array inside
 * its slot, so writes land directly in the tree with no closing step. Each container owns its
 * path, while an Encoder only points at its parent's path and adds its own key or index when
 * asked.
 */
#include "Support/core/coding/Encoder.hpp"

#include "Support/core/coding/EncodingError.hpp"

namespace Support {

CodingPath Encoder::codingPath() const {
    // The top level has no parent and so an empty path. Below it, index_ stays at -1 for a keyed
    // child, which makes 0 a real list position.
    if (!parent_) return CodingPath();
    return parent_->appending(index_ >= 0 ? CodingKey::index(index_) : CodingKey(key_));
}

KeyedEncodingContainer Encoder::keyedContainer() {
    // Asking twice gives the same container, as a subclass and its base share one.
    if (slot_->kind() != CodingValue::Kind::dictionary) *slot_ = CodingValue::emptyDictionary();
    return KeyedEncodingContainer(slot_->dictionary(), codingPath(), *options_);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer() {
    // A slot that already holds an array keeps its elements, so later writes append to them; a
    // value of another kind is replaced.
    if (slot_->kind() != CodingValue::Kind::array) *slot_ = CodingValue::emptyArray();
    return UnkeyedEncodingContainer(slot_->array(), codingPath(), *options_);
}

void Encoder::throwInvalidValue(std::string value, std::string description) const {
    throw EncodingError::invalidValue(std::move(value), {codingPath(), std::move(description)});
}

KeyedEncodingContainer KeyedEncodingContainer::nestedKeyedContainer(std::string_view key) {
    CodingValue* slot = dictionary_->find(key);
    // A dictionary already under the key is reopened and added to; a missing key or another kind
    // of value gets a fresh, empty one.
    if (!slot || slot->kind() != CodingValue::Kind::dictionary)
        slot = &dictionary_->insertOrAssign(key, CodingValue::emptyDictionary());
    return KeyedEncodingContainer(slot->dictionary(), path_.appending(CodingKey(key)), *options_);
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key) {
    CodingValue* slot = dictionary_->find(key);
    if (!slot || slot->kind() != CodingValue::Kind::array)
        slot = &dictionary_->insertOrAssign(key, CodingValue::emptyArray());
    return UnkeyedEncodingContainer(slot->array(), path_.appending(CodingKey(key)), *options_);
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedKeyedContainer() {
    // The size before appending is the new element's index: with two elements present, the third
    // gets index 2.
    const auto index = int64_t(array_->size());
    CodingValue& slot = array_->emplace_back(CodingValue::emptyDictionary());
    return KeyedEncodingContainer(slot.dictionary(), path_.appending(CodingKey::index(index)), *options_);
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer() {
    const auto index = int64_t(array_->size());
    CodingValue& slot = array_->emplace_back(CodingValue::emptyArray());
    return UnkeyedEncodingContainer(slot.array(), path_.appending(CodingKey::index(index)), *options_);
}

} // namespace Support
