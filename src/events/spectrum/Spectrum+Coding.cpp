/*
 * Saves a spectrum as one keyed container and rebuilds it from such a container. Encoding writes
 * an entry for each key it knows, with null for an absent optional value. Decoding fills a fresh
 * spectrum: plain values go straight into their fields, while polarity, lines, stretch, shift and
 * the reference line wait in locals until the end and are then applied in a fixed order, with
 * their subjects informed. Values are found by key text, so the two functions may go through the
 * keys in different orders.
 */
#include "events/spectrum/Spectrum.hpp"

#include "events/spectrum/SpectrumCodingKeys.hpp"

namespace Events {

namespace {

using K = SpectrumCodingKeys;

// The single place where a key becomes text, so reading and writing cannot drift apart in
// spelling.
std::string_view text(K key) { return SpectrumCodingKey::stringValue(key); }

// An optional object held by pointer: the object's own form, or null.
template <typename T>
void encodeOrNil(Support::KeyedEncodingContainer& container, K key, const std::shared_ptr<T>& value) {
    if (value)
        container.encode(text(key), value);
    else
        container.encodeNil(text(key));
}

// Overload for values held in std::optional. The argument's type picks between the two forms, so
// the calls in encode() look alike for pointers and optionals.
template <typename T>
void encodeOrNil(Support::KeyedEncodingContainer& container, K key, const std::optional<T>& value) {
    container.encodeOrNil(text(key), value);
}

// For keys a document must carry. T cannot be deduced from the arguments, so each call names it,
// as in required<double>(c, K::impactTime); that type has to agree with what encode() writes under
// the key.
template <typename T> T required(const Support::KeyedDecodingContainer& container, K key) {
    return container.decode<T>(text(key));
}

// Leaves `out` at its default when the key is missing or null.
template <typename T> void optional(const Support::KeyedDecodingContainer& container, K key, T& out) {
    container.decodeIfPresent(text(key), out);
}

} // namespace

// Writes through the accessors where there is one, and reads the projectile, the lines and the
// four calibration parameters from their fields. The identifier, the selection flags, mpCorrect
// and compositionTypeID get no entry, although copy() carries them over; a spectrum read back does
// not have them from the document.
void Spectrum::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    // One place for each of the 53 entries below, nulls included. A new key should raise the
    // number with it.
    c.reserve(53);
    c.encode(text(K::isSyncedWithHalden), isSyncedWithHalden());
    c.encode(text(K::nr), nr());
    c.encode(text(K::eventCount), eventCount());
    c.encode(text(K::isComplete), isComplete());
    c.encode(text(K::uuid), uuid());
    encodeOrNil(c, K::instrumentID, instrumentID());
    encodeOrNil(c, K::dataSetID, dataSetID());
    c.encode(text(K::eventType), eventType());
    c.encode(text(K::calibrationState), calibrationState());
    encodeOrNil(c, K::eventClassifier, eventClassifier());
    c.encode(text(K::eventTime), eventTime());
    c.encode(text(K::instrumentTime), instrumentTime());
    c.encode(text(K::impactTime), impactTime());
    encodeOrNil(c, K::compositionTypeUUID, compositionTypeUUID());
    c.encode(text(K::calibrationRating), calibrationRating());
    c.encode(text(K::impactTarget), impactTarget());
    c.encode(text(K::polarity), polarity());
    encodeOrNil(c, K::accelerator, accelerator());
    encodeOrNil(c, K::auxiliary, auxiliary());
    c.encode(text(K::projectile), projectile_);
    encodeOrNil(c, K::metaDataSource, metaDataSource());
    encodeOrNil(c, K::projectileMaterialID, projectileMaterialID());
    encodeOrNil(c, K::targetMaterial, targetMaterial());
    c.encode(text(K::waveform), waveform());
    c.encode(text(K::hasAdcNoise), hasAdcNoise());
    c.encode(text(K::hasPreprocessedData), hasPreprocessedData());
    c.encode(text(K::instrumentTimeRange), instrumentTimeRange());
    encodeOrNil(c, K::bulge, bulge());
    c.encode(text(K::tarFeatN), tarFeatN());
    const auto model = background();
    // The background writes its own form into a nested encoder under this key, and decode() opens
    // the same key with withDecoder. The pointer is dereferenced without a check, so a spectrum
    // must have a background when it is saved.
    c.withEncoder(text(K::background), [&](Support::Encoder& nested) { model->encode(nested); });
    c.encode(text(K::electrodeVoltage), electrodeVoltage());
    c.encode(text(K::stretchParameter), stretchParameter_);
    c.encode(text(K::shiftParameter), shiftParameter_);
    c.encode(text(K::stretchParameterFit), stretchParameterFit_);
    c.encode(text(K::shiftParameterFit), shiftParameterFit_);
    c.encode(text(K::lines), lines_);
    c.encode(text(K::protectAssignedLineTypes), protectAssignedLineTypes());
    encodeOrNil(c, K::triggerLineUUID, triggerLineUUID());
    encodeOrNil(c, K::referenceLineUUID, referenceLineUUID());
    c.encode(text(K::wfIntegral), wfIntegral());
    c.encode(text(K::spectrumArea), spectrumArea());
    c.encode(text(K::isHdrWaveform), isHdrWaveform());
    c.encode(text(K::gainStageWaveforms), gainStageWaveforms());
    c.encode(text(K::isDoubleSpectrum), isDoubleSpectrum());
    encodeOrNil(c, K::notes, notes());
    encodeOrNil(c, K::regionsOfInterest, regionsOfInterest());
    c.encode(text(K::instrumentValues), instrumentValues());
    c.encode(text(K::referenceTime), referenceTime());
    c.encode(text(K::packetIDs), packetIDs());
    c.encode(text(K::instrumentSpecific), instrumentSpecific());
    c.encode(text(K::processingIssues), processingIssues());
    encodeOrNil(c, K::processedEventUUID, processedEventUUID());
    encodeOrNil(c, K::evaluation, evaluation());
}

// Each key is either required or optional, and that choice decides which documents can be read: a
// key added later has to be optional, or documents written before it no longer load. The returned
// spectrum has its subjects informed and its calibration state bound.
std::shared_ptr<Spectrum> Spectrum::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    // Nobody else sees the spectrum before it is returned; its boxes are
    // written through their locks all the same.
    auto s = std::make_shared<Spectrum>(DecodingToken{});

    s->nr_.write(required<int64_t>(c, K::nr));
    // Optional values are read inside modify, straight into the stored value, so a missing key
    // keeps the default the constructor gave. Required ones replace the whole value with write.
    s->eventCount_.modify([&](int64_t& v) { optional(c, K::eventCount, v); });
    s->isComplete_.modify([&](bool& v) { optional(c, K::isComplete, v); });
    s->uuid_.write(required<Support::UUID>(c, K::uuid));
    s->instrumentID_.modify([&](auto& v) { optional(c, K::instrumentID, v); });
    s->dataSetID_.modify([&](auto& v) { optional(c, K::dataSetID, v); });
    s->isSyncedWithHalden_.modify([&](bool& v) { optional(c, K::isSyncedWithHalden, v); });
    s->eventType_.write(required<DovArerevid::EventType>(c, K::eventType));
    s->eventTime_.write(required<Spice::EventTime>(c, K::eventTime));
    s->instrumentTime_.modify([&](double& v) { optional(c, K::instrumentTime, v); });
    s->impactTime_.write(required<double>(c, K::impactTime));
    s->compositionTypeUUID_.modify([&](auto& v) { optional(c, K::compositionTypeUUID, v); });
    s->calibrationRating_.write(required<DovArerevid::Quality>(c, K::calibrationRating));
    s->calibrationState_.modify([&](CalibrationState& v) { optional(c, K::calibrationState, v); });
    s->eventClassifier_.modify([&](auto& v) { optional(c, K::eventClassifier, v); });
    s->impactTarget_.write(required<DovArerevid::ImpactTarget>(c, K::impactTarget));
    // Kept in a local until the other values are in, then stored and sent together with the rest
    // of the calibration.
    const auto polarity = required<Support::Polarity>(c, K::polarity);
    // A missing key and a stored null both end as an empty pointer here: the inner value_or turns
    // an absent result into nullptr. The auxiliary channels and the bulge are read the same way.
    s->accelerator_.write(
        c.decodeIfPresent<std::shared_ptr<DovArerevid::Accelerator>>(text(K::accelerator)).value_or(nullptr));
    s->auxiliary_.write(
        c.decodeIfPresent<std::shared_ptr<DovArerevid::Auxiliary>>(text(K::auxiliary)).value_or(nullptr));
    s->targetMaterial_.modify([&](auto& v) { optional(c, K::targetMaterial, v); });
    s->waveform_.write(required<WaveformPtr>(c, K::waveform));
    s->hasAdcNoise_.modify([&](bool& v) { optional(c, K::hasAdcNoise, v); });
    s->hasPreprocessedData_.modify([&](bool& v) { optional(c, K::hasPreprocessedData, v); });
    s->instrumentTimeRange_.modify([&](auto& v) { optional(c, K::instrumentTimeRange, v); });
    s->bulge_.write(c.decodeIfPresent<std::shared_ptr<DovArerevid::Bulge>>(text(K::bulge)).value_or(nullptr));
    s->background_.write(c.withDecoder(text(K::background), [](const Support::Decoder& nested) {
        return NumericalMethods::Background::decode(nested);
    }));
    s->electrodeVoltage_.write(required<std::vector<double>>(c, K::electrodeVoltage));
    // The two parameters and their fits are only collected here. They are applied through their
    // setters further down, once the line list is in place.
    const auto stretch = required<double>(c, K::stretchParameter);
    auto stretchFit = required<std::vector<double>>(c, K::stretchParameterFit);
    const auto shift = required<double>(c, K::shiftParameter);
    auto shiftFit = required<std::vector<double>>(c, K::shiftParameterFit);
    s->projectile_ = required<std::shared_ptr<Projectile>>(c, K::projectile);
    s->metaDataSource_.modify([&](auto& v) { optional(c, K::metaDataSource, v); });
    s->processedEventUUID_.modify([&](auto& v) { optional(c, K::processedEventUUID, v); });
    s->projectileMaterialID_.modify([&](auto& v) { optional(c, K::projectileMaterialID, v); });
    // Stays local for now because the legacy reference index below is a position in this very
    // list.
    auto lines = required<DovArerevid::LineList>(c, K::lines);
    s->protectAssignedLineTypes_.write(required<bool>(c, K::protectAssignedLineTypes));
    s->triggerLineUUID_.modify([&](auto& v) { optional(c, K::triggerLineUUID, v); });
    // Starts empty, so a document without the key has no reference line unless the legacy index
    // supplies one.
    std::optional<Support::UUID> referenceLine;
    optional(c, K::referenceLineUUID, referenceLine);
    s->spectrumArea_.write(required<double>(c, K::spectrumArea));
    s->wfIntegral_.write(required<double>(c, K::wfIntegral));
    s->tarFeatN_.write(required<int64_t>(c, K::tarFeatN));
    s->isHdrWaveform_.write(required<bool>(c, K::isHdrWaveform));
    s->gainStageWaveforms_.modify([&](auto& v) { optional(c, K::gainStageWaveforms, v); });
    s->isDoubleSpectrum_.write(required<bool>(c, K::isDoubleSpectrum));
    s->notes_.modify([&](auto& v) { optional(c, K::notes, v); });
    s->regionsOfInterest_.modify([&](auto& v) { optional(c, K::regionsOfInterest, v); });
    s->referenceTime_.modify([&](auto& v) { optional(c, K::referenceTime, v); });
    s->instrumentValues_.modify([&](auto& v) { optional(c, K::instrumentValues, v); });
    s->packetIDs_.modify([&](auto& v) { optional(c, K::packetIDs, v); });
    s->instrumentSpecific_.modify([&](auto& v) { optional(c, K::instrumentSpecific, v); });
    s->processingIssues_.modify([&](auto& v) { optional(c, K::processingIssues, v); });
    s->evaluation_.modify([&](auto& v) { optional(c, K::evaluation, v); });

    // Legacy keys of older documents.
    if (const auto legacyType = c.decodeIfPresent<int64_t>(text(K::compositionType)))
        s->compositionTypeID_.write(*legacyType);
    // The old form names the reference line by its position in the list and, when present,
    // overrides the UUID read above. With three lines, index 2 gives the last line's id, while 3,
    // -1 or the position of an empty entry clears the reference. encode() writes only the UUID, so
    // saving again leaves the index behind.
    if (const auto index = c.decodeIfPresent<int64_t>(text(K::referenceLineID))) {
        if (*index >= 0 && size_t(*index) < lines.size() && lines[size_t(*index)])
            referenceLine = lines[size_t(*index)]->id();
        else
            referenceLine.reset();
    }

    // The loaded calibration goes through the setters, so that the subjects
    // carry it and the binding below follows the stored fits.
    s->polarity_ = polarity;
    // The field is assigned directly, so the subject has to be told separately.
    s->polaritySubject_.send(polarity);
    // Moves the list away, so the legacy index must have been resolved by now; the local is not to
    // be used after this.
    s->lines_ = std::move(lines);
    s->setStretchParameter(stretch);
    s->setStretchParameterFit(std::move(stretchFit));
    s->setShiftParameter(shift);
    s->setShiftParameterFit(std::move(shiftFit));
    s->setReferenceLineUUID(referenceLine);

    // Comes after the waveform has been stored, since a fresh spectrum's subjects start with the
    // levels of a blank one.
    s->sendWaveformLevels();
    s->reconcileAfterDecoding();
    // Bound last, so the setter calls above run before the binding exists. makeCopy() does it the
    // other way round: it binds first and then copies.
    s->bindCalibrationState();
    return s;
}

} // namespace Events
