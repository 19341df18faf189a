/*
 * Copies an archived line shape into `LineShape::Values` and makes the shape from them. Arrays
 * mostly stay optional, so absence survives the read, while scalars fall back to 0 or false. The
 * parameter descriptions are nested objects with a reader of their own, whose class names are
 * registered first.
 */
#include "DovArerevid/legacy/LineShapeArchivable.hpp"

#include "DovArerevid/legacy/ShapeInfoArchivable.hpp"

namespace DovArerevid {

LineShapeArchivable::LineShapeArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object) {
    for (const auto name : {"Event.ShapeInfo", "Spectrum.ShapeInfo", "Chemistry.ShapeInfo"})
        archive.registerClass(name, LegacyClass::shapeInfo);
    LineShape::Values values;
    // An absent key asks for index 0; an index that `fromIndex` does not know gives the default
    // model.
    values.shapeModel = Chemistry::LineShapeModel::fromIndex(LegacyUnarchiver::decodeInteger(object, "shapeModel"))
                            .value_or(Chemistry::LineShapeModel());
    values.timeOfFlightAtPeak = LegacyUnarchiver::decodeDouble(object, "timeOfFlightAtPeak");
    values.amplitudeAtPeak = LegacyUnarchiver::decodeFloat(object, "amplitudeAtPeak");
    values.lineArea = archive.doubles(object, "lineArea");
    values.lineAreaCorrected = archive.doubles(object, "lineAreaCorrected");
    values.lineIntegral = LegacyUnarchiver::decodeDouble(object, "lineIntegral");
    values.abundance = archive.doubles(object, "abundance");
    values.abundanceCorrected = archive.doubles(object, "abundanceCorrected");
    values.shapeFitParameter = archive.doubles(object, "shapeFitParameter");
    values.shapeFitParameterSigma = archive.doubles(object, "shapeFitParameterSigma");
    values.shapeFitChi2 = LegacyUnarchiver::decodeDouble(object, "shapeFitChi2");
    values.isFitted = LegacyUnarchiver::decodeBool(object, "isFitted");
    values.removeShape = LegacyUnarchiver::decodeBool(object, "removeShape");
    // The default range applies only when the array is absent or unusable; an empty array in the
    // archive is kept as it is.
    values.tauRange = archive.doubles(object, "tauRange").value_or(std::vector<double>{0.9, 1.1});
    if (const auto elements = archive.elements(object, "shapeFitParameterInfo")) {
        for (const auto& element : *elements) {
            const auto info = archive.object<ShapeInfoArchivable>(element);
            if (!info) {
                // Dropping just the unreadable entry would shift the later ones to other
                // positions, so the whole list goes.
                values.shapeFitParameterInfo.clear();
                break;
            }
            values.shapeFitParameterInfo.push_back(info->shapeInfo());
        }
    }
    // These four are not read from the archive and get fixed starting values.
    values.excludedForFit = std::nullopt;
    values.ringingRange = {};
    values.isRingingFitted = false;
    values.ringingFitParameters = std::nullopt;
    lineShape_ = LineShape::make(std::move(values));
}

} // namespace DovArerevid
