// The readers of instrument definitions on arbitrary bytes: spectrometer
// archives and the keyed form of a spectrometer in JSON and property lists,
// and waveforms rebuilt from remote waveform records (the bytes as a record's
// JSON, and as its compressed sample blocks). Each either gives a result or
// throws.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/definitions/Waveform+Remote.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"

namespace {
// Drops each report of a damaged waveform, so a reading that reports damage and carries on still
// reaches samplingPoints().
struct Issues : Instruments::InstrumentImportIssues {
    void addDamagedWaveform(const Support::UUID&, const std::string&) override {}
};

// Rebuilds one record in three ways. Each call has its own try block, so a throw from one does not
// keep the next from running on the same record.
void waveforms(const HaldenModels::HaldenWaveformDTO& record) {
    Issues issues;
    Instruments::WaveformDefinition definition;
    definition.fixedGainRecording = false;
    try {
        (void)Instruments::waveform(record, definition, 1, 2, true, issues)->samplingPoints();
    } catch (const std::exception&) {
    }
    try {
        (void)Instruments::waveform(record, Instruments::GainStageDefinition(), definition, issues)->samplingPoints();
    } catch (const std::exception&) {
    }
    try {
        (void)Instruments::plainWaveform(record, issues, definition)->samplingPoints();
    } catch (const std::exception&) {
    }
}

void exercise(const Instruments::Spectrometer& s) {
    (void)s.familyAndVersion();
    (void)s.hasAnyGridSensor();
    (void)Instruments::archiveData(s);
}
} // namespace

// No byte is set aside to choose a reader: the whole input goes to each decoder in turn, and a
// throw ends only that decoder's block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        // The archive reader can give an empty result without throwing, so the result is tested
        // before it is dereferenced.
        if (auto s = Instruments::spectrometerFromArchiveData(bytes)) exercise(*s);
    } catch (const std::exception&) {
    }
    try {
        exercise(*Support::PropertyListDecoder().decode<std::shared_ptr<Instruments::Spectrometer>>(bytes));
    } catch (const std::exception&) {
    }
    try {
        exercise(*Support::JSONDecoder().decode<std::shared_ptr<Instruments::Spectrometer>>(bytes));
    } catch (const std::exception&) {
    }
    try {
        waveforms(Support::JSONDecoder().decode<HaldenModels::HaldenWaveformDTO>(bytes));
    } catch (const std::exception&) {
    }
    // The first byte is read below, so there must be one. With size 1 the payload is simply empty.
    if (size > 0) {
        HaldenModels::HaldenWaveformDTO record;
        record.id = Support::UUID();
        record.startTime = std::vector<double>{0};
        record.samplingTime = std::vector<double>{1e-9};
        // The remainder keeps the algorithm number within 0 to 4; a first byte of 7 gives 2. That
        // byte is not part of the payload.
        record.compression = HaldenModels::CompressionAlgorithm(data[0] % 5);
        record.amplitudes = Support::Data(std::vector<uint8_t>(data + 1, data + size));
        record.amplitudesDN = record.amplitudes;
        record.times = record.amplitudes;
        waveforms(record);
    }
    return 0;
}
