/*
 * Copies one archived bulge field by field into a new Bulge that exists before the first setter
 * runs.
 */
#include "DovArerevid/legacy/BulgeArchivable.hpp"

#include "DovArerevid/integration/BulgeFit.hpp"

namespace DovArerevid {

BulgeArchivable::BulgeArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object)
    : bulge_(std::make_shared<Bulge>()) {
    using Reader = LegacyUnarchiver;
    bulge_->setStartTime(Reader::decodeDouble(object, "startTime"));
    bulge_->setEndTime(Reader::decodeDouble(object, "endTime"));
    bulge_->setPeakTime(Reader::decodeDouble(object, "peakTime"));
    bulge_->setIntegral(Reader::decodeDouble(object, "integral"));
    bulge_->setIonFraction(Reader::decodeDouble(object, "ionFraction"));
    // The archived integer goes through legacyBulgeFit instead of a cast, so the old numbering
    // stays independent of the current enumeration.
    bulge_->setBulgeFit(legacyBulgeFit(Reader::decodeInteger(object, "bulgeFit")));
    bulge_->setIsFitted(Reader::decodeBool(object, "isFitted"));
    bulge_->setFitParameters(archive.doubles(object, "fitParameters").value_or(std::vector<double>{}));
}

} // namespace DovArerevid
