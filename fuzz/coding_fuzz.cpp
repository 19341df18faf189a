// Feeds arbitrary bytes to the readers of stored and exchanged documents: the
// JSON parser, the property-list reader (binary and XML, detected) and the
// keyed-archive reader, which walks every object it can reach. The first byte
// chooses the reader. Damaged input may fail with the reader's error, never
// otherwise.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace {

// Visits the objects below `object`, reading every plain value, within a
// budget of visits (shared objects would otherwise be visited again and again).
void walk(const Support::KeyedArchiveObject& object, int& budget, int depth) {
    if (object.isNull() || depth > 64 || --budget < 0) return;
    (void)object.className();
    (void)object.classes();
    for (auto read : {+[](const Support::KeyedArchiveObject& o) { (void)o.string(); },
                      +[](const Support::KeyedArchiveObject& o) { (void)o.number(); },
                      +[](const Support::KeyedArchiveObject& o) { (void)o.data(); },
                      +[](const Support::KeyedArchiveObject& o) { (void)o.date(); }}) {
        try {
            read(object);
        } catch (const std::exception&) {
        }
    }
    try {
        for (const auto& element : object.arrayElements()) walk(element, budget, depth + 1);
    } catch (const std::exception&) {
    }
    try {
        for (const auto& [key, value] : object.dictionaryEntries()) {
            walk(key, budget, depth + 1);
            walk(value, budget, depth + 1);
        }
    } catch (const std::exception&) {
    }
    for (const char* key : {"root", "name", "version", "NS.objects", "NS.keys", "NS.string"}) {
        try {
            if (object.containsValue(key)) walk(object.decodeObject(key), budget, depth + 1);
        } catch (const std::exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0:
            (void)Support::JSONDecoder::parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        case 1: (void)Support::PropertyListSerialization::value(bytes); break;
        case 2: {
            Support::KeyedUnarchiver archive(bytes);
            int budget = 10000;
            walk(archive.rootObject(), budget, 0);
            break;
        }
        }
    } catch (const Support::DecodingError&) {
    }
    return 0;
}
