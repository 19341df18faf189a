/*
 * Turns one decoded dust event into a spectrum, using definitions read from the spectrometer once
 * and then shared read-only. The family string decides which event type is expected, and build
 * fills a fresh spectrum in a fixed order: identity and times, gain stages and their merge, charge
 * channels, voltages, polarity, background. The order matters: compression values are appended to
 * instrument values already stored, and the background takes the baseline present after the merge.
 * Problems that do not stop the build collect in a local issue list stored at the end; missing
 * definitions or a wrong event type throw.
 */
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "PacketHandler/errors/PacketDataError.hpp"
#include "Shardmill/event/RumaEventContent.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/ProcessingIssues.hpp"
#include "app/spectra/Spectrum+GainStageDefinition.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "spice/EventTime.hpp"

namespace Corvale {

namespace {

using PacketHandler::PacketDataError;
using Shardmill::EventWaveform;
using Waveforms::Waveform;
using Waveforms::WaveformType;

// This is a function, not a logger: each log() call fetches the named logger.
constexpr auto log = Support::namedLogger<"Spectrum+InstrumentEventContent">;

// What the build reads of the spectrometer, read once for all events of a
// run: the definitions' lists are shared, not copied, and no worker takes the
// spectrometer's locks per event.
struct Setup {
    // Members initialise in declaration order; byGain is filled in the body because it needs
    // definitions to be loaded already.
    explicit Setup(const Instruments::Spectrometer& spectrometer)
        : family(spectrometer.family.read()), definitions(spectrometer.dynodesDefinition.read()),
          auxiliaryDefinitions(spectrometer.auxiliaryDefinitions.read()),
          electrodes(spectrometer.electrodeDefinitions.read()), referenceTime(spectrometer.referenceTime.read()),
          stretchParameter(spectrometer.stretchParameter.read()) {
        // These pointers refer to elements of the list that definitions holds, so they must not be
        // used after that list is gone.
        for (const auto& definition : definitions.values())
            byGain.push_back(&definition);
        // Stored gains 100, 1, 10 become 1, 10, 100, so the low-gain channel meets gain 1. The
        // stable sort keeps the pairing of equal gains predictable.
        std::stable_sort(byGain.begin(), byGain.end(), [](const auto* a, const auto* b) { return a->gain < b->gain; });
    }

    std::string family;
    Instruments::SharedList<Instruments::GainStageDefinition> definitions;
    // The definitions from lowest gain up, equal gains in stored order.
    std::vector<const Instruments::GainStageDefinition*> byGain;
    Instruments::SharedList<Instruments::WaveformDefinition> auxiliaryDefinitions;
    Instruments::SharedList<Instruments::ElectrodeDefinition> electrodes;
    Instruments::ReferenceTime referenceTime;
    double stretchParameter;
};

// The name fills both text arguments. An empty value still yields an entry, just one without a
// number.
InstrumentValue::InstrumentValue parameterValue(const std::string& name, std::optional<double> value) {
    return InstrumentValue::InstrumentValue(InstrumentValue::InstrumentValueType::parameter, 0, name, name, value,
                                            std::nullopt, std::nullopt,
                                            InstrumentValue::InstrumentValueFormatter::none);
}

// A channel's samples as a waveform of digital numbers converted by 1 / full scale.
std::shared_ptr<Waveform> channelWaveform(const EventWaveform& channel, const char* channelName,
                                          std::vector<ProcessingIssues>& issues) {
    auto waveform = Waveform::make();
    // Stays 1 when the full scale is 0, since dividing by it would give an infinite factor; the
    // spectrum then carries an issue instead of failing. A full scale of 1000 gives 0.001.
    float factor = 1.0f;
    if (channel.maximumDNvalue == 0)
        issues.emplace_back(ProcessingIssueCase::invalidEventContent,
                            std::string(channelName) + ": no full-scale value (maximumDNvalue 0)");
    else
        factor = 1.0f / float(channel.maximumDNvalue);
    waveform->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    waveform->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::factor);
    waveform->setConversionFactor(factor);
    waveform->setConversionTable({});
    waveform->setDt({channel.samplingTime});
    waveform->setT0({channel.startTime});
    // One start time and one sampling step describe the whole time axis, which holds only for
    // evenly spaced samples.
    waveform->setIsEquidistant(true);
    waveform->setAmplitudeDN(channel.amplitudes);
    waveform->setMaximumDNvalue(channel.maximumDNvalue);
    waveform->setIsInverted(channel.isInverted);
    return waveform;
}

// Baseline and noise of a gain stage from its last 1000 raw samples.
void estimateBaselineAndNoise(Waveform& waveform) {
    // With 50 samples or fewer the waveform keeps the baseline and noise it had; 51 samples are
    // enough, and then all of them are used.
    const int64_t n = waveform.samplingPoints();
    if (n <= 50) return;
    // Only the tail is read (DN widened as the raw amplitudes give them), not the whole channel.
    const auto tail = waveform.read([](const Waveform::Values& v) {
        // The size test comes first because the unsigned subtraction would wrap for short
        // channels. 2500 samples start at 1500, while 600 samples start at 0. The result is a
        // copy, so the moments are computed after the read has ended.
        const auto last = [](const auto& samples) {
            const size_t from = samples.size() > 1000 ? samples.size() - 1000 : 0;
            return std::vector<float>(samples.begin() + std::ptrdiff_t(from), samples.end());
        };
        // Digital numbers are taken as they are, without the conversion factor, so the baseline
        // and noise derived from them are in digital numbers too. An absent sample array gives an
        // empty tail.
        if (v.rawDataSource == Waveforms::RawDataSource::dnSignal)
            return v.amplitudeDN ? last(*v.amplitudeDN) : std::vector<float>{};
        return last(v.rawAmplitudesUnsafe);
    });
    // Without a result, both values stay as they were.
    if (const auto moments = NumericalMethods::Numerics::moment(tail)) {
        waveform.setBaseLine((*moments)[0]);
        waveform.setRmsNoise((*moments)[1]);
    }
}

// Pairs the time-of-flight channels with the definitions by rising gain, stores them as stages,
// estimates each stage's baseline and noise, then merges. It throws before touching the spectrum
// when there are no definitions.
void setGainStageWaveforms(Events::Spectrum& spectrum, const Shardmill::DustEventContent& content, bool tavo,
                           const Setup& setup, std::vector<ProcessingIssues>& issues) {
    if (setup.definitions.empty())
        throw PacketDataError(PacketDataError::Case::incorrectSpectrometer, "Gain stage setup is not provided");
    const auto& byGain = setup.byGain;
    const EventWaveform* channels[3] = {&content.lowGainTof, &content.midGainTof, &content.highGainTof};
    const char* names[3] = {"lowGainTof", "midGainTof", "highGainTof"};
    std::vector<Events::Spectrum::WaveformPtr> stages;
    // The shorter side sets the number of stages. With two definitions the high-gain channel gets
    // no stage; with five, the two of highest gain get no channel.
    for (size_t i = 0; i < 3 && i < byGain.size(); ++i) {
        const auto& definition = *byGain[i];
        auto waveform = channelWaveform(*channels[i], names[i], issues);
        // Tavo factors do not go on the stage waveform; they become instrument values further
        // down.
        if (!tavo) waveform->setRawCompressionFactor(channels[i]->compressionFactor);
        // The merge looks up a stage's definition by this identifier, so it has to be the one of
        // the definition paired here.
        waveform->setIdentifier(definition.identifier());
        waveform->setId(definition.nr);
        waveform->setName("stage" + std::to_string(definition.nr));
        waveform->setGain(definition.gain);
        stages.push_back(std::move(waveform));
    }
    // Passed without a move because the loops below still need the list.
    spectrum.setGainStageWaveforms(stages);
    if (tavo) {
        // Read, extend and write back, so the event's own readings survive. All three factors are
        // recorded, even for a channel that got no stage.
        auto values = spectrum.instrumentValues();
        for (size_t i = 0; i < 3; ++i)
            values.push_back(parameterValue(std::string(names[i]) + "Compression", channels[i]->compressionFactor));
        spectrum.setInstrumentValues(std::move(values));
    }
    // Done before the merge, whose result is free of the baseline.
    for (const auto& stage : stages)
        estimateBaselineAndNoise(*stage);
    // The definitions go in stored order, not by gain, as the merge matches them by identifier.
    // Its result is not checked: without a merged waveform the build carries on.
    mergeGainStageWaveforms(spectrum, setup.definitions.values());
    if (tavo) log()->debug("marged gain stage waveforms");
}

// Ties one charge channel to the waveform type its definition must have. The channel pointer
// borrows from the event, so a row must not outlive it.
struct AuxiliaryRow {
    WaveformType type;
    const EventWaveform* channel;
    const char* channelName;
    const char* valueName; // Tavo only
    // Log texts for a type without a definition and for a channel that was imported.
    const char* missing;
    const char* added;
};

void setAuxiliaryWaveforms(Events::Spectrum& spectrum, const std::vector<AuxiliaryRow>& rows, bool tavo,
                           const Setup& setup, std::vector<ProcessingIssues>& issues) {
    const std::vector<Instruments::WaveformDefinition>& definitions = setup.auxiliaryDefinitions.values();
    // Thrown after the gain stages are already stored; the half-filled spectrum is simply dropped
    // as the exception leaves build.
    if (definitions.empty())
        throw PacketDataError(PacketDataError::Case::incorrectSpectrometer,
                              "Auxiliary waveforms setup is not provided");
    std::vector<Events::Spectrum::WaveformPtr> waveforms;
    auto values = spectrum.instrumentValues();
    for (const auto& row : rows) {
        // The first definition of the type wins; later ones of the same type are ignored.
        const auto found = std::find_if(definitions.begin(), definitions.end(),
                                        [&](const auto& d) { return d.waveformType == row.type; });
        // A type without a definition costs only its own channel: no waveform, no compression
        // value and no issue on the spectrum, just the log entry.
        if (found == definitions.end()) {
            log()->error("{}", row.missing);
            continue;
        }
        auto waveform = channelWaveform(*row.channel, row.channelName, issues);
        // Replaces the factor of 1 / full scale set by channelWaveform. An issue about a zero full
        // scale is recorded all the same.
        waveform->setConversionFactor(found->conversion);
        waveform->setRawCompressionFactor(row.channel->compressionFactor);
        const bool undefined = found->channel == Instruments::AuxiliaryChannel::undefined;
        // The id is one below the channel number, while the identifier is the number itself: raw
        // value 3 gives id 2 and identifier "3". An undefined channel keeps that offset with 998
        // and "999".
        waveform->setId(undefined ? 998 : Instruments::rawValue(found->channel) - 1);
        waveform->setIdentifier(undefined ? std::string("999") : std::to_string(Instruments::rawValue(found->channel)));
        waveforms.push_back(std::move(waveform));
        if (tavo) values.push_back(parameterValue(row.valueName, row.channel->compressionFactor));
        log()->debug("{}", row.added);
    }
    spectrum.setInstrumentValues(std::move(values));
    // When every row was skipped the spectrum gets a null auxiliary, not an empty one.
    spectrum.setAuxiliary(waveforms.empty() ? nullptr : DovArerevid::Auxiliary::make(std::move(waveforms)));
}

void setElectrodeVoltages(Events::Spectrum& spectrum, const Shardmill::DustEventContent& content,
                          const Setup& setup) {
    // A slot stays 0.0 when its reading is absent, no electrode of the type is defined or the
    // index is out of range.
    std::vector<double> voltages(3, 0.0);
    const std::vector<Instruments::ElectrodeDefinition>& electrodes = setup.electrodes.values();
    const std::pair<std::optional<double>, Instruments::ElectrodeType> pairs[] = {
        {content.targetVoltage, Instruments::ElectrodeType::accelerationV},
        {content.multiplierVoltage, Instruments::ElectrodeType::detectorV},
        {content.reflectronVoltage, Instruments::ElectrodeType::reflectronV},
    };
    for (const auto& [voltage, type] : pairs) {
        if (!voltage) continue;
        const auto* electrode = Instruments::first(electrodes, type);
        if (!electrode) continue;
        // Guards the write below, as the index comes from the definition and the list has exactly
        // three slots.
        if (electrode->index < 0 || electrode->index > 2) {
            log()->error("Electrode index {} has no place among the three electrode voltages", electrode->index);
            continue;
        }
        // The definition decides the slot, not the order of the pairs: 500 V on an electrode with
        // index 1 gives {0, 500, 0}. If two electrodes share an index, the later pair wins.
        voltages[size_t(electrode->index)] = *voltage;
    }
    spectrum.setElectrodeVoltage(std::move(voltages));
}

// Exactly one of tavo and ruma must be non-null and point to the same event as content; the Ruma
// branch dereferences its pointer without a test.
std::shared_ptr<Events::Spectrum> build(const Shardmill::DustEventContent& content,
                                        const Shardmill::TavoEventContent* tavo,
                                        const Shardmill::RumaEventContent* ruma,
                                        const Setup& setup, Support::Date clockEpoch) {
    auto spectrum = Events::Spectrum::make();
    std::vector<ProcessingIssues> issues;
    spectrum->setUuid(content.uuid);
    spectrum->setNr(content.eventNumber);
    spectrum->setEventCount(content.eventCount);
    if (tavo) spectrum->setIsComplete(tavo->isComplete);
    spectrum->setInstrumentTime(content.instrumentTime);
    // Reads the instrument time back from the spectrum, so it must be set first.
    spectrum->setEventTime(Spice::EventTime(clockEpoch.addingTimeInterval(spectrum->instrumentTime())));
    spectrum->setReferenceTime(setup.referenceTime);
    // Must precede the waveform steps, which append to this list; set later, it would overwrite
    // their compression values.
    spectrum->setInstrumentValues(content.instrumentValues);
    spectrum->setPacketIDs(content.packetIDs);
    spectrum->setStretchParameter(setup.stretchParameter);
    spectrum->setShiftParameter(0);
    setGainStageWaveforms(*spectrum, content, tavo != nullptr, setup, issues);
    if (tavo) {
        setAuxiliaryWaveforms(
            *spectrum,
            {{WaveformType::velocityGridWaveform, &tavo->qvWaveform, "qvWaveform", "qvCompression",
              "No definition for a velocity grid waveform has been provided!", "imported velocity grid waveform"},
             {WaveformType::targetWaveform, &tavo->qtWaveform, "qtWaveform", "qtCompression",
              "No definition for a target waveform has been provided!", "imported target waveform"},
             {WaveformType::ionGridWaveform, &tavo->qiWaveform, "qiWaveform", "qiCompression",
              "No definition for a ion grid waveform has been provided!", "imported ion grid waveform"}},
            true, setup, issues);
    } else {
        // The value names are empty because they are read only for Tavo events.
        setAuxiliaryWaveforms(
            *spectrum,
            {{WaveformType::highGainTargetWaveform, &ruma->qtHighGainWaveform, "qtHighGainWaveform", "",
              "No definition for a high gain target waveform has been provided!", "imported high gain target waveform"},
             {WaveformType::lowGainTargetWaveform, &ruma->qtLowGainvWaveform, "qtLowGainvWaveform", "",
              "No definition for a target waveform has been provided!", "imported target waveform"},
             {WaveformType::ionGridWaveform, &ruma->qiWaveform, "qiWaveform", "",
              "No definition for a ion grid waveform has been provided!", "imported ion grid waveform"}},
            false, setup, issues);
    }
    setElectrodeVoltages(*spectrum, content, setup);
    spectrum->setPolarity(content.polarityIsPositive ? Support::Polarity::positive : Support::Polarity::negative);
    // Comes after the merge so that the flat level is the baseline the spectrum has by then; a
    // spectrum without a background is left alone.
    if (const auto background = spectrum->background()) {
        background->setModel(NumericalMethods::Background::BackgroundModel::flat);
        background->setFlatModel(float(spectrum->baseLine()));
    }
    if (!issues.empty()) {
        // Appends to the issues already on the spectrum instead of replacing them.
        auto all = spectrum->processingIssues();
        all.insert(all.end(), issues.begin(), issues.end());
        spectrum->setProcessingIssues(std::move(all));
    }
    return spectrum;
}

// The family is compared exactly, upper case included. The cast then checks that the event really
// is of that family, and a mismatch throws instead of reading the wrong type.
std::shared_ptr<Events::Spectrum> spectrumOf(const Shardmill::InstrumentEventContent& content, const Setup& setup,
                                             Support::Date clockEpoch) {
    if (setup.family == "TAVO") {
        const auto* tavo = dynamic_cast<const Shardmill::TavoEventContent*>(&content);
        if (!tavo) throw PacketDataError(PacketDataError::Case::undefinedEvent);
        return build(*tavo, tavo, nullptr, setup, clockEpoch);
    }
    if (setup.family == "RUMA") {
        const auto* ruma = dynamic_cast<const Shardmill::RumaEventContent*>(&content);
        if (!ruma) throw PacketDataError(PacketDataError::Case::undefinedEvent);
        return build(*ruma, nullptr, ruma, setup, clockEpoch);
    }
    throw PacketDataError(PacketDataError::Case::unsuportedInstrument, setup.family);
}

} // namespace

// Reads the spectrometer afresh on each call; for many events makeSpectra does so once.
std::shared_ptr<Events::Spectrum> makeSpectrum(const Shardmill::InstrumentEventContent& content,
                                               const Instruments::Spectrometer& spectrometer,
                                               Support::Date clockEpoch) {
    return spectrumOf(content, Setup(spectrometer), clockEpoch);
}

std::vector<std::shared_ptr<Events::Spectrum>>
makeSpectra(const std::vector<Shardmill::InstrumentEventContentPointer>& contents,
            const Instruments::Spectrometer& spectrometer, Support::Date clockEpoch) {
    // Both lists have their full size up front, so each worker writes only to its own index and
    // needs no lock.
    std::vector<std::shared_ptr<Events::Spectrum>> spectra(contents.size());
    std::vector<std::exception_ptr> failures(contents.size());
    const Setup setup(spectrometer);
    tbb::parallel_for(size_t(0), contents.size(), [&](size_t i) {
        // An exception leaving the body would cancel the loop, and which event's error came out
        // would depend on timing. Kept per index, the errors wait until all events have been
        // tried.
        try {
            spectra[i] = spectrumOf(*contents[i], setup, clockEpoch);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    // If events 2 and 5 fail, the error of event 2 is thrown and the finished spectra are
    // discarded.
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    return spectra;
}

void releaseSpectra(std::vector<std::shared_ptr<Events::Spectrum>>& spectra) {
    // Ranges of 16 or fewer are not split further, which keeps the scheduling cost low against the
    // work of each release.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, spectra.size(), 16), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i)
            spectra[i].reset();
    });
    spectra.clear();
}

} // namespace Corvale
