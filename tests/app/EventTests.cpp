/*
 * Checks what an Event derives from a spectrum and its project, and the byte texts in which its
 * sizes are written. The spectrum refers to packets and processed events by UUID, so a test must
 * put the matching objects into the project for the event to find them. Texts such as
 * lowGainTofPacketsInfo are made when the event is constructed, while calls such as packetsInfo go
 * back to the project. Spectrum and project must therefore be filled before the event is built.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Extraction/ExtractionFixtures.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "SampleImport.hpp"
#include "TavoClockSky.hpp"
#include "catalog/CatalogFixtures.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/events/ByteCountFormatter.hpp"
#include "app/events/Event.hpp"
#include "app/project/Project.hpp"
#include "events/records/Projectile.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "spice/SpiceError.hpp"
#include "spice/SpiceItem.hpp"

using namespace Corvale;
using Shardmill::SciDataType;
using Waveforms::WaveformType;

namespace {

// A Tavo science data packet of a kind whose CCSDS length field reads `length`.
Shardmill::PacketPointer sciencePacket(SciDataType kind, int64_t length) {
    TelemetryWriter::TavoMetadataFields fields;
    fields.dataType = uint8_t(*Shardmill::SciDataTypes::dataTypeCode(kind, Shardmill::InstrumentType::tavo));
    const std::vector<uint8_t> fragment(64, 0x5A);
    auto packet = ExtractionFixtures::record(
        Shardmill::TavoPacketType::sciData,
        TelemetryWriter::tavoPacket(TelemetryWriter::tavoPacketSpec(
            TelemetryWriter::TavoSampleMission::scienceAPID, TelemetryWriter::tavoSciencePayload(fields, fragment))));
    // Replaces the length that came with the 64-byte fragment, so a test can choose a size without
    // building such a payload. CCSDS stores the data length less one and leaves out the 6-byte
    // primary header, so 1017 stands for 1017 + 7 = 1024 bytes.
    packet->setLength(length);
    return packet;
}

// The sample count and the maximum DN value together decide the size an event reports. The factor
// conversion needs no table, so the samples do give amplitudes, without which that size would be
// 0.
Events::Spectrum::WaveformPtr waveform(const std::string& identifier, size_t samples, uint16_t maximum) {
    auto w =
        Waveforms::Waveform::make(std::vector<float>(samples, 100.0f), std::vector<float>{0.0f, 1e-9f}, Support::UUID(),
                                  0, identifier, Waveforms::RawDataConversionMethod::factor, 1.0f, "");
    w->setIdentifier(identifier);
    w->setMaximumDNvalue(maximum);
    return w;
}

InstrumentValue::InstrumentValue value(const std::string& name, int64_t raw) {
    return InstrumentValue::InstrumentValue(InstrumentValue::InstrumentValueType::value, raw, name, name, double(raw),
                                            std::nullopt, std::nullopt,
                                            InstrumentValue::InstrumentValueFormatter::none);
}

// A Tavo project whose spectrometer has low, mid and high gain stages, and
// whose packets are those given.
std::shared_ptr<Project> tavoProject(const std::vector<Shardmill::PacketPointer>& packets) {
    auto project = std::make_shared<Project>();
    auto spectrometer = SampleImport::tavoSpectrometer();
    std::vector<Instruments::GainStageDefinition> stages;
    // These names are also the identifiers the tests give their waveforms. Names and types are
    // paired by index, so both arrays must keep the same order.
    const char* names[] = {"low", "mid", "high"};
    const WaveformType types[] = {WaveformType::lowGainWaveform, WaveformType::midGainWaveform,
                                  WaveformType::highGainWaveform};
    for (int i = 0; i < 3; ++i)
        stages.emplace_back(Support::UUID(), std::string(names[i]), i, 1.0f, types[i], 1, 0, 0.0, 0.9f, true, false,
                            false, true);
    spectrometer->dynodesDefinition.write(stages);
    project->spectrometer.write(spectrometer);
    auto data = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    data->setPackets(packets);
    project->packetData.write(data);
    return project;
}

} // namespace

TEST(ByteCountFormatter, WritesDecimalUnits) {
    // Units step by 1000 and a trailing .0 is dropped. The unit is settled after rounding: 999949
    // stays at 999.9 KB, but 999999 would round to 1000.0 KB and becomes 1 MB. 1250000 lies
    // halfway between 1.2 and 1.3 and goes to the even digit.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 bytes"},     {1, "1 byte"},        {999, "999 bytes"}, {1000, "1 KB"},      {2548, "2.5 KB"},
        {11264, "11.3 KB"}, {999949, "999.9 KB"}, {999999, "1 MB"},   {1250000, "1.2 MB"}, {3000000000, "3 GB"},
    };
    const ByteCountFormatter formatter;
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatter.string(bytes), text) << bytes;
}

TEST(Event, DescribesPacketsAndWaveforms) {
    // Each size is the length field plus 7: the low gain packets have 1024 + 1024 + 500 = 2548
    // bytes, the mid gain packet has 106.
    const std::vector<Shardmill::PacketPointer> packets{
        sciencePacket(SciDataType::lowGainWaveform, 1017), sciencePacket(SciDataType::lowGainWaveform, 1017),
        sciencePacket(SciDataType::lowGainWaveform, 493), sciencePacket(SciDataType::midGainWaveform, 99)};
    auto project = tavoProject(packets);
    auto spectrum = Events::Spectrum::make();
    spectrum->setPacketIDs({packets[0]->uuid(), packets[1]->uuid(), packets[2]->uuid(), packets[3]->uuid()});
    spectrum->setGainStageWaveforms(
        {waveform("low", 8192, 4095), waveform("mid", 8192, 4096), waveform("high", 8192, 0)});
    spectrum->setInstrumentValues(
        {value("MP Pre-Trigger Blocks", 8), value("MP Post-Trigger Blocks", 24), value("CSA Pre-Trigger Blocks", 2)});

    const Event event(spectrum, project);
    EXPECT_EQ(event.id(), spectrum->uuid());
    ASSERT_EQ(event.packets.size(), 4u);
    EXPECT_EQ(event.packetsInfo(SciDataType::lowGainWaveform), (std::pair<int64_t, int64_t>{3, 2548}));
    EXPECT_EQ(event.lowGainTofPacketsInfo, "3 (2.5 KB)");
    EXPECT_EQ(event.midGainTofPacketsInfo, "1 (106 bytes)");
    EXPECT_FALSE(event.highGainTofPacketsInfo);
    EXPECT_EQ(event.totalPacketSize(), 2548 + 106);

    // 8192 samples at 11 bits take 8192 × 11 / 8 = 11264 bytes; a maximum of 4096 counts as 12
    // bits, which gives 12288.
    EXPECT_EQ(event.waveformInfo(SciDataType::lowGainWaveform), (std::pair<int64_t, double>{11264, 1.0}));
    EXPECT_EQ(event.waveformInfo(SciDataType::midGainWaveform), (std::pair<int64_t, double>{12288, 1.0}));
    EXPECT_EQ(event.lowGainTofWaveformInfo, "11.3 KB (1.0)");
    // A maximum of 0 DN has no bit count, so no size.
    EXPECT_FALSE(event.waveformInfo(SciDataType::highGainWaveform));
    EXPECT_FALSE(event.highGainTofWaveformInfo);

    // Kinds a Tavo instrument does not have.
    EXPECT_FALSE(event.lowGainTargetPacketsInfo);
    EXPECT_FALSE(event.packetsInfo(SciDataType::targetHighGainWaveform));

    // Both MP values are present and give pre/post. CSA has only its pre-trigger value, and half a
    // pair gives the placeholder.
    EXPECT_EQ(event.mpTriggerBlocks(), "8/24");
    EXPECT_EQ(event.csaTriggerBlocks(), "-");
}

TEST(Event, DatesWithoutSpiceFollowTheClockEpoch) {
    auto project = tavoProject({});
    auto spectrum = Events::Spectrum::make();
    spectrum->setInstrumentTime(1000.0);
    spectrum->setPacketIDs({Support::UUID()});
    EXPECT_FALSE(Event(spectrum, project).eventDate);
    // Only with the epoch can the instrument time be dated, as epoch plus instrument time: 100 +
    // 1000 = 1100 s.
    project->instrumentClockEpoch.write(Support::Date(100.0));
    const Event event(spectrum, project);
    EXPECT_EQ(event.eventDate, Support::Date(1100.0));
    EXPECT_FALSE(event.eventET);
    EXPECT_TRUE(event.observationParameters.empty());
    // The packet is no longer in the project.
    EXPECT_TRUE(event.packets.empty());
    EXPECT_FALSE(event.lowGainTofPacketsInfo);
}

TEST(Event, GivesNothingOnceTheProjectIsGone) {
    const std::vector<Shardmill::PacketPointer> packets{sciencePacket(SciDataType::lowGainWaveform, 1017)};
    auto project = tavoProject(packets);
    auto spectrum = Events::Spectrum::make();
    spectrum->setPacketIDs({packets[0]->uuid()});
    Event event(spectrum, project);
    ASSERT_TRUE(event.packetsInfo(SciDataType::lowGainWaveform));
    // Drops the last shared pointer the test holds. The event must not keep the project alive
    // itself, otherwise packetsInfo would still find the packet below.
    project.reset();
    EXPECT_FALSE(event.packetsInfo(SciDataType::lowGainWaveform));
    EXPECT_NO_THROW(event.updateObservationParameters());
    // The text was made at construction and outlives the project: 1017 + 7 = 1024 bytes, written
    // as 1 KB.
    EXPECT_EQ(event.lowGainTofPacketsInfo, "1 (1 KB)");
}

TEST(Event, QorEventsStartTheirParametersWithTheOrigin) {
    auto spectrum = Events::Spectrum::make();
    EXPECT_TRUE(Event::makeObservationParameters(*spectrum, {}).empty());
    spectrum->setInstrumentID(Instruments::BuiltInIdentifier::qor());
    // The instrument ID alone adds the origin, taken from the spectrum's projectile; no observable
    // has to ask for it.
    const auto parameters = Event::makeObservationParameters(*spectrum, {});
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].name, "Origin");
    EXPECT_EQ(parameters[0].value, DovArerevid::description(spectrum->projectile()->origin()));

    auto qor = std::make_shared<Project>();
    qor->spectrometerFamily.write("QOR");
    const Event event(spectrum, qor);
    for (auto kind : {SciDataType::lowGainWaveform, SciDataType::ionGridWaveform, SciDataType::header})
        EXPECT_FALSE(event.packetsInfo(kind));
    EXPECT_FALSE(event.lowGainTofPacketsInfo);
}

TEST(Event, WaveformSizesCountTheAmplitudes) {
    // Under a conversion table that is missing, the samples give no amplitudes.
    auto project = tavoProject({});
    auto spectrum = Events::Spectrum::make();
    // The same samples and maximum give 11264 bytes with the factor method, so the size of 0 below
    // comes from the missing amplitudes alone.
    auto w = Waveforms::Waveform::make(std::vector<float>(8192, 100.0f), std::vector<float>{0.0f, 1e-9f},
                                       Support::UUID(), 0, "low", Waveforms::RawDataConversionMethod::table, 1.0f, "");
    w->setIdentifier("low");
    w->setMaximumDNvalue(4095);
    spectrum->setGainStageWaveforms({w});
    ASSERT_TRUE(w->amplitudes().empty());
    const Event event(spectrum, project);
    EXPECT_EQ(event.waveformInfo(SciDataType::lowGainWaveform), (std::pair<int64_t, double>{0, 1.0}));
    EXPECT_EQ(event.lowGainTofWaveformInfo, "0 bytes (1.0)");
}

// With the project's SPICE set-up loaded, the event's ephemeris time and date
// come from the set-up's clock: instrument time 1000.5 s is ET 550001000.6249542 s
// (the clock's ticks count 1/65536 s), 2017-06-06T06:02:11.440178Z
// (TavoClockSky.hpp). The parameters are worked out at the spectrum's own
// event time: the Qor host circles the Earth at 50000 km; Mars is not in the
// kernels, so that parameter is left out and logged.
TEST(Event, TimesAndParametersThroughTheLoadedSpiceSetUp) {
    auto setup = TavoClockSky::loadedSetup();
    auto project = tavoProject({});
    // By this epoch the date would be 1000.5 s after the reference date, so the date check below
    // shows that the SPICE clock takes precedence.
    project->instrumentClockEpoch.write(Support::Date(0.0));
    using CatalogFixtures::distance;
    // dE and dE2 are the same distance in different units: 50000 km / 1000 is 50.0 Mm. Mars stands
    // between them, so its failure must not end the list early.
    project->spectrometer.read()->orbitObservables.write(
        std::vector<Spice::SpiceItem>{distance("dE", 1000, "Mm", "%.1f"),
                                      distance("dM", 1, "km", "%.1f", Spice::SpiceObject::mars),
                                      distance("dE2", 1, "km", "%.1f")});
    project->spiceSetup->send(setup);
    auto spectrum = Events::Spectrum::make();
    spectrum->setInstrumentTime(1000.5);
    spectrum->setEventTime(Spice::EventTime::fromEt(100.0, Spice::EventTime::Reference::date));

    // The capture has to exist before the first event. It keeps its lines through the test, so the
    // counts below add up: one for Mars, then one for the missing clock.
    TestLog::LogCapture log("Event");
    Event event(spectrum, project);
    ASSERT_TRUE(event.eventET);
    EXPECT_NEAR(*event.eventET, 550001000.6249542, 1e-6);
    ASSERT_TRUE(event.eventDate);
    // The reference date, 2001-01-01 UTC, is 365.5 days or 31579200 s after the ET origin. The
    // other 69.18 s between the two values are 32.184 s from TAI to terrestrial time and the 37 s
    // between UTC and TAI in 2017.
    EXPECT_NEAR(event.eventDate->timeIntervalSinceReferenceDate(), 518421731.44017804, 1e-4);
    ASSERT_EQ(event.observationParameters.size(), 2u);
    EXPECT_EQ(event.observationParameters[0].name, "dE:");
    EXPECT_EQ(event.observationParameters[0].value, "50.0 Mm");
    EXPECT_EQ(event.observationParameters[1].name, "dE2:");
    EXPECT_EQ(event.observationParameters[1].value, "50000.0 km");
    EXPECT_NE(event.observationParameters[0].id, event.observationParameters[1].id);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("dM: ")) << log.lines()[0];

    // On a spacecraft without a clock: construction logs and dates nothing
    // (not even from the clock epoch); a refresh throws and keeps the values.
    auto withoutClock = setup;
    withoutClock.spacecraft = Spice::SpiceObject::rumaHost;
    project->spiceSetup->send(withoutClock);
    const Event undated(spectrum, project);
    EXPECT_FALSE(undated.eventDate);
    EXPECT_FALSE(undated.eventET);
    EXPECT_TRUE(undated.observationParameters.empty());
    // Just one line is added, so the parameters were not tried after the clock failed; Mars would
    // have logged again.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines()[1].starts_with("sclk2et failed: ")) << log.lines()[1];

    const auto date = event.eventDate;
    const auto names = event.observationParameters.size();
    EXPECT_THROW(event.updateObservationParameters(), Spice::SpiceError);
    EXPECT_EQ(event.eventDate, date);
    EXPECT_EQ(event.observationParameters.size(), names);

    project->spiceSetup->send(setup);
    project->spectrometer.read()->orbitObservables.write(std::nullopt);
    // Cleared first, so that a date afterwards can only come from the refresh.
    event.eventDate.reset();
    event.updateObservationParameters();
    EXPECT_TRUE(event.eventDate);
    EXPECT_EQ(event.observationParameters.size(), names); // no observables: the list stays
    setup.unload();
}

// The processed event comes from the first catalogue, in list order, that
// holds one of the spectrum's identifier.
TEST(Event, TakesTheProcessedEventOfTheFirstCatalogueHoldingIt) {
    const Support::UUID id;
    const auto catalog = [&](std::vector<Events::ProcessedEvent> events) {
        // The size is read before the vector is moved. Inside the call the order of arguments is
        // not fixed, and the count could come from an emptied vector.
        const auto n = int64_t(events.size());
        return std::make_shared<PacketHandler::CatalogData>(
            Shardmill::InstrumentType::tavo, Support::UUID(), PacketHandler::CatalogData::Parameters{},
            std::move(events), n, 0, n, std::map<int64_t, int64_t>{}, std::vector<Support::UUID>{});
    };
    const auto event = [](Support::UUID uuid, int64_t number) {
        return Events::ProcessedEvent(uuid, 10.0, number, std::nullopt, {});
    };
    auto project = tavoProject({});
    // The id sits behind another event in the second catalogue and again in the third, so number 3
    // shows that whole lists are searched and the first match wins.
    project->catalogs.write({catalog({event(Support::UUID(), 1)}), catalog({event(Support::UUID(), 2), event(id, 3)}),
                             catalog({event(id, 4)})});
    auto spectrum = Events::Spectrum::make();
    EXPECT_FALSE(Event(spectrum, project).processedEvent);
    spectrum->setProcessedEventUUID(id);
    const Event found(spectrum, project);
    ASSERT_TRUE(found.processedEvent);
    EXPECT_EQ(found.processedEvent->eventNumber(), 3);
    spectrum->setProcessedEventUUID(Support::UUID());
    EXPECT_FALSE(Event(spectrum, project).processedEvent);
}
