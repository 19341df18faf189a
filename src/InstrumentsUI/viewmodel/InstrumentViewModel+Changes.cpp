// The change wiring of the instrument view model: one row per observed field,
// in the order of subscription, naming the field, the Spectrometer property it
// is compared with and written to, and the group flag a difference raises.

#include <QPointer>

#include <cmath>
#include <functional>

#include "InstrumentsUI/viewmodel/AdcNoiseText.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

namespace InstrumentsUI {

using Instruments::Spectrometer;
using Instruments::WaveformDefinition;

struct InstrumentViewModelWiring {
    using VM = InstrumentViewModel;
    using Flag = VM::Flag;

    // A mirror's place in the Spectrometer: whether a new value differs from
    // what is stored, and how the value is written.
    template <typename T> struct Target {
        std::function<bool(const Spectrometer&, const T&)> differs;
        std::function<void(Spectrometer&, const T&)> write;
    };

    // One row of the wiring: connects one field of a model.
    using Connect = std::function<void(VM&)>;

    template <typename T> static Target<T> property(Spectrometer::Box<T> Spectrometer::*box) {
        return {[box](const Spectrometer& s, const T& v) { return !((s.*box).read() == v); },
                [box](Spectrometer& s, const T& v) { (s.*box).write(v); }};
    }

    // An absent text differs from every new one; the empty text is stored as absent.
    static Target<std::string> optionalText(Spectrometer::Box<std::optional<std::string>> Spectrometer::*box) {
        return {[box](const Spectrometer& s, const std::string& v) {
                    const auto stored = (s.*box).read();
                    return !stored || *stored != v;
                },
                [box](Spectrometer& s, const std::string& v) {
                    (s.*box).write(v.empty() ? std::nullopt : std::optional<std::string>(v));
                }};
    }

    // One field of a waveform definition held by the Spectrometer, changed in place.
    template <typename T>
    static Target<T> definitionField(Spectrometer::Box<WaveformDefinition> Spectrometer::*box,
                                     T WaveformDefinition::*field) {
        return {[box, field](const Spectrometer& s, const T& v) { return !((s.*box).read().*field == v); },
                [box, field](Spectrometer& s, const T& v) {
                    (s.*box).withLock([&](WaveformDefinition& d) { d.*field = v; });
                }};
    }

    // The gain stages' maximum DN: compared as entered, stored rounded half away from zero.
    static Target<float> roundedGainMaximum() {
        auto target = definitionField(&Spectrometer::gainStageWaveformDefinition, &WaveformDefinition::conversion);
        target.write = [](Spectrometer& s, const float& v) {
            s.gainStageWaveformDefinition.withLock([&](WaveformDefinition& d) { d.conversion = std::round(v); });
        };
        return target;
    }

    // Every delivered text counts as a change.
    static Target<std::string> noiseLevels() {
        return {[](const Spectrometer&, const std::string&) { return true; },
                [](Spectrometer& s, const std::string& v) { s.adcNoise.write(adcNoiseLevels(v)); }};
    }

    // A field of the model handed to `handle` with the model, while the model exists.
    template <typename T>
    static Connect on(Published<T> VM::*field, std::function<void(VM&, const T&)> handle,
                      bool deliverFirstWrite = false) {
        return [field, handle = std::move(handle), deliverFirstWrite](VM& model) {
            (model.*field)
                .subscribe(
                    [self = QPointer<VM>(&model), handle](const T& value) {
                        if (self) handle(*self, value);
                    },
                    deliverFirstWrite);
        };
    }

    // The common write-back: mark a difference (with the group's flag), then write.
    template <typename T>
    static Connect mirror(Published<T> VM::*field, Target<T> target, Flag group = nullptr, void (*after)(VM&) = nullptr,
                          bool deliverFirstWrite = false) {
        return on<T>(
            field,
            [target = std::move(target), group, after](VM& model, const T& value) {
                auto& s = *model.spectrometer_;
                if (target.differs(s, value)) model.markChanged(group);
                target.write(s, value);
                if (after) after(model);
            },
            deliverFirstWrite);
    }

    // One end of a two-value range. A stored range without that end counts
    // as changed; a stored range of another length than two becomes the pair
    // the two mirrors show, so what is shown is what is stored.
    static Connect rangeEnd(Published<double> VM::*field, Published<double> VM::*otherEnd,
                            Spectrometer::Box<std::vector<double>> Spectrometer::*box, size_t position) {
        return on<double>(field, [otherEnd, box, position](VM& model, const double& value) {
            auto& s = *model.spectrometer_;
            const auto stored = (s.*box).read();
            if (position >= stored.size() || stored[position] != value) model.markChanged();
            const double other = (model.*otherEnd)();
            (s.*box).withLock([&](std::vector<double>& range) {
                if (range.size() != 2) range = position == 0 ? std::vector{value, other} : std::vector{other, value};
                range[position] = value;
            });
        });
    }

    static void showName(VM& model) { model.windowTitle.set(model.spectrometer_->name.read()); }

    static const std::vector<Connect>& wiring() {
        using S = Spectrometer;
        using C = InstrumentChanges;
        static const std::vector<Connect> rows = {
            on<std::string>(&VM::selectedFamily,
                            [](VM& m, const std::string& family) {
                                if (m.selectingWithoutLoad_ == 0) m.loadVersions(family);
                            }),
            on<int64_t>(&VM::selectedVersion,
                        [](VM& m, const int64_t& version) {
                            if (m.selectingWithoutLoad_ > 0 || version == m.selectedVersion()) return;
                            m.loadInstrument(m.selectedFamily(), version);
                            m.update(m.spectrometer_);
                        }),
            mirror(&VM::name, property(&S::name), nullptr, &showName),
            mirror(&VM::notes, optionalText(&S::notes)),
            mirror(&VM::spectrometerType, property(&S::spectrometerType)),
            mirror(&VM::sensorType, property(&S::sensorType), &C::sensorDefinitionsDidChange),
            mirror(&VM::sensorIdentifier, property(&S::sensorIdentifier), &C::sensorDefinitionsDidChange),
            mirror(&VM::sensorResponseTime, property(&S::sensorResponseTime), &C::sensorDefinitionsDidChange),
            mirror(&VM::sensorGain, property(&S::sensorGain), &C::sensorDefinitionsDidChange),
            mirror(&VM::dynodesNumber, property(&S::dynodesNumber), &C::sensorDefinitionsDidChange),
            mirror(&VM::isGainStage, property(&S::isGainStage), &C::sensorDefinitionsDidChange),
            mirror(&VM::targetMaterial, optionalText(&S::targetMaterial)),
            mirror(&VM::impactTarget, property(&S::impactTarget)),
            mirror(&VM::polarity, property(&S::polarity)),
            mirror(&VM::referenceTime, property(&S::referenceTime)),
            mirror(&VM::hasTimeRange, property(&S::hasTimeRange)),
            rangeEnd(&VM::timeRangeStart, &VM::timeRangeEnd, &S::timeRange, 0),
            rangeEnd(&VM::timeRangeEnd, &VM::timeRangeStart, &S::timeRange, 1),
            mirror(&VM::stretchParameterType, property(&S::stretchParameterType)),
            mirror(&VM::stretchParameter, property(&S::stretchParameter)),
            rangeEnd(&VM::stretchParameterRangeStart, &VM::stretchParameterRangeEnd, &S::stretchParameterRange, 0),
            rangeEnd(&VM::stretchParameterRangeEnd, &VM::stretchParameterRangeStart, &S::stretchParameterRange, 1),
            mirror(&VM::stretchParameterScript, property(&S::stretchParameterScript)),
            mirror(&VM::sensitiveAreaTable, property(&S::sensitiveAreaTable)),
            mirror(&VM::sensitiveArea, property(&S::sensitiveArea)),
            mirror(&VM::needsLabData, property(&S::needsLabData), &C::labDefinitionsDidChange),
            mirror(&VM::needsSpiceData, property(&S::needsSpiceData)),
            mirror(&VM::isArticulatable, property(&S::isArticulatable)),
            mirror(&VM::spiceOrigin, property(&S::spiceOrigin)),
            mirror(&VM::spiceSC, property(&S::spiceSC)),
            mirror(&VM::hasPreprocessedData, property(&S::hasPreprocessedData)),
            mirror(&VM::hasAdcNoise, property(&S::hasAdcNoise)),
            mirror(&VM::adcNoiseString, noiseLevels()),
            mirror(&VM::eventDataSource, property(&S::eventDataSource)),
            mirror(&VM::rawGainStageDataSource,
                   definitionField(&S::gainStageWaveformDefinition, &WaveformDefinition::rawDataSource)),
            mirror(&VM::rawGainMaximumDN, roundedGainMaximum()),
            mirror(&VM::rawSpectrumDataSource,
                   definitionField(&S::spectrumDefinition, &WaveformDefinition::rawDataSource)),
            mirror(&VM::rawSpectrumDataConversionMethod,
                   definitionField(&S::spectrumDefinition, &WaveformDefinition::rawDataConversionMethod)),
            // The first write after wiring reaches the write-back even when unchanged.
            mirror(&VM::spectrumConversion, definitionField(&S::spectrumDefinition, &WaveformDefinition::conversion),
                   nullptr, nullptr, true),
            mirror(&VM::rawSpectrumConversionTable,
                   definitionField(&S::spectrumDefinition, &WaveformDefinition::conversionTable)),
            on<bool>(&VM::instrumentDidChange,
                     [](VM& m, const bool& changed) {
                         if (!changed) m.instrumentChanges_ = InstrumentChanges{};
                     }),
        };
        return rows;
    }
};

void InstrumentViewModel::observeChanges() {
    for (const auto& connect : InstrumentViewModelWiring::wiring())
        connect(*this);
}

} // namespace InstrumentsUI
