/*
 * Reads `amplitudeAtPeak`, `timeAtPeak` and `isClipped` of one record, each 0 or false when
 * absent, and leaves the other constructor arguments empty.
 */
#include "DovArerevid/legacy/LineAtGainArchivable.hpp"

namespace DovArerevid {

LineAtGainArchivable::LineAtGainArchivable(LegacyUnarchiver&, const Support::KeyedArchiveObject& object)
    : lineAtGain_(std::nullopt, std::nullopt, LegacyUnarchiver::decodeFloat(object, "amplitudeAtPeak"), std::nullopt,
                  LegacyUnarchiver::decodeDouble(object, "timeAtPeak"),
                  LegacyUnarchiver::decodeBool(object, "isClipped")) {}

} // namespace DovArerevid
