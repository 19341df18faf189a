#pragma once
// The shipped Tavo sample read as an import reads it, and a reference
// database in a temporary file holding the built-in Tavo definition as the
// import asks for it ("TAVO", version 1) with three gain stages.

#include <filesystem>
#include <memory>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

namespace SampleImport {

inline std::filesystem::path sampleFile() {
    return std::filesystem::path(CORVALE_SOURCE_DIR) / "resources/samples/tavo-fsw9-sample.tlm";
}

// The built-in Tavo definition under the import's family name, with gain
// stages "low", "mid", "high" (gains 1, 10, 100, clip 0.9, numbered 0 to 2),
// the electrodes in places 0 and 1 and the charge channels on wf1 to wf3.
inline std::shared_ptr<Instruments::Spectrometer> tavoSpectrometer() {
    auto s = Instruments::spectrometerFromCatalog(1);
    s->family.write("TAVO");
    s->version.write(1);
    std::vector<Instruments::GainStageDefinition> stages;
    const char* names[] = {"low", "mid", "high"};
    const float gains[] = {1, 10, 100};
    for (int i = 0; i < 3; ++i)
        stages.emplace_back(Support::UUID(), std::string(names[i]), i, gains[i], Waveforms::WaveformType::undefined, 1,
                            0, 0.0, 0.9f, true, false, false, true);
    s->dynodesDefinition.write(stages);
    auto electrodes = std::vector<Instruments::ElectrodeDefinition>(s->electrodeDefinitions.read());
    for (auto& e : electrodes)
        e.index = e.type == Instruments::ElectrodeType::accelerationV ? 0 : 1;
    s->electrodeDefinitions.write(electrodes);
    auto auxiliaries = std::vector<Instruments::WaveformDefinition>(s->auxiliaryDefinitions.read());
    for (auto& a : auxiliaries)
        a.channel = a.isIonGridWaveform()  ? Instruments::AuxiliaryChannel::wf1
                    : a.isTargetWaveform() ? Instruments::AuxiliaryChannel::wf2
                                           : Instruments::AuxiliaryChannel::wf3;
    s->auxiliaryDefinitions.write(auxiliaries);
    return s;
}

// A reference database in a temporary file that holds tavoSpectrometer(), in use while it lives.
class ReferenceDatabase {
  public:
    ReferenceDatabase() : mock_(std::make_shared<Support::MockAppDataBase>()) {
        mock_->databaseValue = std::make_shared<SQLite::Database>((directory_ / "reference.sqlite").string(),
                                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::createSpectrometerTables(*mock_);
        Instruments::upsertSpectrometer(*mock_, tavoSpectrometer());
        Instruments::Spectrometer::setReferenceDatabase(mock_);
    }
    ~ReferenceDatabase() {
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        mock_->databaseValue.reset();
    }
    ReferenceDatabase(const ReferenceDatabase&) = delete;
    ReferenceDatabase& operator=(const ReferenceDatabase&) = delete;

  private:
    TelemetryWriter::TemporaryDirectory directory_;
    std::shared_ptr<Support::MockAppDataBase> mock_;
};

inline PacketHandler::PacketImportSetup sampleSetup() {
    PacketHandler::PacketImportSetup setup;
    setup.instrument = Shardmill::InstrumentType::tavo;
    setup.instrumentVersion = 1;
    setup.fsw = 9;
    setup.projectName = "Sample_2023_045_12_30_05";
    setup.instrumentEpoch = Support::Date(0.0);
    setup.dataSource = sampleFile();
    return setup;
}

// The packets and events of the sample.
struct Run {
    PacketHandler::PacketImportSetup setup = sampleSetup();
    Shardmill::ExtractionResult result;
    Run() {
        const auto reading = PacketHandler::TelemetryReading::prepare(setup, sampleFile());
        Shardmill::Extractor extractor(Shardmill::InstrumentType::tavo);
        result = reading
                     .start(extractor, setup, sampleFile(),
                            PacketHandler::firstPacketTypes(Shardmill::InstrumentType::tavo), {})
                     .get();
    }
};

} // namespace SampleImport
