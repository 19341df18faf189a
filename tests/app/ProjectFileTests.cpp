/*
 * Saves projects as documents, opens them again and checks the contents, the defaults and the
 * errors. A document is a keyed archive around one data object, and that data is a property list
 * with the project's record. recordOf takes these layers off and fileOf puts them back, so a test
 * can change single keys with edited and open the result. ProjectFile::data and write must give
 * the same bytes, and project and read open them again. Several tests let Python's plistlib act as
 * an independent reader, and the failing writes check that the old file stays as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleImport.hpp"
#include "StorePackets.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestFiles/FileSizeLimit.hpp"
#include "TestFiles/FileBytes.hpp"
#include "app/project/ProjectError.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using TestFiles::readBytes;
using TestFiles::writeBytes;
using ErrorType = ProjectError::ErrorType;

namespace {

// Counts the entries directly in the directory, without going into subdirectories, by walking from
// the first one to the default-built iterator that marks the end. The tests of failing writes use
// it to notice a temporary file left beside the target.
size_t entriesIn(const std::filesystem::path& directory) {
    return size_t(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()));
}

// A project with a value in every stored property, packets of every record type among them.
std::shared_ptr<Project> fullProject() {
    auto project = std::make_shared<Project>();
    project->source.write(ProjectSource::socket);
    project->projectName.write("Run_2031_045_12_30_05");
    project->projectVersion.write("0.9");
    project->projectBuild.write("41");
    // The fractions .25 and .5 are exact in binary, so the dates can be compared for equality
    // after a round trip.
    project->projectGenerated.write(Support::Date(800000000.25));
    project->projectLastChanged.write(Support::Date(800000100.5));
    project->projectTimeZone.write(InstrumentTimezone::met);
    project->projectDateFormat.write(DateFormat::dayMonthLong);
    project->projectExperimenter.write("Experimenter");
    project->projectProducer.write("Producer");
    // The letters outside ASCII matter: a binary property list stores such a text in another form
    // than a plain ASCII one.
    project->projectDescription.write("Ünïcode description");
    project->datasetIdentifier.write(48879);
    project->multipleDataSets.write(true);
    project->dataSetID.write(Support::UUID());
    project->missionPhase.write(MissionPhase::simulation);
    project->instrumentStartTime.write(Support::Date(-12.5));
    project->instrumentLaunchTime.write(1234.5);
    // Zero is a value here and not an absence. It must come back as Date(0.0), never as an empty
    // epoch.
    project->instrumentClockEpoch.write(Support::Date(0.0));
    project->instrumentClockTimezone.write(InstrumentTimezone::mt);
    project->spiceSetup->send(
        Spice::SpiceSetup::withArticulationAndMetaKernel(Spice::SpiceObject::qorHost, "/k/art.bc", "/k/meta.tm"));
    project->spectrometerUUID.write(Support::UUID());
    // The family is RUMA while the packet store below is made for tavo. Saving and opening carry
    // both through as they are, without matching one against the other.
    project->spectrometerFamily.write("RUMA");
    project->spectrometerVersion.write(3);
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(StorePackets::everyRecordType({100, 7, 3}));
    project->packetData.write(store);
    project->fswVersion.write(9);
    // The map {1: 3} is what eventsPerCategory returns later, three events in category 1, so its
    // integer keys have to survive the document.
    project->catalogs.write({std::make_shared<PacketHandler::CatalogData>(
        Shardmill::InstrumentType::tavo, Support::UUID(), PacketHandler::CatalogData::Parameters{},
        std::vector<PacketHandler::ProcessedEvent>{}, 4, 1, 2, std::map<int64_t, int64_t>{{1, 3}},
        std::vector<Support::UUID>{Support::UUID()})});
    Shardmill::AccountabilityDataProduct adp;
    // The same number as the dataset identifier above; aidHex spells it with eight hex digits, as
    // 48879 is 0xBEEF.
    adp.aid = 48879;
    adp.aidHex = "0000BEEF";
    adp.created = "2031-045";
    project->adp.write(adp);
    project->trendsViewerFilterStartTime.write(Support::Date(10.0));
    project->trendsViewerFilterEndTime.write(Support::Date(20.0));
    return project;
}

// The project's document record (the bytes inside the archive), as a tree.
Support::CodingValue recordOf(std::span<const uint8_t> file) {
    // Takes the data object out of the archive and parses it as a property list. No Project is
    // involved, so a test sees the keys and null markers just as they are stored.
    return Support::PropertyListSerialization::value(Support::KeyedUnarchiver::unarchivedData(file));
}

// A file holding `record` the way documents hold one.
std::vector<uint8_t> fileOf(const Support::CodingValue& record) {
    // The inverse of recordOf: the tree becomes a binary property list, is wrapped as data and
    // then archived. It accepts any tree, so it can also make documents that saving a project
    // would not give, such as one with a required key missing.
    return Support::KeyedArchiver::archivedData(Support::Data(
        Support::PropertyListSerialization::data(record, Support::PropertyListSerialization::Format::binary)));
}

// Copies the record without the keys in drop, then appends the pairs in add. Naming a key in both
// replaces it: dropping projectTimeZone and adding it with 3 leaves one entry holding 3. Dropping
// a name the record lacks does nothing, but adding a key that is still there is not guarded
// against, so callers drop it first.
Support::CodingValue edited(const Support::CodingValue& record, std::initializer_list<std::string_view> drop,
                            std::vector<std::pair<std::string, Support::CodingValue>> add = {}) {
    Support::CodingValue::Dictionary result;
    for (const auto& [name, member] : record.dictionary())
        if (std::find(drop.begin(), drop.end(), name) == drop.end()) result.append(name, member);
    for (auto& [name, member] : add)
        result.append(name, member);
    return Support::CodingValue(std::move(result));
}

// Opens the bytes and returns the ProjectError this throws. If they open after all, the result is
// an unknownError, which no caller expects, so the caller's own check fails. An exception of any
// other type is not caught and fails the test.
ProjectError unarchiveFailure(std::span<const uint8_t> bytes) {
    try {
        ProjectFile::project(bytes);
    } catch (const ProjectError& error) {
        return error;
    }
    return ProjectError(ErrorType::unknownError, "read");
}

// The keys a record cannot open without. One test opens a record with nothing but these and then
// takes them out one at a time, so a property that becomes required has to be added here or that
// minimal record stops opening.
const std::vector<std::string> requiredKeys{"id",
                                            "projectName",
                                            "projectVersion",
                                            "projectBuild",
                                            "projectGenerated",
                                            "projectLastChanged",
                                            "projectTimeZone",
                                            "projectDateFormat",
                                            "projectExperimenter",
                                            "projectProducer",
                                            "projectDescription",
                                            "instrumentClockTimezone",
                                            "spectrometerFamily",
                                            "spectrometerVersion"};

} // namespace

TEST(ProjectFile, EveryStoredPropertySurvivesAWriteAndARead) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "full.corvale";
    const auto project = fullProject();
    ProjectFile::write(*project, file);
    const auto back = ProjectFile::read(file);

    EXPECT_EQ(back->id.read(), project->id.read());
    EXPECT_EQ(back->source.read(), ProjectSource::socket);
    EXPECT_EQ(back->projectName.read(), "Run_2031_045_12_30_05");
    EXPECT_EQ(back->projectVersion.read(), "0.9") << "the version read, not the running application's";
    EXPECT_EQ(back->projectBuild.read(), "41");
    EXPECT_EQ(back->projectGenerated.read(), Support::Date(800000000.25));
    EXPECT_EQ(back->projectTimeZone.read(), InstrumentTimezone::met);
    EXPECT_EQ(back->projectDateFormat.read(), DateFormat::dayMonthLong);
    EXPECT_EQ(back->projectDescription.read(), "Ünïcode description");
    EXPECT_EQ(back->datasetIdentifier.read(), 48879);
    EXPECT_TRUE(back->multipleDataSets.read());
    // The identifier was drawn at random in fullProject, so it is compared with the original
    // project and not with a literal.
    EXPECT_EQ(back->dataSetID.read(), project->dataSetID.read());
    EXPECT_EQ(back->missionPhase.read(), MissionPhase::simulation);
    EXPECT_EQ(back->instrumentStartTime.read(), Support::Date(-12.5));
    EXPECT_EQ(back->instrumentLaunchTime.read(), 1234.5);
    EXPECT_EQ(back->instrumentClockEpoch.read(), Support::Date(0.0));
    EXPECT_EQ(back->instrumentClockTimezone.read(), InstrumentTimezone::mt);
    EXPECT_EQ(back->spiceSetup->value(), project->spiceSetup->value());
    EXPECT_EQ(back->spectrometerUUID.read(), project->spectrometerUUID.read());
    EXPECT_EQ(back->spectrometerFamily.read(), "RUMA");
    EXPECT_EQ(back->spectrometerVersion.read(), 3);
    EXPECT_EQ(back->fswVersion.read(), 9);
    ASSERT_TRUE(back->packetData.read());
    EXPECT_EQ(back->packetData.read()->numberOfPackets(), project->packetData.read()->numberOfPackets());
    ASSERT_EQ(back->catalogs.read().size(), 1u);
    EXPECT_EQ(back->catalogs.read()[0]->uuid(), project->catalogs.read()[0]->uuid());
    EXPECT_EQ(back->catalogs.read()[0]->eventsPerCategory(), (std::map<int64_t, int64_t>{{1, 3}}));
    ASSERT_TRUE(back->adp.read());
    EXPECT_EQ(back->adp.read()->aid, 48879);
    EXPECT_EQ(back->trendsViewerFilterEndTime.read(), Support::Date(20.0));
    // What is read is what was written, byte for byte, packets included.
    EXPECT_EQ(ProjectFile::data(*back), readBytes(file));
}

// A save encodes the packets and each spectrum while it writes them, a few at
// a time; the document still holds the list of the whole record, and saving
// the same project again gives the same bytes.
TEST(ProjectFile, SavesTheListOfTheWholeRecord) {
    const SampleImport::Run run;
    auto project = fullProject();
    project->spectra.write(makeSpectra(run.result.events, *SampleImport::tavoSpectrometer(), Support::Date(0.0)));
    // With two spectra or more, the list has an order and separate elements that a piecewise save
    // could get wrong.
    ASSERT_GE(project->spectra.read().size(), 2u);
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "spectra.corvale";
    // The first round saves with packets. The second clears them on the same project, so the
    // record is also compared with nothing in the place of the packets.
    for (const bool withPackets : {true, false}) {
        SCOPED_TRACE(withPackets);
        if (!withPackets) project->packetData.write(nullptr);
        const Support::PropertyListEncoder encoder;
        const auto record = Support::encodeToValue(*project, encoder.codingOptions());
        // The expected document is made from one complete tree of the record. It goes through
        // recordOf as well, so two trees are compared and the layout of the objects inside the
        // files does not count.
        const auto expected = recordOf(Support::KeyedArchiver::archivedData(Support::BinaryPropertyListWriter(record)));
        const auto saved = ProjectFile::data(*project);
        // The comparison sits inside EXPECT_TRUE so that a mismatch does not print both records in
        // full; the byte comparison below does the same.
        EXPECT_TRUE(recordOf(saved) == expected);
        ProjectFile::write(*project, file);
        EXPECT_TRUE(readBytes(file) == saved) << "a save gives the same bytes every time";
        EXPECT_EQ(ProjectFile::read(file)->spectra.read().size(), project->spectra.read().size());
    }
}

TEST(ProjectFile, IsAKeyedArchiveOfTheRecordThatPythonReads) {
    // A stream that could not open its file converts to false, so a machine without this
    // interpreter skips the test instead of failing it.
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "plain.corvale";
    Project project;
    project.projectName.write("Run_7");
    ProjectFile::write(project, file);
    // The archive's root is one data object; inside it the record with every
    // key written (optionals as "$null"), the two legacy keys never.
    const std::string script =
        "import plistlib,sys\n"
        "a=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert a['$archiver']=='NSKeyedArchiver' and a['$objects'][0]=='$null'\n"
        "root=a['$objects'][a['$top']['root'].data]\n"
        "r=plistlib.loads(root, fmt=plistlib.FMT_BINARY)\n"
        "keys=['id','projectName','projectVersion','projectBuild','projectGenerated','projectLastChanged',"
        "'projectTimeZone','projectDateFormat','projectExperimenter','projectProducer','projectDescription',"
        "'datasetIdentifier','missionPhase','multipleDataSets','dataSetID','instrumentStartTime',"
        "'instrumentLaunchTime','instrumentClockEpoch','instrumentClockTimezone','spiceSetup','spectrometerUUID',"
        "'spectrometerFamily','spectrometerVersion','packetData','fswVersion','spectra','catalogs','adp',"
        "'trendsViewerFilterStartTime','trendsViewerFilterEndTime','source']\n"
        "assert sorted(r)==sorted(keys), sorted(r)\n"
        "assert r['projectName']=='Run_7' and r['instrumentClockEpoch']=='$null' and r['spiceSetup']=='$null'\n"
        "assert r['source']=={'file':{}} and r['spectra']==[] and r['projectTimeZone']==0\n"
        "assert len(r['id'])==36 and r['spectrometerVersion']==17\n";
    const auto scriptFile = directory / "check.py";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before Python starts.
    std::ofstream(scriptFile) << script;
    const std::string command = "/usr/bin/python3 " + scriptFile.string() + " " + file.string();
    // A failed assert ends Python with a non-zero status, which std::system passes on.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Python's plistlib reads a document with packets of every record type and
// spectra as the same record as the list of the whole record.
TEST(ProjectFile, PythonReadsADocumentWithPacketsAndSpectraAsTheWholeRecord) {
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const SampleImport::Run run;
    auto project = fullProject();
    project->spectra.write(makeSpectra(run.result.events, *SampleImport::tavoSpectrometer(), Support::Date(0.0)));
    const TelemetryWriter::TemporaryDirectory directory;
    // Two documents of one project: "saved" comes from the normal save, "whole" from a single tree
    // of the record built beforehand.
    const auto saved = directory / "saved.corvale", whole = directory / "whole.corvale";
    ProjectFile::write(*project, saved);
    const Support::PropertyListEncoder encoder;
    const auto record = Support::encodeToValue(*project, encoder.codingOptions());
    writeBytes(whole, Support::KeyedArchiver::archivedData(Support::BinaryPropertyListWriter(record)));
    // rd follows the archive's root reference to the data object and parses that, so records are
    // compared and not archive bytes. The checks on length keep the test from passing on two
    // documents that are equal because both lack spectra or packets.
    const std::string script =
        "import plistlib,sys\n"
        "def rd(p):\n"
        "  a=plistlib.load(open(p,'rb'))\n"
        "  return plistlib.loads(a['$objects'][a['$top']['root'].data], fmt=plistlib.FMT_BINARY)\n"
        "s,w=rd(sys.argv[1]),rd(sys.argv[2])\n"
        "assert s==w\n"
        "assert len(s['spectra'])>=2 and len(s['packetData']['tavoStatus'])>0\n";
    const auto scriptFile = directory / "check.py";
    std::ofstream(scriptFile) << script;
    const std::string command = "/usr/bin/python3 " + scriptFile.string() + " " + saved.string() + " " + whole.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Reals, dates and integers come back bit for bit, and Python reads the same
// numbers from the document.
TEST(ProjectFile, NumbersComeBackToTheLastBit) {
    using Limits = std::numeric_limits<double>;
    // -0.0 and NaN are why bits are compared: -0.0 equals 0.0, and NaN does not equal itself.
    // 5e-324 is the smallest positive double, and 0.1 and 1/3 have no exact binary form.
    const double reals[] = {0.1, -0.0, 5e-324, Limits::max(), 1.0 / 3.0, -2.5e-7, Limits::infinity(), Limits::quiet_NaN()};
    // These lie at the edges of the integer widths in a binary property list: 255 fits in one
    // byte, 256 needs two, 4294967295 is the largest that fits in four, and negative numbers take
    // eight. The loop pairs the two arrays by index, so both must keep the same length.
    const int64_t integers[] = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), -1, 0,
                                4294967295, 255, 256, -129};
    const TelemetryWriter::TemporaryDirectory directory;
    // Copies the eight bytes of the double into an integer. memcpy does this without breaking the
    // aliasing rules, as a pointer cast would.
    const auto bits = [](double value) {
        uint64_t b;
        std::memcpy(&b, &value, sizeof b);
        return b;
    };
    std::string checks;
    for (size_t n = 0; n < std::size(reals); ++n) {
        const double real = reals[n];
        const int64_t integer = integers[n];
        // The date grows with n and changes sign each round: n = 0 gives about 800000000.12 and n
        // = 1 about -1600000000.25, so dates on both sides of zero are tried.
        const Support::Date date(800000000.123456789 * double(n + 1) * (n % 2 ? -1 : 1));
        Project project;
        project.instrumentLaunchTime.write(real);
        project.projectGenerated.write(date);
        // One integer goes into two optional properties and into spectrometerVersion, which is a
        // required one, so both kinds are covered.
        project.datasetIdentifier.write(integer);
        project.fswVersion.write(integer);
        project.spectrometerVersion.write(integer);
        // Each round needs a file of its own, because Python opens them all after the loop.
        const auto file = directory / ("numbers" + std::to_string(n) + ".corvale");
        ProjectFile::write(project, file);
        const auto back = ProjectFile::read(file);
        EXPECT_EQ(bits(back->instrumentLaunchTime.read()), bits(real)) << real;
        EXPECT_EQ(bits(back->projectGenerated.read().timeIntervalSinceReferenceDate()),
                  bits(date.timeIntervalSinceReferenceDate()));
        EXPECT_EQ(back->datasetIdentifier.read(), integer);
        EXPECT_EQ(back->fswVersion.read(), integer);
        EXPECT_EQ(back->spectrometerVersion.read(), integer);
        // Adds one Python call for this file. The real is passed as its bit pattern in decimal,
        // since infinity and NaN have no literal in Python and std::to_string would cut a double
        // to six decimals.
        checks += "check('" + file.string() + "'," + std::to_string(integer) + "," + std::to_string(bits(real)) + ")\n";
    }
    // The checks in C++ have already run here, so without Python only the second reading is left
    // out.
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    // check packs the float it read into eight bytes and reads them as an integer, which must
    // equal the bits C++ saw. The isinstance test also rejects a real that was stored as an
    // integer.
    const std::string script =
        "import plistlib,struct\n"
        "def check(p,k,b):\n"
        "  a=plistlib.load(open(p,'rb'))\n"
        "  r=plistlib.loads(a['$objects'][a['$top']['root'].data], fmt=plistlib.FMT_BINARY)\n"
        "  v=r['instrumentLaunchTime']\n"
        "  assert isinstance(v,float) and struct.unpack('<Q',struct.pack('<d',v))[0]==b, (p,v)\n"
        "  assert r['datasetIdentifier']==k and r['fswVersion']==k and r['spectrometerVersion']==k, (p,k)\n" +
        checks;
    const auto scriptFile = directory / "check.py";
    std::ofstream(scriptFile) << script;
    EXPECT_EQ(std::system(("/usr/bin/python3 " + scriptFile.string()).c_str()), 0);
}

TEST(ProjectFile, RecordWithOnlyTheRequiredKeysOpensWithDefaults) {
    Project project;
    const auto full = recordOf(ProjectFile::data(project));
    Support::CodingValue::Dictionary onlyRequired;
    // The result of find is dereferenced unchecked, so every listed key has to be written when a
    // default project is saved.
    for (const auto& key : requiredKeys)
        onlyRequired.append(key, *full.dictionary().find(key));
    const auto back = ProjectFile::project(fileOf(Support::CodingValue(std::move(onlyRequired))));
    EXPECT_EQ(back->id.read(), project.id.read());
    EXPECT_EQ(back->missionPhase.read(), MissionPhase::development);
    EXPECT_EQ(back->instrumentLaunchTime.read(), 0.0);
    EXPECT_FALSE(back->multipleDataSets.read());
    EXPECT_EQ(back->source.read(), ProjectSource::file);
    EXPECT_TRUE(back->spectra.read().empty());
    EXPECT_TRUE(back->catalogs.read().empty());
    EXPECT_FALSE(back->packetData.read());
    EXPECT_FALSE(back->spiceSetup->value());
    EXPECT_FALSE(back->instrumentClockEpoch.read());

    for (const auto& key : requiredKeys) {
        // Each round starts from the full record again and lacks just one key, so the error can
        // only come from that key, and its details must name it.
        const auto error = unarchiveFailure(fileOf(edited(full, {key})));
        EXPECT_EQ(error.error(), ErrorType::unarchiveError) << key;
        EXPECT_NE(error.details().find(key), std::string::npos) << error.details();
    }
    // Time zones are stored as integers, and 3 stands for none of them. Such a value fails the
    // opening and does not fall back to a default.
    const auto wrongZone =
        unarchiveFailure(fileOf(edited(full, {"projectTimeZone"}, {{"projectTimeZone", int64_t(3)}})));
    EXPECT_EQ(wrongZone.error(), ErrorType::unarchiveError);
    // A required date may not be null: the marker that gives an optional key its default is an
    // error here.
    const auto nullDate = unarchiveFailure(fileOf(edited(full, {"projectGenerated"}, {{"projectGenerated", "$null"}})));
    EXPECT_EQ(nullDate.error(), ErrorType::unarchiveError);
    // Keys the project does not know are ignored, so a record with extra entries still opens.
    EXPECT_NO_THROW(ProjectFile::project(fileOf(edited(full, {}, {{"unknownKey", int64_t(1)}}))));
}

// The null marker under an optional key reads as the key's absence.
TEST(ProjectFile, TheNullMarkerUnderAnOptionalKeyGivesItsDefault) {
    // The full project has values that differ from the defaults, so a default found below must
    // come from the marker and not from the saved value.
    const auto full = recordOf(ProjectFile::data(*fullProject()));
    // The list includes spiceMetaKernel and articulationKernel, which a save does not write. For
    // these two nothing is dropped and the marker is simply added.
    const char* optionalKeys[] = {"datasetIdentifier", "instrumentClockEpoch", "spiceMetaKernel", "articulationKernel",
                                  "spectrometerUUID", "fswVersion", "packetData", "trendsViewerFilterStartTime",
                                  "trendsViewerFilterEndTime", "instrumentStartTime", "spectra", "catalogs",
                                  "missionPhase", "instrumentLaunchTime", "multipleDataSets", "dataSetID", "source",
                                  "adp", "spiceSetup"};
    for (const char* key : optionalKeys) {
        std::shared_ptr<Project> back;
        ASSERT_NO_THROW(back = ProjectFile::project(fileOf(edited(full, {key}, {{key, "$null"}})))) << key;
        // A std::string, because == between two character pointers would compare addresses and not
        // the text.
        const std::string k = key;
        // Keys without a line of their own here, such as spectra and the two trends viewer times,
        // are only checked to open without an error.
        if (k == "datasetIdentifier") EXPECT_FALSE(back->datasetIdentifier.read());
        if (k == "instrumentClockEpoch") EXPECT_FALSE(back->instrumentClockEpoch.read());
        if (k == "spectrometerUUID") EXPECT_FALSE(back->spectrometerUUID.read());
        if (k == "fswVersion") EXPECT_FALSE(back->fswVersion.read());
        if (k == "packetData") EXPECT_FALSE(back->packetData.read());
        if (k == "instrumentStartTime") EXPECT_FALSE(back->instrumentStartTime.read());
        if (k == "catalogs") EXPECT_TRUE(back->catalogs.read().empty());
        if (k == "missionPhase") EXPECT_EQ(back->missionPhase.read(), MissionPhase::development);
        if (k == "instrumentLaunchTime") EXPECT_EQ(back->instrumentLaunchTime.read(), 0.0);
        if (k == "multipleDataSets") EXPECT_FALSE(back->multipleDataSets.read());
        if (k == "dataSetID") EXPECT_FALSE(back->dataSetID.read());
        if (k == "source") EXPECT_EQ(back->source.read(), ProjectSource::file);
        if (k == "adp") EXPECT_FALSE(back->adp.read());
        if (k == "spiceSetup") EXPECT_FALSE(back->spiceSetup->value());
    }
}

TEST(ProjectFile, TextsSpelledLikeTheNullMarkerOpenAgain) {
    // The user's own texts: a project described "$null" is saved and must open again.
    using Text = Locked<std::string> Project::*;
    // Pairs each key with a pointer to its member, so one loop can write and read all of these
    // properties; the key itself only labels a failure. They are all required texts, for which
    // "$null" cannot mean that the value is absent.
    const std::pair<const char*, Text> texts[] = {
        {"projectName", &Project::projectName},
        {"projectVersion", &Project::projectVersion},
        {"projectBuild", &Project::projectBuild},
        {"projectExperimenter", &Project::projectExperimenter},
        {"projectProducer", &Project::projectProducer},
        {"projectDescription", &Project::projectDescription},
        {"spectrometerFamily", &Project::spectrometerFamily},
    };
    for (const auto& [key, text] : texts) {
        // A new project each round, so only one text holds the marker and a failure points to that
        // property.
        Project project;
        (project.*text).write("$null");
        std::shared_ptr<Project> back;
        ASSERT_NO_THROW(back = ProjectFile::project(ProjectFile::data(project))) << key;
        EXPECT_EQ(((*back).*text).read(), "$null") << key;
    }
}

TEST(ProjectFile, LegacyKernelKeysBecomeASpiceSetup) {
    Project project;
    const auto full = recordOf(ProjectFile::data(project));
    const auto url = [](const char* path) {
        Support::CodingValue::Dictionary d;
        d.append("relative", std::string("file://") + path);
        return Support::CodingValue(std::move(d));
    };
    // A default project is saved with a null marker under spiceSetup. That key is dropped, so the
    // legacy key alone decides about the kernels.
    const auto metaOnly =
        ProjectFile::project(fileOf(edited(full, {"spiceSetup"}, {{"spiceMetaKernel", url("/k/old.tm")}})));
    auto setup = metaOnly->spiceSetup->value();
    ASSERT_TRUE(setup);
    // The legacy keys name only paths and no spacecraft, so the set-up made from them gets
    // qorHost, here and with both kernels below.
    EXPECT_EQ(setup->spacecraft.value(), Spice::SpiceObject::qorHost);
    EXPECT_TRUE(setup->useMetaKernel);
    EXPECT_EQ(setup->metaKernel, std::filesystem::path("/k/old.tm"));
    EXPECT_FALSE(setup->useArticulationKernel);
    // Opening only takes over the paths. No kernel is loaded, so the files need not exist when the
    // document is opened.
    EXPECT_FALSE(setup->isLoaded());

    const auto both = ProjectFile::project(fileOf(edited(
        full, {"spiceSetup"}, {{"spiceMetaKernel", url("/k/old.tm")}, {"articulationKernel", url("/k/art.bc")}})));
    setup = both->spiceSetup->value();
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->useArticulationKernel);
    EXPECT_EQ(setup->articulationKernel, std::filesystem::path("/k/art.bc"));
    EXPECT_EQ(setup->spacecraft.value(), Spice::SpiceObject::qorHost);

    // Saved again: the set-up under its own key, the legacy keys gone.
    const auto saved = recordOf(ProjectFile::data(*both));
    EXPECT_FALSE(saved.dictionary().find("spiceMetaKernel"));
    EXPECT_FALSE(saved.dictionary().find("articulationKernel"));
    // A dictionary shows a real set-up was saved; an absent one would be the text "$null".
    EXPECT_EQ(saved.dictionary().find("spiceSetup")->kind(), Support::CodingValue::Kind::dictionary);

    // A record with its own set-up ignores the legacy keys.
    Project withSetup;
    // Spacecraft and path both differ from what the legacy key would give, qorHost with /k/old.tm,
    // so the checks below can tell which source was used.
    withSetup.spiceSetup->send(Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, "/k/new.tm"));
    const auto current = recordOf(ProjectFile::data(withSetup));
    const auto ignored = ProjectFile::project(fileOf(edited(current, {}, {{"spiceMetaKernel", url("/k/old.tm")}})));
    EXPECT_EQ(ignored->spiceSetup->value()->metaKernel, std::filesystem::path("/k/new.tm"));
    EXPECT_EQ(ignored->spiceSetup->value()->spacecraft.value(), Spice::SpiceObject::tavoHost);
}

TEST(ProjectFile, DamagedOrForeignFilesAreUnarchiveErrorsAndChangeNothing) {
    // The five inputs fail at different layers: no bytes, an archive cut in half, a property list
    // that is no archive, an archive whose data is not a record, and plain JSON. All must end in
    // the same kind of error, with details for the user.
    const auto good = ProjectFile::data(Project());
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    const auto foreignPlist = Support::PropertyListEncoder().encode(std::string("not a project"));
    const auto archiveOfOtherData = Support::KeyedArchiver::archivedData(Support::Data(std::string_view("text")));
    const std::string text = "{\"id\": 1}";
    const std::vector<uint8_t> json(text.begin(), text.end());
    for (const auto* bytes : {&empty, &truncated, &foreignPlist, &archiveOfOtherData, &json}) {
        const auto error = unarchiveFailure(*bytes);
        EXPECT_EQ(error.error(), ErrorType::unarchiveError);
        EXPECT_EQ(error.description(), "Unarchive error");
        EXPECT_FALSE(error.details().empty());
    }
    const TelemetryWriter::TemporaryDirectory directory;
    // EXPECT_THROW looks only at the type. The inner handler therefore checks the kind of error
    // first and throws it again for the macro to see.
    EXPECT_THROW(
        {
            try {
                ProjectFile::read(directory / "missing.corvale");
            } catch (const ProjectError& error) {
                EXPECT_EQ(error.error(), ErrorType::fileDoesNotExist);
                throw;
            }
        },
        ProjectError);
    const auto damaged = directory / "damaged.corvale";
    writeBytes(damaged, truncated);
    EXPECT_THROW(ProjectFile::read(damaged), ProjectError);
    EXPECT_EQ(readBytes(damaged), truncated) << "reading touches nothing";
}

// A project that cannot be encoded fails while its document is being written
// (its text is no UTF-8): an archive error, the old file kept and no temporary left.
// A document cut short anywhere, as an interrupted copy leaves it, is an
// unarchive error and never another failure.
TEST(ProjectFile, EveryShortenedDocumentIsAnUnarchiveError) {
    Project project;
    project.projectName.write("Run_2031_045_12_30_05");
    const auto good = ProjectFile::data(project);
    // Tries every length from zero to one byte short of the whole; the full length is left out
    // because it opens. The project is almost empty on purpose, as the bytes copied and parsed
    // grow with the square of the document's size.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        // A cut that opened after all would show up here as unknownError, along with its length.
        EXPECT_EQ(unarchiveFailure(cut).error(), ErrorType::unarchiveError) << size;
    }
}

TEST(ProjectFile, AProjectThatCannotBeEncodedKeepsTheOldFile) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "kept.corvale";
    Project small;
    ProjectFile::write(small, file);
    const auto before = readBytes(file);
    auto broken = fullProject();
    // The byte C3 starts a two-byte UTF-8 sequence, but 28 is an opening bracket and no
    // continuation byte, so this text cannot be encoded.
    broken->projectDescription.write("\xC3\x28");
    // Saving to a file and encoding to memory must report the same error. Only the first has an
    // old file to keep, which is checked after both rounds.
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile);
        try {
            if (toFile)
                ProjectFile::write(*broken, file);
            else
                ProjectFile::data(*broken);
            FAIL() << "the project should not encode";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.error(), ErrorType::archiveError);
        }
    }
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entriesIn(directory.path()), 1u) << "no temporary file left";
}

TEST(ProjectFile, AWriteFailingMidwayKeepsTheOldFileAndLeavesNoTemporary) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "kept.corvale";
    Project small;
    ProjectFile::write(small, file);
    const auto before = readBytes(file);
    const auto large = fullProject();
    const auto largeSize = ProjectFile::data(*large).size();
    // The new document must be over twice the size of the old one, so that half of it is no
    // smaller than the old file. With 1000 bytes before, the limit is at least 1000, and the
    // failure comes from the new content alone.
    ASSERT_GT(largeSize, before.size() * 2);
    try {
        // The disk fills up halfway through the new document.
        const TestFiles::FileSizeLimit limit(largeSize / 2);
        // The limit object lives only inside the try block, so it is destroyed before the handler
        // and the checks below run.
        ProjectFile::write(*large, file);
        FAIL() << "the write should have failed";
    } catch (const ProjectError& error) {
        // A failure to write is a fileOperationError, unlike the archiveError of a project that
        // cannot be encoded, so callers can tell the two apart.
        EXPECT_EQ(error.error(), ErrorType::fileOperationError);
    }
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entriesIn(directory.path()), 1u) << "no temporary file left";
    EXPECT_EQ(ProjectFile::read(file)->id.read(), small.id.read());

    // A target that cannot be replaced (a directory) fails the same way.
    const auto folder = directory / "folder.corvale";
    std::filesystem::create_directory(folder);
    EXPECT_THROW(ProjectFile::write(small, folder), ProjectError);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The two entries are kept.corvale and the folder itself, so this failure leaves no temporary
    // file either.
    EXPECT_EQ(entriesIn(directory.path()), 2u);
}
