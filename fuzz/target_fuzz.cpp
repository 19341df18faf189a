// Feeds arbitrary bytes to the readers of targets and contaminations from
// outside: a target archive file (a keyed archive whose root data object holds
// the target's binary property list) and the JSON of a dropped contamination.
// The first byte chooses the reader. Bad input fails with DecodingError (or
// the archive's reading error); nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "Chemistry/samples/Target.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return setenv("CORVALE_LOG_LEVEL", "off", 1) == 0; }();
    (void)quiet;
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            const auto root = Support::KeyedUnarchiver(bytes).rootObject();
            if (root.isNull()) return 0;
            const auto target = Support::PropertyListDecoder().decode<std::shared_ptr<Chemistry::Target>>(root.data());
            (void)target->debugDescription();
            (void)target->contamination(12.0);
        } else {
            const auto contamination = Support::JSONDecoder().decode<Chemistry::Contamination>(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            (void)contamination.description();
        }
    } catch (const Support::DecodingError&) {
    }
    return 0;
}
