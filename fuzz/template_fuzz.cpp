// Feeds arbitrary bytes to the readers of spectrum templates and template
// types: a template archive file (a keyed archive whose root data object holds
// the template's binary property list), the drag-and-drop JSON of a template
// type, and the two list blobs of the template tables. The first byte chooses
// the reader. Bad input fails with the readers' errors; nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "Chemistry/catalogs/DoubleArray.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"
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
        switch (data[0] % 4) {
        case 0: {
            Support::KeyedUnarchiver archive(bytes);
            const auto root = archive.rootObject();
            if (root.isNull()) break;
            const auto read = Support::PropertyListDecoder().decode<std::shared_ptr<Chemistry::SpectrumTemplate>>(root.data());
            for (const auto& item : read->catalogItems()) (void)item.description();
            (void)read->triggerLineTypes(Support::IonType::cation);
            break;
        }
        case 1: {
            const auto item = Support::JSONDecoder().decode<Chemistry::TemplateType>(
                std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            (void)item.lowerMass();
            (void)Chemistry::ThresholdModels::detectionProbability(item.thresholdModel, 5.0,
                                                                   item.controlParameterThresholds);
            break;
        }
        case 2:
            if (const auto list = Chemistry::DoubleArray::fromBlob(bytes)) (void)list->array.size();
            break;
        default:
            if (const auto list = Chemistry::UUIDArray::fromBlob(bytes)) (void)list->uuids.size();
            break;
        }
    } catch (const Support::DecodingError&) {
    }
    return 0;
}
