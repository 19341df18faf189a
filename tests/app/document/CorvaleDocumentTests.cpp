/*
 * Follows a document from its making through filling, saving as a keyed archive and reopening to
 * the hand-over of its decoded project. Opening unwraps only the envelope and keeps the inner
 * property list as data; ProjectFile::projectFromPropertyList decodes it in a separate step, and
 * assignExtractedProject then puts the project in place of those bytes. Failures are expected as
 * ProjectError with a type for each kind of cause. Tests that write files do so in a temporary
 * directory of their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "StorePackets.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestLog/LogCapture.hpp"
#include "TestFiles/FileBytes.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/document/DocumentType.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"
#include "app/project/ProjectFile.hpp"

using namespace Corvale;
using TestFiles::readBytes;
using TestFiles::writeBytes;
using ErrorType = ProjectError::ErrorType;

namespace {

// A named Tavo project with a filled packet store, so that saving and reading back has to carry
// packets and not just an empty store.
std::shared_ptr<Project> storedProject() {
    auto project = std::make_shared<Project>();
    project->projectName.write("Run_2031_045");
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(StorePackets::everyRecordType({100, 7, 3}));
    project->packetData.write(store);
    return project;
}

TEST(CorvaleDocument, SavedFileIsAKeyedArchiveOfTheProjectAndOpensAgain) {
    // The archive is checked by a second, independent reader; without the interpreter the whole
    // test is skipped, the reopening part included.
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "Run.pack";
    auto document = CorvaleDocument::makeNew();
    document->project()->update(*storedProject(), true);
    // Taken after update, so this is the identifier the project has when it is saved, whichever of
    // the two projects it came from.
    const auto projectID = document->project()->id.read();
    document->save(file);
    EXPECT_EQ(document->fileURL(), file);

    // Python's plistlib reads the archive and the project's property list in it.
    const std::string script = "import plistlib,sys\n"
                               "a=plistlib.load(open(sys.argv[1],'rb'))\n"
                               "assert a['$archiver']=='NSKeyedArchiver' and a['$version']==100000\n"
                               "root=a['$objects'][a['$top']['root'].data]\n"
                               "assert isinstance(root, bytes)\n"
                               "assert root.startswith(b'bplist00')\n"
                               "r=plistlib.loads(root)\n"
                               "assert r['projectName']=='Run_2031_045', r['projectName']\n"
                               "assert r['id']==sys.argv[2], (r['id'], sys.argv[2])\n"
                               "assert len(r['packetData'])>0\n";
    // The script follows the archive's own links: $top names the root by an index into $objects,
    // and the bytes found there are a second binary property list, complete in itself, with the
    // project's fields.
    const auto scriptFile = directory / "check.py";
    std::ofstream(scriptFile) << script;
    const std::string command =
        "/usr/bin/python3 " + scriptFile.string() + " " + file.string() + " " + projectID.uuidString();
    // The script gets the saved file as argv[1] and the identifier as argv[2]. A failed assert
    // ends Python with a nonzero status, so this one comparison covers them all.
    EXPECT_EQ(std::system(command.c_str()), 0);

    const auto reopened = CorvaleDocument::open(file);
    EXPECT_FALSE(reopened->isNew());
    // A document's identifier belongs to the object in memory and not to the file; the project's
    // identifier is the one that survives saving and opening.
    EXPECT_NE(reopened->id(), document->id());
    EXPECT_FALSE(*reopened == *CorvaleDocument::open(file)) << "each reading is a document of its own";
    ASSERT_TRUE(reopened->data());
    const auto decoded = ProjectFile::projectFromPropertyList(*reopened->data());
    EXPECT_EQ(decoded->id.read(), projectID);
    EXPECT_EQ(decoded->projectName.read(), "Run_2031_045");
    EXPECT_EQ(decoded->packetData.read()->numberOfPackets(), document->project()->packetData.read()->numberOfPackets());

    // The hand-over drops the raw bytes and keeps the very pointer it is given, so later changes
    // to decoded are changes to the document's project.
    reopened->assignExtractedProject(decoded);
    EXPECT_FALSE(reopened->data());
    EXPECT_EQ(reopened->project(), decoded);
    const auto again = std::make_shared<Project>();
    reopened->assignExtractedProject(again);
    EXPECT_EQ(reopened->project(), again) << "a second hand-over replaces the project too";
}

TEST(CorvaleDocument, OpeningRefusesWhatIsNoProjectArchive) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto project = storedProject();
    const auto archive = ProjectFile::data(*project);
    // Takes the envelope off a valid archive. What is left is sound project data that must still
    // be refused, because open expects the archive around it.
    const Support::Data plist = Support::KeyedUnarchiver::unarchivedData(archive);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cases fail at different depths: no archive around good data, a good archive whose root
    // is a string instead of data, an empty file, and plain text. The same error type must come
    // out of each.
    const Case cases[] = {
        {"bare property list", std::vector<uint8_t>(plist.begin(), plist.end())},
        {"string root", Support::KeyedArchiver::archivedData(Support::CodingValue(std::string("Run_2031_045")))},
        {"no bytes", {}},
        {"text", {'p', 'a', 'c', 'k'}},
    };
    for (const auto& c : cases) {
        const auto file = directory / (std::string(c.name) + ".pack");
        writeBytes(file, c.bytes);
        // A new capture for each case, made before open runs, so that the count below belongs to
        // this file alone.
        TestLog::LogCapture log("CorvaleDocument", spdlog::level::err);
        try {
            CorvaleDocument::open(file);
            // ADD_FAILURE notes the failure and lets the loop go on, so one wrongly accepted file
            // does not hide the remaining cases.
            ADD_FAILURE() << c.name << " opened";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.error(), ErrorType::unarchiveError) << c.name;
        }
        EXPECT_EQ(log.lines().size(), 1u) << c.name << ": the refusal is logged";
    }
    try {
        CorvaleDocument::open(directory / "absent.pack");
        ADD_FAILURE() << "a missing file opened";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.error(), ErrorType::fileDoesNotExist);
    }
}

TEST(CorvaleDocument, AProjectThatDoesNotDecodeOpensAndSavesUnchanged) {
    // The envelope is sound, the record inside is not: the document opens
    // (its window shows the failure) and saving it loses nothing.
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "Damaged.pack";
    // The root is data, as open requires, but its text is no property list; the fault therefore
    // shows only in the decoding step.
    const auto bytes = Support::KeyedArchiver::archivedData(Support::Data(std::string_view("no property list")));
    writeBytes(file, bytes);
    const auto document = CorvaleDocument::open(file);
    ASSERT_TRUE(document->data());
    EXPECT_THROW(ProjectFile::projectFromPropertyList(*document->data()), ProjectError);
    const auto copy = directory / "Copy.pack";
    // No project was decoded here, so save has to rely on the data kept from opening.
    document->save(copy);
    EXPECT_EQ(readBytes(copy), bytes);
}

TEST(CorvaleDocument, SnapshotIsAFullCopyWithTheProjectsIdentifier) {
    auto document = CorvaleDocument::makeNew();
    EXPECT_TRUE(document->isNew());
    EXPECT_FALSE(document->data());
    const auto fresh = document->snapshot();
    EXPECT_EQ(fresh->id.read(), document->project()->id.read());
    document->project()->update(*storedProject(), true);
    const auto snapshot = document->snapshot();
    // Compares the two pointers: the snapshot must be an object of its own, although identifier
    // and content agree.
    EXPECT_NE(snapshot, document->project());
    EXPECT_EQ(snapshot->id.read(), document->project()->id.read());
    EXPECT_EQ(snapshot->projectName.read(), "Run_2031_045");
    // Equal archives, byte for byte, cover every field the archive stores without naming each one.
    EXPECT_EQ(CorvaleDocument::fileData(*snapshot), ProjectFile::data(*document->project()));

    // A new document keeps its project when handed one.
    const auto before = document->project();
    // The absence of data is not what decides here, since a reopened document takes a second
    // project after its data is gone.
    document->assignExtractedProject(std::make_shared<Project>());
    EXPECT_EQ(document->project(), before);
}

TEST(CorvaleDocument, AFailedSaveLeavesTheOldFileByteIdentical) {
    const TelemetryWriter::TemporaryDirectory directory;
    // A name so long that no temporary file can be made beside it: the save
    // fails before the target is touched.
    const auto file = directory / (std::string(240, 'r') + ".pack");
    const auto old = ProjectFile::data(Project());
    // The name has 245 bytes, within the usual limit of 255, so the target itself can be written;
    // a temporary name more than ten bytes longer cannot.
    writeBytes(file, old);
    auto document = CorvaleDocument::makeNew();
    document->project()->update(*storedProject(), true);
    try {
        document->save(file);
        ADD_FAILURE() << "the save went through";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.error(), ErrorType::fileOperationError);
    }
    EXPECT_EQ(readBytes(file), old);
    EXPECT_FALSE(document->fileURL()) << "a failed save does not make the file the document's";
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        EXPECT_EQ(entry.path(), file) << "nothing left beside it";
}

TEST(DocumentType, FiltersAndExtensions) {
    EXPECT_EQ(DocumentType::project().filter(), "Corvale Project (*.pack)");
    EXPECT_EQ(DocumentType::csv().filter(), "CSV Text (*.csv)");
    EXPECT_EQ(DocumentType::project().withExtension("/d/Run"), "/d/Run.pack");
    EXPECT_EQ(DocumentType::project().withExtension("/d/Run.pack"), "/d/Run.pack");
    // Another extension is kept and the type's own is added after it; only a name that already
    // ends in the right one stays as it is.
    EXPECT_EQ(DocumentType::json().withExtension("/d/events.txt"), "/d/events.txt.json");
    EXPECT_EQ(DocumentType::pdf().extensions, std::vector<std::string>{"pdf"});
}

} // namespace
