/*
 * Tests how spectrometers are kept in archive files: bytes built from a definition, written to a
 * file, listed and indexed by family and version, then loaded into another spectrometer. The
 * archive directory and the index are state shared by the whole process, so tests that need a
 * directory use a fixture that sets both before the body and resets both after it. Loading may
 * also upgrade what it reads, which raises the revision, while saving stamps the object in memory.
 * The failure cases check the kind and text of the error and that the old state, in memory or on
 * disk, survives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestFiles/FileSizeLimit.hpp"

using namespace Instruments;
namespace fs = std::filesystem;

namespace {

// Gives a test its own empty archive directory and index. Both are set through free functions and
// so outlive the fixture object, which is why TearDown resets them: a later test would otherwise
// look for archives in this directory or find entries of this test in the index.
class ArchiveDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        setArchiveDirectory(directory);
        setArchiveIndex({});
    }
    void TearDown() override {
        setArchiveDirectory(std::nullopt);
        setArchiveIndex({});
    }
    // A new spectrometer carries its own uuid, and the file name is built from the uuid. Two
    // samples of the same family and version are therefore two files in the directory, although
    // they share one name such as "Tavo 3".
    std::shared_ptr<Spectrometer> sample(const std::string& family, int64_t version) {
        auto s = Spectrometer::make();
        s->family.write(family);
        s->version.write(version);
        s->name.write(family + " " + std::to_string(version));
        return s;
    }
    TelemetryWriter::TemporaryDirectory temporary;
    // A reference to the path held by the member above. Members are initialised in the order of
    // declaration, so the temporary directory has to stay declared first.
    const fs::path& directory = temporary.path();
};

// Reads in binary mode so that the bytes compare exactly as stored. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<uint8_t> contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SpectrometerArchive, FileNameAndLayout) {
    auto s = Spectrometer::make();
    s->uuid.write(*Support::UUID::parse("0A1B2C3D-0000-4000-8000-00000000ABCD"));
    EXPECT_EQ(spectrometerArchiveFileName(*s), "spectrometer0A1B2C3D-0000-4000-8000-00000000ABCD.instrument");
    // 12 characters of "spectrometer", 36 of the uuid and 11 of ".instrument" make 59.
    EXPECT_EQ(spectrometerArchiveFileName(*s).size(), 59u);

    // A keyed archive whose root is a data object holding a binary property
    // list of the 48 keys; absent optionals are "$null".
    const auto bytes = archiveData(*s);
    const auto archive = Support::PropertyListSerialization::value(bytes);
    const auto* objects = archive.find("$objects");
    ASSERT_TRUE(objects);
    const Support::CodingValue* data = nullptr;
    // Scans the object table for a data object instead of following the root reference; with more
    // than one, the last would be taken. The pointer refers into the archive value, which must
    // stay alive while it is used.
    for (const auto& object : objects->array())
        if (object.kind() == Support::CodingValue::Kind::data) data = &object;
    ASSERT_TRUE(data);
    const auto form = Support::PropertyListSerialization::value(data->data());
    EXPECT_EQ(form.dictionary().entries().size(), 48u);
    EXPECT_EQ(form.find("notes")->string(), "$null");
    EXPECT_EQ(spectrometerFromArchiveData(bytes)->uuid.read(), s->uuid.read());
}

TEST(SpectrometerArchive, DamagedAndForeignBytes) {
    const auto bytes = archiveData(*Spectrometer::make());
    // The cuts run from empty input to an archive that lacks just its last byte. Whatever the
    // reader trips over inside, the caller must see the same archive error.
    for (size_t cut : {size_t(0), size_t(8), bytes.size() / 2, bytes.size() - 1}) {
        try {
            spectrometerFromArchiveData(std::span(bytes.data(), cut));
            ADD_FAILURE() << "a truncated archive must fail, cut at " << cut;
        } catch (const SpectrometerError& error) {
            EXPECT_EQ(error.kind(), SpectrometerError::Kind::archiveError);
            EXPECT_EQ(error.text(), "Failed to unarchive Spectrometer object.");
        }
    }
    // A keyed archive of a data object that is no spectrometer.
    const auto foreign = Support::KeyedArchiver::archivedData(Support::Data(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_THROW(spectrometerFromArchiveData(foreign), SpectrometerError);
    // A root archived as an object of the spectrometer class is not read:
    // no definition, and loading it is an unarchive error naming the file.
    Support::KeyedArchiver archiver;
    auto object = archiver.makeObject("Spectrometer.Spectrometer");
    object.encodeObject("name", Support::CodingValue("old"));
    archiver.setRootObject(object);
    const auto objectArchive = archiver.encodedData();
    // Null and an exception mean different things here: damaged bytes throw, while an intact
    // archive whose root is no data object gives null. Callers have to check for null; load turns
    // it into the unarchive error expected below.
    EXPECT_EQ(spectrometerFromArchiveData(objectArchive), nullptr);
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "object.instrument";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before load opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(objectArchive.data()),
                                                std::streamsize(objectArchive.size()));
    auto s = Spectrometer::make();
    const auto before = s->uuid.read();
    try {
        load(*s, file);
        ADD_FAILURE() << "an object archive must not load";
    } catch (const SpectrometerError& error) {
        EXPECT_EQ(error.kind(), SpectrometerError::Kind::unarchiveError);
        EXPECT_EQ(error.text(), "Spectrometer.load(url:):124 Failed to unarchive spectrometer @ " + file.string() + "!");
    }
    // A load that fails leaves the target as it was; the uuid read before the call is still there.
    EXPECT_EQ(s->uuid.read(), before);
}

TEST_F(ArchiveDirectory, SaveLoadUpgradeAndIndex) {
    auto s = sample("Tavo", 3);
    s->electrodeDefinitions.write({ElectrodeDefinition(30, std::nullopt, 0, "a", "a", "a", "V", ElectrodeType::other),
                                   ElectrodeDefinition(10, std::nullopt, 0, "b", "b", "b", "V", ElectrodeType::other),
                                   ElectrodeDefinition(20, std::nullopt, 0, "c", "c", "c", "V", ElectrodeType::other)});
    // A catalogue version below 2.0 is what makes the load upgrade the definition. Revision 5 and
    // the zero date are starting points against which the stamps of the upgrade show: 6 and a
    // later date.
    s->catalogVersion.write(1.5f);
    s->revision.write(5);
    s->lastSaved.write(Support::Date(0));
    writeArchive(*s, directory / spectrometerArchiveFileName(*s));
    auto loaded = Spectrometer::make();
    load(*loaded, directory / spectrometerArchiveFileName(*s));
    EXPECT_EQ(loaded->uuid.read(), s->uuid.read());
    // The upgrade saves as the database side does: stamped, with no database no error.
    EXPECT_EQ(loaded->catalogVersion.read(), 2.0f);
    EXPECT_EQ(loaded->revision.read(), 6);
    EXPECT_LT(Support::Date(0), loaded->lastSaved.read());
    // A definition of the current version is read as it was written.
    auto current = Spectrometer::make();
    // The archive written after this load carries version 2.0, so the second load finds nothing to
    // upgrade. If it still did, the revision would read 7 and not 6. Writing with writeArchive
    // alone does not raise the revision either.
    load(*current, directory / spectrometerArchiveFileName(*s));
    writeArchive(*current, directory / spectrometerArchiveFileName(*s));
    load(*current, directory / spectrometerArchiveFileName(*s));
    EXPECT_EQ(current->revision.read(), 6);
    const auto electrodes = loaded->electrodeDefinitions.read();
    // The upgrade numbers the electrodes anew. They were written with the first arguments 30, 10,
    // 20, and the indexes 1, 2, 0 are the places of 10, 20 and 30 in that list.
    EXPECT_EQ(electrodes[0].index, 1);
    EXPECT_EQ(electrodes[1].index, 2);
    EXPECT_EQ(electrodes[2].index, 0);

    const auto revision = s->revision.read();
    // The loads above upgraded other objects, so this one is still at version 1.5 and revision 5.
    // Unlike writeArchive, saveToArchive stamps the object passed to it.
    saveToArchive(*s);
    EXPECT_EQ(s->revision.read(), revision + 1);
    EXPECT_EQ(s->catalogVersion.read(), 2.0f);

    auto duplicate = sample("Tavo", 3);
    saveToArchive(*duplicate);
    saveToArchive(*sample("Qor", 1));
    loadSpectrometerArchives();
    const auto index = archiveIndex();
    // Two files hold a Tavo 3, but the index keeps one entry for a family and version. The list of
    // names further down counts files instead and gives three.
    EXPECT_EQ(index.at("Tavo").size(), 1u);
    EXPECT_EQ(index.at("Qor").size(), 1u);
    auto byName = Spectrometer::make();
    loadArchive(*byName, "Qor", 1);
    EXPECT_EQ(byName->family.read(), "Qor");
    try {
        // The family is indexed but this version is not, which must be reported as an undefined
        // archive naming both.
        loadArchive(*byName, "Qor", 2);
        FAIL();
    } catch (const SpectrometerError& error) {
        EXPECT_EQ(error.kind(), SpectrometerError::Kind::archiveIsUndefined);
        EXPECT_EQ(error.text(), "Spectrometer Qor.2 is not known!");
    }
    EXPECT_EQ(spectrometerNamesFromArchive()->size(), 3u);

    deleteFromArchive(*duplicate);
    // The first call removed the file, so with a directory set a second deletion is an error.
    EXPECT_THROW(deleteFromArchive(*duplicate), SpectrometerError);

    // The name sorts after "spectrometer", so the good archives come first in the listing. It also
    // has no ".instrument" ending: a plain file in this directory is read as an archive whatever
    // its extension, and one bad file fails the whole load.
    std::ofstream(directory / "zz-not-an-archive") << "hello";
    // Emptied so that entries found after the failed load can come from that load alone.
    setArchiveIndex({});
    EXPECT_THROW(loadSpectrometerArchives(), SpectrometerError);
    EXPECT_FALSE(archiveIndex().empty()); // the archives listed before it stay indexed
    EXPECT_FALSE(ensureArchivesLoaded() && archiveIndex().empty());
}

// Lookups by family and version follow the archives saved and deleted after
// the directory was first read.
TEST_F(ArchiveDirectory, LookupsFollowSavesAndDeletions) {
    using Texts = std::vector<std::string>;
    saveToArchive(*sample("Tavo", 1));
    EXPECT_EQ(availableVersions("Tavo", true), std::optional(Texts{"1"}));
    const auto second = sample("Tavo", 2);
    saveToArchive(*second);
    saveToArchive(*sample("Qor", 1));
    // The index was already filled by the lookup before these saves, so a result of just "1" would
    // mean that saving leaves it stale.
    EXPECT_EQ(availableVersions("Tavo", true), std::optional(Texts{"1", "2"}));
    // Families come back sorted, not in the order of saving: Qor was saved last.
    EXPECT_EQ(availableFamilies(true), std::optional(Texts{"Qor", "Tavo"}));
    auto loaded = Spectrometer::make();
    loadArchive(*loaded, "Tavo", 2);
    EXPECT_EQ(loaded->uuid.read(), second->uuid.read());

    deleteFromArchive(*second);
    EXPECT_EQ(availableVersions("Tavo", true), std::optional(Texts{"1"}));
    EXPECT_THROW(loadArchive(*loaded, "Tavo", 2), SpectrometerError);
}

// The disk fills while an archive is rewritten (no file may grow past 1,000
// bytes): the archive on disk keeps its old bytes and still loads.
TEST_F(ArchiveDirectory, AFullDiskKeepsTheArchiveOnDisk) {
    auto s = sample("Tavo", 3);
    const auto file = directory / spectrometerArchiveFileName(*s);
    writeArchive(*s, file);
    const auto old = contents(file);
    // With an archive of 1000 bytes or fewer the limited write below would succeed and the test
    // would prove nothing.
    ASSERT_GT(old.size(), 1000u);
    const auto oldNotes = s->notes.read();
    s->notes.write("changed before the disk filled");
    try {
        // Lives in the try block, so it is destroyed during unwinding, before the handler and the
        // checks after it run.
        const TestFiles::FileSizeLimit fullDisk(1000);
        writeArchive(*s, file);
        FAIL() << "an archive was written to a full disk";
    } catch (const SpectrometerError& error) {
        EXPECT_EQ(error.kind(), SpectrometerError::Kind::archiveError);
        EXPECT_EQ(error.text(), "Failed to write Spectrometer archive: the file " + file.string() + " cannot be written.");
    }
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(archiveFileNames(directory), std::vector<std::string>{file.filename().string()});
    auto loaded = Spectrometer::make();
    load(*loaded, file);
    EXPECT_EQ(loaded->notes.read(), oldNotes);
}

// Hidden files and the temporaries of saves cut short are no archives: the
// listing leaves them out, so the archives around them still load.
TEST_F(ArchiveDirectory, ListingsSkipHiddenAndTemporaryFiles) {
    auto s = sample("Tavo", 3);
    saveToArchive(*s);
    // The last name has no leading dot, so skipping hidden files would not be enough to leave it
    // out. If one of the three were listed, its content would make loadSpectrometerArchives throw.
    for (const char* name : {".DS_Store", ".spectrometerX.instrument.saving-0123456789abcdef",
                             "spectrometerX.instrument.saving"})
        std::ofstream(directory / name) << "not an archive";
    EXPECT_EQ(archiveFileNames(directory), std::vector<std::string>{spectrometerArchiveFileName(*s)});
    EXPECT_EQ(spectrometerNamesFromArchive(), std::vector<std::string>{"Tavo 3"});
    loadSpectrometerArchives();
    EXPECT_EQ(archiveIndex().at("Tavo").size(), 1u);
}

// Uses no fixture and therefore clears the directory itself. Saving and deleting tolerate the
// missing directory, listing the names gives an empty optional, and loading by family and version
// throws, since there is nothing it could return.
TEST(SpectrometerArchive, WithoutDirectory) {
    setArchiveDirectory(std::nullopt);
    auto s = Spectrometer::make();
    // Saving or deleting without a directory is logged and no error; the
    // save's stamps stay.
    EXPECT_NO_THROW(saveToArchive(*s));
    EXPECT_EQ(s->revision.read(), 1);
    EXPECT_EQ(s->catalogVersion.read(), 2.0f);
    EXPECT_NO_THROW(deleteFromArchive(*s));
    EXPECT_FALSE(spectrometerNamesFromArchive());
    EXPECT_THROW(loadArchive(*s, "Tavo", 1), SpectrometerError);
    auto missing = Spectrometer::make();
    EXPECT_THROW(load(*missing, "/nonexistent/archive.instrument"), SpectrometerError);
}

// Reads a file produced by Python's plistlib, so the format is checked against a writer other than
// the project's own archiver. A mistake made alike in writing and reading would pass the round
// trips above but not this test.
TEST(SpectrometerArchive, ReadsAnArchiveWrittenByPlistlib) {
    const auto file = fs::path(CORVALE_TEST_DATA) / "Instruments" / "python-spectrometer.instrument";
    auto s = Spectrometer::make();
    load(*s, file);
    EXPECT_EQ(s->uuid.read().uuidString(), "6B1E4C2A-3F5D-4E8B-9A7C-0D1E2F3A4B5C");
    EXPECT_EQ(s->familyAndVersion(), "Sample 7");
    EXPECT_EQ(s->catalogVersion.read(), 2.0f); // upgraded from 1.5
    EXPECT_EQ(s->targetMaterial.read(), "Gold");
    EXPECT_FALSE(s->impactTarget.read());
    EXPECT_FALSE(s->notes.read());
    EXPECT_FALSE(s->isGainStage.read());
    EXPECT_EQ(s->eventDataSource.read(), EventDataSource::ccsdsPackets);
    // The comparison is exact: 3e-7f has to come back as the very float the literal gives.
    EXPECT_EQ(s->adcNoise.read().values(), (std::vector<float>{1.5f, -0.25f, 3e-7f}));
    const auto electrodes = s->electrodeDefinitions.read();
    ASSERT_EQ(electrodes.size(), 3u);
    // The same numbering as in the upgrade test above, here because the file holds version 1.5.
    EXPECT_EQ(electrodes[0].index, 1);
    EXPECT_EQ(electrodes[1].index, 2);
    EXPECT_EQ(electrodes[2].index, 0);
    ASSERT_EQ(s->auxiliaryDefinitions.read().size(), 1u);
    EXPECT_EQ(s->auxiliaryDefinitions.read()[0].channel, AuxiliaryChannel::wf3);
    EXPECT_EQ(s->auxiliaryDefinitions.read()[0].minimumNoise, std::nullopt);
}
