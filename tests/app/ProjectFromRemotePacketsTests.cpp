/*
 * Wraps packets of a sample run as upload records and checks what makeProject builds from them:
 * clock epoch, data set, name, packets and spectra. The run is shared by a whole suite, record()
 * wraps one of its packets, and recordsAt() puts chosen times on several. Settings belong to a
 * single test, so a choice written by one does not reach the next. The later tests skip the
 * records: projectOf() hands packets straight to a project, and makeSpectraFromPacketData then
 * replaces its spectra or leaves them alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "SampleImport.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/import/HaldenPacketDTO+Packet.hpp"
#include "app/project/Project+Halden.hpp"
#include "app/project/Project+SpectraFromPackets.hpp"
#include "app/project/Project.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "events/spectrum/Spectrum.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace Corvale;
using HaldenModels::CompressionAlgorithm;
using HaldenModels::HaldenPacketDTO;

namespace {

class RemotePacketsTest : public ::testing::Test {
  protected:
    // The run is shared by the tests of a suite, so none of them may alter its packets or events.
    // SpectraFromPacketsTest inherits these two functions and therefore gets a run of its own;
    // resetting the pointer keeps the deleted one from being reached in between.
    static void SetUpTestSuite() { sample = new SampleImport::Run(); }
    static void TearDownTestSuite() {
        delete sample;
        sample = nullptr;
    }

    // The record of a sample packet as the upload writes it, with the UTC
    // date the caller gives.
    static HaldenPacketDTO record(size_t index, Support::Date utc, std::optional<int64_t> dataSet = std::nullopt,
                                  CompressionAlgorithm compression = CompressionAlgorithm::zlib) {
        // at() throws for an index beyond the sample. An exception raised while compressing passes
        // through to the caller, which the LZFSE check relies on.
        return haldenPacketDTO(*sample->result.packets.at(index), utc, std::nullopt, dataSet, compression);
    }
    // Housekeeping records at the generation times given, each with a UTC
    // date that gives every record another epoch (10000 + 2 t).
    static std::vector<HaldenPacketDTO> recordsAt(std::initializer_list<double> times,
                                                  std::vector<std::optional<int64_t>> dataSets = {}) {
        std::vector<HaldenPacketDTO> records;
        size_t i = 0;
        // A record's epoch is its UTC date less its generation time, so t = 100 gives 10200 - 100
        // = 10100 and t = 500 gives 11000 - 500 = 10500. Distinct epochs reveal which record
        // makeProject picked.
        for (const double t : times) {
            // A dataSets list shorter than the times leaves the remaining records without an
            // identifier.
            auto r = record(i, Support::Date(10000 + 2 * t), i < dataSets.size() ? dataSets[i] : std::nullopt);
            // Replaces the sample packet's own time; otherwise the UTC date and the generation
            // time would not belong together and the epoch could not be predicted.
            r.packetGenerationTime = t;
            records.push_back(std::move(r));
            ++i;
        }
        return records;
    }

    static SampleImport::Run* sample;
    SampleImport::ReferenceDatabase database;
    MemorySettingsStore settings;
};

SampleImport::Run* RemotePacketsTest::sample = nullptr;

TEST_F(RemotePacketsTest, TheEpochIsThatOfTheLatestRecord) {
    const auto project = makeProject(recordsAt({100, 500, 300}), settings);
    ASSERT_TRUE(project);
    // The 500-second record: 10000 + 1000 - 500.
    EXPECT_EQ(project->instrumentClockEpoch.read(), Support::Date(10500));
    // The chosen epoch goes into the settings as well as into the project, and the two must agree.
    const auto stored = settings.value("packetImportInstrumentClockEpoch");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->date(), Support::Date(10500));
    EXPECT_EQ(project->dataStartInstrumentTime.read(), 100);
    EXPECT_EQ(project->dataEndInstrumentTime.read(), 500);
    EXPECT_EQ(project->packetData.read()->numberOfPackets(), 3u);
    EXPECT_EQ(project->source.read(), ProjectSource::dataBase);
    EXPECT_EQ(project->spectrometerFamily.read(), "TAVO");
    EXPECT_EQ(project->fswVersion.read(), 9);
    EXPECT_EQ(project->missionPhase.read(), MissionPhase::development);

    // Of equal latest times the first record.
    auto records = recordsAt({100, 500, 500});
    // If the later of the two equal records won, the epoch would be 99999 - 500 = 99499 instead of
    // 10500.
    records[2].packetGenerationUTCTime = Support::Date(99999);
    EXPECT_EQ(makeProject(records, settings)->instrumentClockEpoch.read(), Support::Date(10500));
}

TEST_F(RemotePacketsTest, TheDataSetAndNameComeFromTheRecordsOrTheChosenAid) {
    struct Case {
        std::vector<std::optional<int64_t>> dataSets;
        bool multiple;
        std::optional<int64_t> identifier;
    };
    // Two different identifiers make the load a multiple one and leave the project without an
    // identifier, whichever comes first. A record with no identifier does not count as a
    // difference, so 7, 7 and none still give 7.
    const Case cases[] = {
        {{7, 7, 9}, true, std::nullopt},
        {{7, 7, std::nullopt}, false, 7},
        {{std::nullopt, std::nullopt, std::nullopt}, false, std::nullopt},
        {{9, 7, 7}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto project = makeProject(recordsAt({100, 200, 300}, c.dataSets), settings);
        EXPECT_EQ(project->multipleDataSets.read(), c.multiple);
        EXPECT_EQ(project->datasetIdentifier.read(), c.identifier);
        EXPECT_EQ(project->projectName.read(), "TAVO_databaseLoad");
    }
    // Set after the loop so that the cases above run without a chosen AID. The choice then
    // outranks the records: 7, 7, 9 no longer counts as multiple, the identifier is 0xBEEF, the
    // name carries it as eight hex digits, and the software version becomes 10 where the records
    // alone give 9.
    settings.setValue("haldenQuerySelectAid", true);
    settings.setValue("haldenQueryAid", int64_t(0xBEEF));
    settings.setValue("haldenQueryFSW", int64_t(10));
    const auto chosen = makeProject(recordsAt({100, 200, 300}, {7, 7, 9}), settings);
    EXPECT_EQ(chosen->projectName.read(), "TAVO_0000BEEF");
    EXPECT_EQ(chosen->datasetIdentifier.read(), 0xBEEF);
    EXPECT_FALSE(chosen->multipleDataSets.read());
    EXPECT_EQ(chosen->fswVersion.read(), 10);
}

TEST_F(RemotePacketsTest, NoRecordsGiveNoProjectAndTouchNoSetting) {
    // An empty list yields a null project, not an empty one, and must return before the epoch is
    // stored in the settings.
    EXPECT_FALSE(makeProject({}, settings));
    EXPECT_EQ(settings.count(), 0u);
}

TEST_F(RemotePacketsTest, EveryPacketOfTheSampleComesBackWithItsSpectra) {
    std::vector<HaldenPacketDTO> records;
    const auto& packets = sample->result.packets;
    const Support::Date epoch(5000);
    // Each UTC date is the epoch plus the packet's own time, so the records agree on 5000 and it
    // does not matter which is the latest. Alternating compression sends both forms through a
    // single load.
    for (size_t i = 0; i < packets.size(); ++i)
        records.push_back(record(i, epoch.addingTimeInterval(packets[i]->packetGenerationTime()), 4711,
                                 i % 2 ? CompressionAlgorithm::zlib : CompressionAlgorithm::none));
    const auto project = makeProject(records, settings);
    ASSERT_EQ(project->packetData.read()->numberOfPackets(), packets.size());
    const auto& back = project->packetData.read()->packets();
    // Checks one packet in 97 by position, which also requires the project to keep the packets in
    // the order of the sample. Times are compared with a tolerance because they pass through
    // floating-point sums.
    for (size_t i = 0; i < packets.size(); i += 97) {
        EXPECT_EQ(back[i]->uuid(), packets[i]->uuid()) << i;
        EXPECT_EQ(back[i]->apid(), packets[i]->apid()) << i;
        EXPECT_TRUE(std::ranges::equal(back[i]->data(), packets[i]->data())) << i;
        EXPECT_NEAR(back[i]->packetGenerationTime(), packets[i]->packetGenerationTime(), 1e-4) << i;
    }
    EXPECT_NEAR(project->instrumentClockEpoch.read()->timeIntervalSinceReferenceDate(), 5000, 1e-4);
    EXPECT_EQ(project->datasetIdentifier.read(), 4711);

    const auto& events = sample->result.events;
    const auto spectra = project->spectra.read();
    ASSERT_EQ(spectra.size(), events.size());
    // The sample's events are matched to the rebuilt spectra by index. The cast to a reference
    // throws if an event holds other content, so such an event fails the test instead of being
    // passed over.
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& content = dynamic_cast<const Shardmill::DustEventContent&>(*events[i]);
        EXPECT_EQ(spectra[i]->uuid(), content.uuid) << i;
        EXPECT_NEAR(spectra[i]->eventTime().date().timeIntervalSinceReferenceDate(), 5000 + content.instrumentTime,
                    1e-3)
            << i;
    }
}

TEST_F(RemotePacketsTest, RecordsWithoutIdentityOrBytesAreSkippedAndDamagedOnesFail) {
    // The first record loses its identity and the second its bytes, which leaves one packet of
    // three. The exact comparison of the log shows that the empty data is reported as an error
    // while the absent identity is not.
    auto records = recordsAt({100, 200, 300});
    records[0].id.reset();
    records[1].data = Support::Data();
    TestLog::LogCapture log("Project+Halden", spdlog::level::err);
    const auto project = makeProject(records, settings);
    EXPECT_EQ(project->packetData.read()->numberOfPackets(), 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Packet data field is empty"}));

    records = recordsAt({100, 200, 300});
    // One damaged record makes the whole load throw although the other two are good. The message
    // names the size of the compressed input, here the five bytes given.
    records[2].data = Support::Data(std::vector<uint8_t>{0x78, 0x9C, 1, 2, 3});
    try {
        makeProject(records, settings);
        ADD_FAILURE() << "a damaged record";
    } catch (const PacketHandler::PacketDataError& error) {
        EXPECT_EQ(error.errorCase(), PacketHandler::PacketDataError::Case::uncompressionFailed);
        EXPECT_TRUE(error.payload().starts_with("ZLIB applied to Data(5 bytes) caused error: ")) << error.payload();
    }
    // Bytes that cannot be compressed for the upload fail the same way.
    try {
        // This throws while the record is being built, before makeProject is involved.
        record(0, Support::Date(0), std::nullopt, CompressionAlgorithm::lzfse);
        ADD_FAILURE() << "an LZFSE record";
    } catch (const PacketHandler::PacketDataError& error) {
        EXPECT_EQ(error.errorCase(), PacketHandler::PacketDataError::Case::compressionFailed);
    }

    records = recordsAt({100});
    // A record whose instrument identifier has been replaced is not skipped like one without
    // identity: the load ends with a database error.
    records[0].instrumentID = Support::UUID();
    EXPECT_THROW(makeProject(records, settings), Support::ReferenceDatabaseError);
}

TEST_F(RemotePacketsTest, OtherInstrumentsGiveNoPackets) {
    // The same record gives a packet for the instrument it came from and null for another or an
    // unknown one. A mismatch is thus an empty result, not an exception, and callers must test for
    // it.
    const auto& one = *sample->result.packets.at(0);
    EXPECT_TRUE(packet(record(0, Support::Date(0)), Shardmill::InstrumentType::tavo));
    EXPECT_FALSE(packet(record(0, Support::Date(0)), Shardmill::InstrumentType::hek));
    EXPECT_FALSE(packet(record(0, Support::Date(0)), Shardmill::InstrumentType::unknown));
    EXPECT_TRUE(std::ranges::equal(packet(record(0, Support::Date(0)), Shardmill::InstrumentType::tavo)->data(), one.data()));
}

// ---- spectra rebuilt from the packets a project holds ----

class SpectraFromPacketsTest : public RemotePacketsTest {
  protected:
    // Builds a project that has packets but has not been through makeProject. The epoch is
    // optional so that a test can leave it out.
    std::shared_ptr<Project> projectOf(const std::vector<Shardmill::PacketPointer>& packets,
                                       std::optional<Support::Date> epoch) {
        auto project = std::make_shared<Project>();
        project->spectrometer.write(SampleImport::tavoSpectrometer());
        project->instrumentClockEpoch.write(epoch);
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(packets);
        project->packetData.write(store);
        // A single placeholder spectrum lets the tests tell spectra that were replaced from
        // spectra that were left alone.
        project->spectra.write({Events::Spectrum::make()});
        return project;
    }
};

TEST_F(SpectraFromPacketsTest, TheSpectraOfThePacketsReplaceThoseBefore) {
    const auto project = projectOf(sample->result.packets, Support::Date(1000));
    makeSpectraFromPacketData(*project);
    // The expected spectra are made directly from the sample's events with the same kind of
    // spectrometer and the same epoch, so dates and amplitudes can be compared exactly.
    const auto expected = makeSpectra(sample->result.events, *SampleImport::tavoSpectrometer(), Support::Date(1000));
    const auto spectra = project->spectra.read();
    ASSERT_EQ(spectra.size(), expected.size());
    // The fixed count keeps the comparison from passing when both sides lose the same spectra.
    ASSERT_EQ(spectra.size(), 57u);
    for (size_t i = 0; i < spectra.size(); ++i) {
        EXPECT_EQ(spectra[i]->uuid(), expected[i]->uuid()) << i;
        EXPECT_EQ(spectra[i]->eventTime().date(), expected[i]->eventTime().date()) << i;
        EXPECT_EQ(spectra[i]->rawAmplitudes(), expected[i]->rawAmplitudes()) << i;
    }
}

TEST_F(SpectraFromPacketsTest, WithoutEpochOrEventsTheSpectraStay) {
    std::vector<Shardmill::PacketPointer> housekeeping;
    for (const auto& p : sample->result.packets)
        if (p->isHousekeeping()) housekeeping.push_back(p);
    ASSERT_FALSE(housekeeping.empty());
    // The first project has events but no epoch to date them with; the second has an epoch but no
    // events. Both must keep the placeholder, so finding nothing to build is not a reason to clear
    // the list.
    for (const auto& project : {projectOf(sample->result.packets, std::nullopt), projectOf(housekeeping, Support::Date(0))}) {
        const auto before = project->spectra.read();
        makeSpectraFromPacketData(*project);
        EXPECT_EQ(project->spectra.read(), before);
    }
    auto none = projectOf({}, Support::Date(0));
    // A project without any packet store must be tolerated too, and again keeps its one
    // placeholder.
    none->packetData.write(nullptr);
    makeSpectraFromPacketData(*none);
    EXPECT_EQ(none->spectra.read().size(), 1u);
}

TEST_F(SpectraFromPacketsTest, AFailingSpectrumLeavesTheSpectraAsTheyWere) {
    const auto project = projectOf(sample->result.packets, Support::Date(0));
    auto definition = SampleImport::tavoSpectrometer();
    // With its dynodes definition emptied, the spectrometer cannot serve to make the spectra, and
    // the call throws. The new list therefore has to be complete before it is written to the
    // project; writing it piece by piece would lose the old spectra here.
    definition->dynodesDefinition.write({});
    project->spectrometer.write(definition);
    const auto before = project->spectra.read();
    EXPECT_ANY_THROW(makeSpectraFromPacketData(*project));
    EXPECT_EQ(project->spectra.read(), before);
}

} // namespace
