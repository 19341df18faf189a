// Feeds arbitrary bytes to the readers of materials, references and reference
// libraries from outside: the JSON of a dragged reference, a material's keyed
// form, a reference-library archive, and a line-type record of the remote
// research database (with its molecule text). The first byte chooses the
// reader. Bad input fails with the readers' DecodingError or gives the
// documented fallback; nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Reference.hpp"
#include "Chemistry/samples/ReferenceLibrary.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenMaterialDTO.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return setenv("CORVALE_LOG_LEVEL", "off", 1) == 0; }();
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 4) {
        case 0:
            (void)Chemistry::Reference::fromTransferData(text).transferData();
            break;
        case 1: {
            const auto material = Support::JSONDecoder().decode<Chemistry::Material>(text);
            (void)material.radius(1e-14);
            (void)material.content();
            break;
        }
        case 2: {
            const auto root = Support::KeyedUnarchiver(std::span(data + 1, size - 1)).rootObject();
            if (root.isNull()) break;
            const auto library =
                Support::PropertyListDecoder().decode<std::shared_ptr<Chemistry::ReferenceLibrary>>(root.data());
            (void)library->references().size();
            break;
        }
        default: {
            const auto record = Support::JSONDecoder().decode<HaldenModels::HaldenLineTypeDTO>(text);
            (void)Chemistry::LineType::fromDTO(record).content();
            break;
        }
        }
    } catch (const Support::DecodingError&) {
    }
    return 0;
}
