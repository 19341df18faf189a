#pragma once
// A coding value's tree as libplist nodes, the baseline the document
// benchmarks parse and write beside our own property lists. Nulls become the
// text "$null", as our writer stores them; dates keep whole seconds.

#include <plist/plist.h>

#include "Support/core/coding/Coding.hpp"

namespace Bench {

inline plist_t plistOf(const Support::CodingValue& value) {
    using K = Support::CodingValue::Kind;
    switch (value.kind()) {
    case K::null:
        return plist_new_string("$null");
    case K::boolean:
        return plist_new_bool(value.boolean());
    case K::integer:
        return plist_new_uint(uint64_t(value.integer()));
    case K::unsignedInteger:
        return plist_new_uint(value.unsignedInteger());
    case K::real:
        return plist_new_real(value.real());
    case K::string:
        return plist_new_string(value.string().c_str());
    case K::data:
        return plist_new_data(reinterpret_cast<const char*>(value.data().data()), value.data().size());
    case K::date:
        return plist_new_date(int32_t(value.date().timeIntervalSinceReferenceDate()), 0);
    case K::uid:
        return plist_new_uint(value.uid().value);
    case K::array: {
        plist_t array = plist_new_array();
        for (const auto& element : value.array())
            plist_array_append_item(array, plistOf(element));
        return array;
    }
    case K::dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, member] : value.dictionary())
            plist_dict_set_item(dictionary, key.c_str(), plistOf(member));
        return dictionary;
    }
    }
    return plist_new_string("");
}

// Owns a libplist tree.
struct PlistTree {
    plist_t root = nullptr;
    PlistTree() = default;
    explicit PlistTree(plist_t tree) : root(tree) {}
    PlistTree(const PlistTree&) = delete;
    PlistTree& operator=(const PlistTree&) = delete;
    ~PlistTree() { plist_free(root); }
};

} // namespace Bench
