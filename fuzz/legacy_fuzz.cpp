// Feeds arbitrary bytes to the readers of older keyed archives of accelerator
// data, auxiliary channels, lines, line shapes and shape clusters: the root,
// and each element of a root array, is read by every reader in turn. Bytes
// that are no keyed archive fail with DecodingError; nothing else may.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "DovArerevid/legacy/AcceleratorArchivable.hpp"
#include "DovArerevid/legacy/AuxiliaryArchivable.hpp"
#include "DovArerevid/legacy/BulgeArchivable.hpp"
#include "DovArerevid/legacy/LineArchivable.hpp"
#include "DovArerevid/legacy/LineAtGainArchivable.hpp"
#include "DovArerevid/legacy/LineShapeArchivable.hpp"
#include "DovArerevid/legacy/LineShapeClusterArchivable.hpp"
#include "DovArerevid/legacy/ShapeInfoArchivable.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "Support/core/coding/DecodingError.hpp"

namespace {

using namespace DovArerevid;

void readAll(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object) {
    if (const auto r = archive.object<AcceleratorArchivable>(object)) (void)r->accelerator()->speedQD();
    if (const auto r = archive.object<AuxiliaryArchivable>(object)) (void)r->auxiliary()->waveforms();
    if (const auto r = archive.object<LineAtGainArchivable>(object)) (void)r->lineAtGain().description();
    if (const auto r = archive.object<LineArchivable>(object)) (void)r->line()->lineShape()->shapeFitParameterInfo();
    if (const auto r = archive.object<LineShapeClusterArchivable>(object)) (void)r->lineShapeCluster()->linesUUID();
    if (const auto r = archive.object<LineShapeArchivable>(object)) (void)r->lineShape()->tauRange();
    if (const auto r = archive.object<ShapeInfoArchivable>(object)) (void)r->shapeInfo()->tiedToUUID();
    if (const auto r = archive.object<BulgeArchivable>(object)) (void)r->bulge()->fitParameters();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return setenv("CORVALE_LOG_LEVEL", "off", 1) == 0; }();
    (void)quiet;
    try {
        LegacyUnarchiver archive(std::span(data, size));
        readAll(archive, archive.rootObject());
        if (const auto elements = archive.elements(archive.rootObject()))
            for (const auto& element : *elements)
                readAll(archive, element);
    } catch (const Support::DecodingError&) {
    }
    return 0;
}
