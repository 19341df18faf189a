/*
 * Checks the steps that pass an import on to a project and to stored records. A project name
 * yields its start time, the mission phase and instrument family decide on a SPICE set-up, and a
 * packet becomes a record with compressed data or is refused when its instrument has no fixed
 * identifier. The last tests cover the holder of a running load and the table of gain stages.
 * Tables of cases drive the first two tests, and a forwarding packet class supplies the instrument
 * that is refused.
 */
#include <gtest/gtest.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/errors/PacketDataError.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "StorePackets.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/import/HaldenPacketDTO+Packet.hpp"
#include "app/project/LoadTask.hpp"
#include "app/project/Project+PacketHandler.hpp"
#include "app/spectra/GainStageDefinitions.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

TEST(ProjectStartTime, ComesFromTheLastFivePiecesOfTheName) {
    // Days of the year count from 1, hence day - 1. Day 45 at 12:30:05 is 44 · 86400 + 45005 =
    // 3846605 s after the start of the year.
    const auto date = [](int year, int day, int h, int m, int s) {
        return Support::Date::parseISO8601(std::to_string(year) + "-01-01T00:00:00Z")
            ->addingTimeInterval(double((day - 1) * 86400 + h * 3600 + m * 60 + s));
    };
    struct Case {
        std::optional<std::string> name;
        std::optional<Support::Date> start;
    };
    // Empty pieces from doubled or trailing underscores do not count, and whatever precedes the
    // last five is ignored. "Run_045_12_30_05" does have five pieces, but "Run" then stands where
    // the year belongs. Day 366 is accepted for 2032, a leap year, and refused for 2031.
    const Case cases[] = {
        {"Run_2031_045_12_30_05", date(2031, 45, 12, 30, 5)},
        {"Run__2031_045_12_30_05", date(2031, 45, 12, 30, 5)},
        {"A_B_2031_045_12_30_05_", date(2031, 45, 12, 30, 5)},
        {"2031_045_12_30_05", date(2031, 45, 12, 30, 5)},
        {"Run_045_12_30_05", std::nullopt},
        {"Run_2031_045_12_30_xx", std::nullopt},
        // Fields out of their ranges name no date rather than roll over into the next one.
        {"Run_2032_366_23_59_59", date(2032, 366, 23, 59, 59)},
        {"Run_2031_366_12_30_05", std::nullopt},
        {"Run_2031_000_12_30_05", std::nullopt},
        {"Run_2031_045_24_30_05", std::nullopt},
        {"Run_2031_045_12_60_05", std::nullopt},
        {"Run_2031_045_12_30_60", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startTime(c.name), c.start) << c.name.value_or("(none)");
}

// Both conditions must hold: the HEK row fails on the family, the development and simulation rows
// on the phase.
TEST(FlightSpiceSetup, GoesToFlightDataOfTheThreeFamiliesOnly) {
    struct Case {
        const char* family;
        PacketHandler::MissionPhase phase;
        // No value means that the project must be left without a set-up.
        std::optional<Spice::SpiceObject::Case> spacecraft;
        bool articulation;
    };
    using P = PacketHandler::MissionPhase;
    using S = Spice::SpiceObject;
    const Case cases[] = {
        {"TAVO", P::flight, S::tavoHost, false},       {"QOR", P::flight, S::qorHost, true},
        {"RUMA", P::flight, S::rumaHost, false},       {"HEK", P::flight, std::nullopt, false},
        {"TAVO", P::development, std::nullopt, false}, {"QOR", P::simulation, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // A new project for each case, so a set-up from an earlier row cannot pass for the result
        // of this one.
        Project project;
        project.spectrometerFamily.write(c.family);
        PacketHandler::PacketImportSetup setup;
        setup.missionPhase = c.phase;
        setup.metaKernel = "/kernels/flight.tm";
        applyFlightSpiceSetup(project, setup);
        const auto spice = project.spiceSetup->value();
        // Asserted before the value is used. Rows that expect no set-up have nothing further to
        // compare and move on.
        ASSERT_EQ(spice.has_value(), c.spacecraft.has_value()) << c.family;
        if (!spice) continue;
        EXPECT_EQ(spice->spacecraft.value(), *c.spacecraft);
        EXPECT_TRUE(spice->useMetaKernel);
        EXPECT_EQ(spice->metaKernel, std::filesystem::path("/kernels/flight.tm"));
        // Articulation is asked for with QOR alone, and even there no kernel file is named for it.
        // The set-up relies on the meta-kernel, so the separate kernel fields stay empty.
        EXPECT_EQ(spice->useArticulationKernel, c.articulation) << c.family;
        EXPECT_FALSE(spice->articulationKernel);
        EXPECT_FALSE(spice->sclkKernel);
        EXPECT_TRUE(spice->spKernels.empty());
    }
}

TEST(HaldenPacketDTO, CarriesThePacketAndItsCompressedData) {
    // The three numbers are seconds, sub-seconds and sequence count; the 12 is found again in the
    // record below.
    const auto packet = StorePackets::tavo(Shardmill::TavoPacketType::status, {1000, 32767, 12});
    const Support::UUID dataSet;
    const Support::Date utc(700000000.0);
    const auto record = haldenPacketDTO(*packet, utc, dataSet, 48879, HaldenModels::CompressionAlgorithm::zlib);
    EXPECT_EQ(record.id, packet->uuid());
    // The ordered identifier and the creation date are left open in the record, while the update
    // date is filled in.
    EXPECT_FALSE(record.orderedID);
    EXPECT_EQ(record.dataSetID, dataSet);
    EXPECT_EQ(record.datasetIdentifier, 48879);
    EXPECT_EQ(record.instrumentID, *PacketHandler::defaultInstrumentUUID(InstrumentType::tavo));
    EXPECT_EQ(record.apid, packet->apid());
    EXPECT_EQ(record.sequenceCount, 12);
    EXPECT_EQ(int(record.sequenceFlag), int(packet->sequenceFlag()));
    EXPECT_EQ(record.length, packet->length());
    EXPECT_EQ(record.packetGenerationTime, packet->packetGenerationTime());
    EXPECT_EQ(record.packetGenerationUTCTime, utc);
    ASSERT_TRUE(record.data);
    // The bytes are compared after decompression, so the test does not depend on the exact
    // compressed form. The four-iterator std::equal also fails if the lengths differ.
    const auto raw = HaldenModels::decompress(HaldenModels::CompressionAlgorithm::zlib, *record.data);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), packet->data().begin(), packet->data().end()));
    EXPECT_TRUE(record.isStatusData);
    EXPECT_FALSE(record.isScienceData);
    EXPECT_FALSE(record.createdAt);
    EXPECT_TRUE(record.updatedAt);
}

namespace {

// A packet of another instrument: a Tavo packet that names `instrument`.
class OtherInstrumentPacket : public Shardmill::Packet {
  public:
    // The inner packet must not be null, because the forwarding methods use it without a check.
    OtherInstrumentPacket(Shardmill::PacketPointer inner, InstrumentType instrument)
        : inner_(std::move(inner)), instrument_(instrument) {}
    // The inner packet is cloned too. If both wrappers held the same one, a setter called on the
    // copy would change the original.
    std::unique_ptr<Packet> clone() const override {
        return std::make_unique<OtherInstrumentPacket>(Shardmill::PacketPointer(inner_->clone()), instrument_);
    }
    // The one answer that is not forwarded, and the one that decides which instrument identifier a
    // record gets.
    InstrumentType instrumentType() const override { return instrument_; }
    const Support::UUID& uuid() const override { return inner_->uuid(); }
    int64_t apid() const override { return inner_->apid(); }
    void setApid(int64_t apid) override { inner_->setApid(apid); }
    Shardmill::CCSDSSequenceFlag sequenceFlag() const override { return inner_->sequenceFlag(); }
    void setSequenceFlag(Shardmill::CCSDSSequenceFlag flag) override { inner_->setSequenceFlag(flag); }
    int64_t sequenceCount() const override { return inner_->sequenceCount(); }
    void setSequenceCount(int64_t count) override { inner_->setSequenceCount(count); }
    int64_t length() const override { return inner_->length(); }
    void setLength(int64_t length) override { inner_->setLength(length); }
    std::span<const uint8_t> data() const override { return inner_->data(); }
    void setData(std::vector<uint8_t> data) override { inner_->setData(std::move(data)); }
    bool isScience() const override { return inner_->isScience(); }
    bool isCatalog() const override { return inner_->isCatalog(); }
    bool isHousekeeping() const override { return inner_->isHousekeeping(); }
    bool isMemory() const override { return inner_->isMemory(); }
    bool isLog() const override { return inner_->isLog(); }
    // Writes the inner packet alone; the replaced instrument does not go into the encoding.
    void encode(Support::Encoder& encoder) const override { inner_->encode(encoder); }
    double packetGenerationTime() const override { return inner_->packetGenerationTime(); }
    uint32_t packetGenerationTimeSeconds() const override { return inner_->packetGenerationTimeSeconds(); }
    void setPacketGenerationTimeSeconds(uint32_t seconds) override { inner_->setPacketGenerationTimeSeconds(seconds); }
    uint16_t packetGenerationTimeSubSeconds() const override { return inner_->packetGenerationTimeSubSeconds(); }
    void setPacketGenerationTimeSubSeconds(uint16_t sub) override { inner_->setPacketGenerationTimeSubSeconds(sub); }
    std::string sclkString() const override { return inner_->sclkString(); }
    int64_t packetCount() const override { return inner_->packetCount(); }
    void setPacketCount(int64_t count) override { inner_->setPacketCount(count); }
    std::string description() const override { return inner_->description(); }

  private:
    Shardmill::PacketPointer inner_;
    InstrumentType instrument_;
};

} // namespace

TEST(HaldenPacketDTO, NeedsAnInstrumentWithAFixedIdentifier) {
    const OtherInstrumentPacket hek(StorePackets::tavo(Shardmill::TavoPacketType::status), InstrumentType::hek);
    TestLog::LogCapture log("HaldenPacketDTO");
    // Caught by hand rather than with EXPECT_THROW, because the error's case and payload are
    // checked as well.
    try {
        haldenPacketDTO(hek, Support::Date(), std::nullopt, std::nullopt, HaldenModels::CompressionAlgorithm::none);
        FAIL() << "a HEK packet has no instrument identifier";
    } catch (const PacketHandler::PacketDataError& error) {
        EXPECT_EQ(error.errorCase(), PacketHandler::PacketDataError::Case::incorrectSpectrometer);
        EXPECT_EQ(error.payload(), "Instrument ID undefined for HEK");
    }
    // The message in the exception is also logged, exactly once and with nothing beside it.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Instrument ID undefined for HEK"}));
    // A QOR packet succeeds with the same arguments, so the refusal above is due to the instrument
    // and not to the missing data set.
    const auto qor = StorePackets::qor(Shardmill::QORPacketType::science);
    EXPECT_EQ(
        haldenPacketDTO(*qor, Support::Date(), std::nullopt, std::nullopt, HaldenModels::CompressionAlgorithm::none)
            .instrumentID,
        *PacketHandler::defaultInstrumentUUID(InstrumentType::qor));
}

TEST(LoadTask, StartsEmptyAndHandsBackTheTaskItReplaces) {
    LoadTask holder;
    EXPECT_FALSE(holder.hasTask());
    // With no task to wait for, the call returns at once instead of failing on an invalid future.
    EXPECT_NO_THROW(holder.wait());
    std::promise<void> first;
    // Replacing hands back the previous task, which here is an invalid future since there was
    // none.
    EXPECT_FALSE(holder.replace(first.get_future().share()).valid());
    EXPECT_TRUE(holder.hasTask());
    // The promise must be settled before the wait below, which would otherwise block for good. The
    // task's exception comes out of wait.
    first.set_exception(std::make_exception_ptr(std::runtime_error("load failed")));
    EXPECT_THROW(holder.wait(), std::runtime_error);
    std::promise<void> second;
    second.set_value();
    // The replaced task comes back valid although it failed and was waited for: a shared future
    // stays readable.
    EXPECT_TRUE(holder.replace(second.get_future().share()).valid());
    // The wait now concerns the new task, and the failure of the old one does not linger in the
    // holder.
    EXPECT_NO_THROW(holder.wait());
}

TEST(GainStageDefinitions, KeysTheFirstNineStagesByGain) {
    // Neither a missing spectrometer nor one without stage definitions is an error; both give an
    // empty table.
    EXPECT_TRUE(gainStageDefinitions(nullptr).empty());
    auto spectrometer = std::make_shared<Instruments::Spectrometer>();
    EXPECT_TRUE(gainStageDefinitions(spectrometer).empty());
    std::vector<Instruments::GainStageDefinition> stages;
    // Each stage carries its index as its number, so an entry of the table reveals which position
    // it came from.
    for (int i = 0; i < 11; ++i) {
        Instruments::GainStageDefinition stage;
        stage.nr = i;
        stages.push_back(stage);
    }
    // A short list fills just the gains it reaches: the third stage, index 2, is found under
    // gain3.
    spectrometer->dynodesDefinition.write(std::vector(stages.begin(), stages.begin() + 3));
    auto table = gainStageDefinitions(spectrometer);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(Instruments::Gain::gain3).nr, 2);
    spectrometer->dynodesDefinition.write(stages);
    table = gainStageDefinitions(spectrometer);
    // Stages with index 9 and 10 have no gain to stand under and are dropped. Index 7 belongs to
    // gain8, and the ninth stage, index 8, goes to hdr.
    ASSERT_EQ(table.size(), 9u);
    EXPECT_EQ(table.at(Instruments::Gain::gain8).nr, 7);
    EXPECT_EQ(table.at(Instruments::Gain::hdr).nr, 8);
}
