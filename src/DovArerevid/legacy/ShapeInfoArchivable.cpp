/*
 * Reads one fit parameter and fills a `ShapeInfo` with it, after all members have been decoded.
 * Reading a tie builds the other parameter through the archive first, so chains of ties are read
 * recursively.
 */
#include "DovArerevid/legacy/ShapeInfoArchivable.hpp"

namespace DovArerevid {

namespace {

// Keeps an absent step apart from a step of 0, which `decodeDouble` could not do.
std::optional<double> optionalNumber(const Support::KeyedArchiveObject& object, std::string_view key) {
    const auto member = LegacyUnarchiver::memberObject(object, key);
    return member ? LegacyUnarchiver::number(*member) : std::nullopt;
}

} // namespace

ShapeInfoArchivable::ShapeInfoArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object) {
    using Side = NumericalMethods::ParameterInfo::Side;
    const double value = LegacyUnarchiver::decodeDouble(object, "value");
    const bool fixed = LegacyUnarchiver::decodeBool(object, "fixed");
    std::array<bool, 2> limited{false, false};
    // A list of another length is ignored, and both sides stay unlimited.
    if (const auto list = archive.booleans(object, "limited"); list && list->size() == 2)
        limited = {(*list)[0], (*list)[1]};
    std::array<double, 2> limits{0, 0};
    if (const auto list = archive.doubles(object, "limits"); list && list->size() == 2)
        limits = {(*list)[0], (*list)[1]};
    // The parameter this one is tied to is one of the same archive, read once:
    // its uuid is the one its own entry in the parameter list gets.
    std::optional<Support::UUID> tiedTo;
    // If A and B are tied to each other and A is read first, B finds A still open and gets no tie,
    // while A gets B's uuid.
    if (const auto tie = archive.member<ShapeInfoArchivable>(object, "tiedTo")) tiedTo = tie->shapeInfo()->uuid();
    const double tieFactor = LegacyUnarchiver::decodeDouble(object, "tieFactor");
    const auto step = optionalNumber(object, "step");
    const auto relStep = optionalNumber(object, "relStep");
    const auto maxStep = optionalNumber(object, "maxStep");
    const int64_t side = LegacyUnarchiver::decodeInteger(object, "side");

    auto info = std::make_shared<Chemistry::ShapeInfo>();
    info->setValue(value);
    info->setFixed(fixed);
    info->setLimited(limited);
    info->setLimits(limits);
    info->setTiedToUUID(tiedTo);
    // An absent factor decodes as 0, which would cancel the tied value, so 0 is read as 1.
    info->setTieFactor(tieFactor == 0 ? 1 : tieFactor);
    info->setStep(step);
    info->setRelStep(relStep);
    info->setMaxStep(maxStep);
    // The range is checked before the cast: a stored 3 gives `oneSidedAutomatic`.
    info->setSide(side >= -1 && side <= 2 ? Side(side) : Side::oneSidedAutomatic);
    info->setTiedToIndex(-1);
    shapeInfo_ = std::move(info);
}

} // namespace DovArerevid
