// An independent duplicate of a spectrum, and the restore from one: every
// stored value taken over one field at a time, the objects a spectrum owns
// made anew with equal contents.

#include "events/spectrum/Spectrum.hpp"

namespace Events {

namespace {

// A new waveform with every value of the source, its identity included.
Spectrum::WaveformPtr copiedWaveform(const Spectrum::WaveformPtr& source) {
    return source ? source->copyKeepingUuid() : nullptr;
}

// The copied record's waveforms carry the identities of the source's.
void keepWaveformIdentities(const std::vector<Spectrum::WaveformPtr>& copies,
                            const std::vector<Spectrum::WaveformPtr>& sources) {
    for (size_t i = 0; i < copies.size() && i < sources.size(); ++i)
        if (copies[i] && sources[i]) copies[i]->setUuid(sources[i]->uuid());
}

// The event time as its date accessor sees it; a clock time that cannot be
// turned into a date keeps the stored one.
Spice::EventTime rebuiltEventTime(const Spice::EventTime& source) {
    Spice::EventTime time;
    time.reference = source.reference;
    time.stripSclkSubseconds = source.stripSclkSubseconds;
    time.sclkStored = source.sclkStored;
    try {
        time.dateStored = source.date();
    } catch (const std::exception&) {
        time.dateStored = source.dateStored;
    }
    return time;
}

} // namespace

// The copy starts without the waveform, background and projectile that
// copy() replaces anyway; its waveform levels are those of a blank waveform
// (0 V, 0), what its subjects start with.
std::shared_ptr<Spectrum> Spectrum::makeCopy() const {
    auto copy = std::make_shared<Spectrum>(DecodingToken{});
    copy->bindCalibrationState();
    copy->copy(*this);
    return copy;
}

void Spectrum::cancelProcessing(const Spectrum& backup) { copy(backup); }

void Spectrum::copy(const Spectrum& source) {
    if (&source == this) return;
    setNr(source.nr());
    setEventCount(source.eventCount());
    setIsComplete(source.isComplete());
    setUuid(source.uuid());
    setIdentifier(source.identifier());
    setIsSyncedWithHalden(source.isSyncedWithHalden());
    setDataSetID(source.dataSetID());
    setInstrumentID(source.instrumentID());
    setEventTime(rebuiltEventTime(source.eventTime()));
    setInstrumentTime(source.instrumentTime());
    setImpactTime(source.impactTime());
    setEventType(source.eventType());
    setProcessedEventUUID(source.processedEventUUID());
    setCalibrationState(source.calibrationState());
    setEventClassifier(source.eventClassifier());
    setImpactTarget(source.impactTarget());
    setIsSelected(source.isSelected());
    setIsDownSelected(source.isDownSelected());
    setReferenceTime(source.referenceTime());
    setWaveform(copiedWaveform(source.waveform()));
    setHasAdcNoise(source.hasAdcNoise());
    setInstrumentTimeRange(source.instrumentTimeRange());
    setIsHdrWaveform(source.isHdrWaveform());
    const auto model = source.background();
    setBackground(model ? model->copy() : std::make_shared<NumericalMethods::Background>());
    const auto sourceBulge = source.bulge();
    setBulge(sourceBulge ? sourceBulge->copy() : nullptr);
    if (const auto lab = source.accelerator()) {
        auto copied = DovArerevid::Accelerator::make();
        copied->copyFrom(*lab);
        if (const auto channel = lab->waveform(); channel && copied->waveform())
            copied->waveform()->setUuid(channel->uuid());
        setAccelerator(std::move(copied));
    } else {
        setAccelerator(nullptr);
    }
    if (const auto channels = source.auxiliary()) {
        auto copied = DovArerevid::Auxiliary::make();
        copied->copyFrom(*channels);
        keepWaveformIdentities(copied->waveforms(), channels->waveforms());
        setAuxiliary(std::move(copied));
    } else {
        setAuxiliary(nullptr);
    }
    setElectrodeVoltage(source.electrodeVoltage());
    projectile_ = source.projectile_ ? source.projectile_->copy() : std::make_shared<Projectile>();
    setMetaDataSource(source.metaDataSource());
    setTargetMaterial(source.targetMaterial());
    setCompositionTypeUUID(source.compositionTypeUUID());
    setCompositionTypeID(source.compositionTypeID());
    setStretchParameter(source.stretchParameter_);
    setShiftParameter(source.shiftParameter_);
    setStretchParameterFit(source.stretchParameterFit_);
    setShiftParameterFit(source.shiftParameterFit_);
    DovArerevid::LineList copies;
    copies.reserve(source.lines_.size());
    for (const auto& line : source.lines_) {
        if (!line) continue;
        auto copied = DovArerevid::Line::make();
        copied->copy(*line);
        copies.push_back(std::move(copied));
    }
    setLines(std::move(copies));
    setProtectAssignedLineTypes(source.protectAssignedLineTypes());
    setTriggerLineUUID(source.triggerLineUUID());
    setWfIntegral(source.wfIntegral());
    setSpectrumArea(source.spectrumArea());
    const auto sourceStages = source.gainStageWaveforms();
    std::vector<WaveformPtr> stages;
    stages.reserve(sourceStages.size());
    for (const auto& stage : sourceStages)
        stages.push_back(copiedWaveform(stage));
    setGainStageWaveforms(std::move(stages));
    setIsDoubleSpectrum(source.isDoubleSpectrum());
    setPolarity(source.polarity_);
    setNotes(source.notes());
    setMpCorrect(source.mpCorrect());
    setTarFeatN(source.tarFeatN());
    setRegionsOfInterest(source.regionsOfInterest());
    setCalibrationRating(source.calibrationRating());
    setInstrumentValues(source.instrumentValues());
    setPacketIDs(source.packetIDs());
    setInstrumentSpecific(source.instrumentSpecific());
    setProcessingIssues(source.processingIssues());
    setEvaluation(source.evaluation());
    // The calibration state came whole from the source; its reference-line
    // option must describe this spectrum's own reference line.
    updateCalibrationOption(CalibrationState::referenceLineSet, referenceLineUUID().has_value());
}

} // namespace Events
