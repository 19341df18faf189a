#pragma once
// Projects of Tavo spectra made from the shipped sample's first event, each
// a copy with its own identity and number, for the Event Waveforms tests.

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "../../SampleImport.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace WaveformsFixtures {

inline SampleImport::Run& sample() {
    static SampleImport::Run run;
    return run;
}

// The sample's spectrometer with low, mid and high gain stages.
inline std::shared_ptr<Instruments::Spectrometer> spectrometer(const std::string& family = "TAVO") {
    auto s = SampleImport::tavoSpectrometer();
    auto stages = std::vector<Instruments::GainStageDefinition>(s->dynodesDefinition.read());
    const Waveforms::WaveformType types[] = {Waveforms::WaveformType::lowGainWaveform,
                                             Waveforms::WaveformType::midGainWaveform,
                                             Waveforms::WaveformType::highGainWaveform};
    for (size_t i = 0; i < stages.size() && i < 3; ++i)
        stages[i].waveformType = types[i];
    s->dynodesDefinition.write(stages);
    s->family.write(family);
    return s;
}

// Gives a project the name, the spectrometer of the family and `count`
// spectra numbered 1 … count.
inline void fill(Corvale::Project& project_, size_t count, const std::string& name, const std::string& family) {
    auto* project = &project_;
    project->projectName.write(name);
    project->spectrometerFamily.write(family);
    // The spectra are Tavo events whatever family the project names.
    auto s = spectrometer();
    project->spectrometer.write(s);
    const auto& first = dynamic_cast<const Shardmill::TavoEventContent&>(*sample().result.events.front());
    std::vector<std::shared_ptr<Events::Spectrum>> spectra;
    for (size_t i = 0; i < count; ++i) {
        Shardmill::TavoEventContent content(first);
        content.uuid = Support::UUID();
        content.eventNumber = int64_t(i + 1);
        spectra.push_back(Corvale::makeSpectrum(content, *s, Support::Date()));
    }
    project->spectra.write(spectra);
}

// A project named `name` of `count` spectra numbered 1 … count.
inline std::shared_ptr<Corvale::Project> project(size_t count, const std::string& name = "Run_2031_045",
                                                 const std::string& family = "TAVO") {
    auto project = std::make_shared<Corvale::Project>();
    fill(*project, count, name, family);
    return project;
}

// Waits for a condition; the bound only ends a test that would hang (a
// loaded machine under the sanitizers may take many seconds).
constexpr int patience = 120000;
template <typename Condition> bool waitFor(Condition condition) { return QTest::qWaitFor(condition, patience); }

// The settings the window reads, as a new user has them.
inline void resetSettings() {
    auto& preferences = Corvale::PreferenceManager::shared();
    preferences.set(Corvale::Preferences::projectPlotTheme, DataPlot::PlotTheme::black);
    preferences.set(Corvale::Preferences::waveformsViewerIsShowingProcessedEvents, true);
}

} // namespace WaveformsFixtures
