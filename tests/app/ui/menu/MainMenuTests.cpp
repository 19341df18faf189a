// The main menu's items by document state, its exports of the sample's
// project and its big-endian copy, offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <random>

#include "../../SampleImport.hpp"
#include "../WiredApplication.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/import/TelemetryFileImport.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/about/AboutView.hpp"
#include "app/ui/about/ReleaseNotesView.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/DocumentIntentTarget.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "app/ui/loading/MainView.hpp"
#include "app/ui/menu/BigEndianCopy.hpp"
#include "app/ui/menu/MainMenu.hpp"
#include "app/ui/menu/ProjectExport.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"

using namespace Corvale;

namespace {

// The sample's project document, named Run7, made once.
const std::vector<uint8_t>& sampleBytes() {
    // The import runs on the first call and its bytes are kept for the whole process. The
    // reference database is declared first, so it exists while the import runs. Tests get bytes
    // and not a project, so they cannot change each other's sample.
    static const auto bytes = [] {
        SampleImport::ReferenceDatabase database;
        TelemetryFileImport import;
        import.setup = SampleImport::sampleSetup();
        import.projectName = "Run7";
        return CorvaleDocument::fileData(*import.run(SampleImport::sampleFile()));
    }();
    return bytes;
}

// A document holding a project read back from a file, as the document window has it once loaded.
std::shared_ptr<CorvaleDocument> documentOf(const Project& project) {
    auto document = CorvaleDocument::makeNew();
    // The document keeps its own project object and takes over the contents of the one passed in.
    document->project()->update(project, true);
    return document;
}

std::shared_ptr<CorvaleDocument> documentOfFile(const QString& file) {
    return documentOf(*ProjectFile::read(file.toStdString()));
}

// Declared ahead because sampleDocument() writes its file with it before the definition below.
void writeAll(const QString& file, const QByteArray& bytes);

// The file is written and read once; each call then makes a new document from that one project.
// Tests that alter the family or the spectra do so on the document's project and not on the one
// kept here.
std::shared_ptr<CorvaleDocument> sampleDocument() {
    static const auto project = [] {
        QTemporaryDir directory;
        const auto file = directory.filePath("Run7.pack");
        writeAll(file, QByteArray(reinterpret_cast<const char*>(sampleBytes().data()), qsizetype(sampleBytes().size())));
        return ProjectFile::read(file.toStdString());
    }();
    return documentOf(*project);
}

// A project with a family but no packets or spectra, for the menu's state before any data has been
// imported.
std::shared_ptr<CorvaleDocument> emptyDocument(const std::string& family) {
    auto document = CorvaleDocument::makeNew();
    document->project()->spectrometerFamily.write(family);
    return document;
}

// A missing file and an empty one both give an empty array, so tests for which this matters check
// that the file exists as well.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion leaves this function but not the calling test. The file is closed, and its
// bytes written out, when f goes out of scope.
void writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a real menu bar without a window and replaces its dialogs with functions that answer from
// the fixture's fields. A test sets the target paths, runs an item with runAndWait(), and then
// looks at the files, the model's alert, the suggested names and the informing texts.
class MainMenuTest : public ::testing::Test {
  protected:
    MainMenuTest() {
        MainMenu::Dialogs dialogs;
        // The functions read the fields when a dialog is due, not now, so a test can set a new
        // target before each trigger. An empty target plays a cancelled dialog.
        dialogs.saveExport = [this](QWidget*, const QString& suggested) {
            suggestedNames.append(suggested);
            return exportTarget;
        };
        dialogs.chooseSource = [this](QWidget*) { return source; };
        dialogs.saveCopy = [this](QWidget*, const QString& suggested) {
            suggestedNames.append(suggested);
            return copyTarget;
        };
        dialogs.inform = [this](QWidget*, const QString& text) { informed.append(text); };
        menu.setDialogs(dialogs);
        menu.build(bar, nullptr);
    }

    // Titles in the bar may hold a mnemonic, so it is taken out before comparing; text() returns a
    // copy, and the action keeps its own.
    QMenu* menuNamed(const QString& title) const {
        for (auto* action : bar.actions())
            if (action->menu() && action->text().remove('&') == title) return action->menu();
        return nullptr;
    }
    // The items of a menu as "text" ("-" for a separator, "(text)" when disabled).
    QStringList items(const QString& title) const {
        // A disabled item is written in brackets, so a single list comparison covers order, text
        // and state: "(Science Events...)" is present but off.
        QStringList shown;
        for (auto* action : menuNamed(title)->actions())
            shown.append(action->isSeparator() ? QString("-")
                         : action->isEnabled() ? action->text()
                                               : "(" + action->text() + ")");
        return shown;
    }
    // Null when the menu has no item of exactly this text. A disabled item is still found.
    QAction* item(const QString& title, const QString& text) const {
        for (auto* action : menuNamed(title)->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // Runs an item and waits until its work has ended.
    void runAndWait(const QString& title, const QString& text) {
        // The spy is in place before the trigger, so work that ends at once is still counted.
        QSignalSpy finished(&menu, &MainMenu::workFinished);
        auto* action = item(title, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // Triggering a disabled action does nothing, and the wait below would then run out. Tests
        // therefore bring the menu into the right state first.
        action->trigger();
        // Expects exactly one end of work, within two minutes, as the sample's export can take a
        // while.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 120000)) << text.toStdString();
    }
    void makeCurrent(const std::shared_ptr<CorvaleDocument>& document) {
        model.addDocument(document);
        model.setCurrentDocument(document);
        // Delivers queued notifications of the change, so the menu can follow the new document.
        QCoreApplication::processEvents();
    }
    QString alertTitle() const { return model.alert() ? QString::fromStdString(model.alert()->title) : QString(); }

    QTemporaryDir directory;
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    // The members depend on those above them: the model on the center, the hub on the settings,
    // and the menu on all of these. They are built in this order and destroyed in reverse, so a
    // new member belongs after what it refers to.
    CorvaleAppModel model{*center};
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager settings{store};
    std::shared_ptr<AppHalden> hub = std::make_shared<AppHalden>(settings);
    std::shared_ptr<HaldenSynchronize> synchronize =
        HaldenSynchronize::make(std::nullopt, settings.currentAccountPublisher(), hub);
    MainMenu menu{model, settings, *hub, synchronize};
    QMenuBar bar;
    // Record what the dialogs were offered and told, so a test can also show that a dialog was not
    // reached.
    QStringList suggestedNames, informed;
    QString exportTarget, source, copyTarget;
};

} // namespace

// Goes through document states and compares the menus as lists. Import and Export are compared in
// full, while the viewer items of the Product menu are checked by a function for each case.
TEST_F(MainMenuTest, ItemsFollowTheCurrentDocument) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<CorvaleDocument>()> document;
        QStringList import, exports;
        // The viewer items after "Project...", "-", "Instruments", "-".
        std::function<void(const QStringList&)> viewers;
    };
    const QStringList creation{"CCSDS Packet File...", "(CCSDS Packets Socket...)"};
    // For projects without data, and for no project at all, nothing follows the fixed items of the
    // Product menu.
    const auto none = [](const QStringList& viewers) { EXPECT_TRUE(viewers.isEmpty()) << viewers.join('|').toStdString(); };
    const Case cases[] = {
        {"no document", [] { return std::shared_ptr<CorvaleDocument>(); }, creation,
         {"Packets...", "(Science Events...)"}, none},
        {"Tavo sample", sampleDocument, creation + QStringList{"-", "TAVO Catalog..."},
         {"Packets...", "Science Events..."},
         [](const QStringList& viewers) {
             EXPECT_TRUE(viewers.contains("Packets List"));
             EXPECT_TRUE(viewers.contains("Event Waveforms"));
         }},
        {"Tavo sample without spectra",
         [] {
             auto document = sampleDocument();
             // Without spectra the packets remain: the packet viewer stays, while the waveform
             // viewer goes and the event export is disabled.
             document->project()->spectra.write({});
             return document;
         },
         creation + QStringList{"-", "TAVO Catalog..."}, {"Packets...", "(Science Events...)"},
         [](const QStringList& viewers) {
             EXPECT_TRUE(viewers.contains("Packets List"));
             EXPECT_FALSE(viewers.contains("Event Waveforms"));
         }},
        {"Ruma, empty", [] { return emptyDocument("RUMA"); }, creation, {"Packets...", "(Science Events...)"}, none},
        {"Qor, empty", [] { return emptyDocument("QOR"); }, creation, {"Packets...", "(Science Events...)"}, none},
    };
    for (const auto& c : cases) {
        const auto document = c.document();
        if (document) makeCurrent(document);
        else model.setCurrentDocument(nullptr);
        // The menus follow the document after a delay, so the test waits on Import first and
        // compares the others once it is right.
        ASSERT_TRUE(QTest::qWaitFor([&] { return items("Import") == c.import; })) << c.name << ": "
                                                                                  << items("Import").join('|').toStdString();
        EXPECT_EQ(items("Export"), c.exports) << c.name;
        const auto product = items("Product");
        ASSERT_GE(product.size(), 4) << c.name;
        EXPECT_EQ(product.mid(0, 4), (QStringList{"Project...", "-", "Instruments", "-"})) << c.name;
        c.viewers(product.mid(4));
        // Without an account that can synchronise the remote actions are off;
        // synchronising stays disabled.
        EXPECT_EQ(items("Halden").mid(1),
                  (QStringList{"-", "(Upload Packets to Database...)", "(Halden Query...)", "(Synchronize Instruments...)"}))
            << c.name;
        // Leaves the model without this document before the next case puts in its own.
        if (document) model.removeDocument(*document);
    }
    // A current document that left the registry counts as none.
    const auto gone = sampleDocument();
    makeCurrent(gone);
    // Four items are the two fixed ones, the separator and the catalog, which shows that the menu
    // has taken up the document before it is removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items("Import").size() == 4; }));
    model.removeDocument(*gone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return items("Import") == creation; }));
    // The menu must not go on offering the project of a removed document, even though the test
    // still holds that document.
    EXPECT_EQ(menu.currentProject(), nullptr);
    EXPECT_EQ(items("Export"), (QStringList{"Packets...", "(Science Events...)"}));

    // Opening the Halden menu again and again keeps one account picker.
    auto* halden = menuNamed("Halden");
    // Emits the signal that Qt sends before a menu opens, as nothing is shown on a screen here.
    for (int i = 0; i < 3; ++i)
        emit halden->aboutToShow();
    // Objects given to deleteLater() remain children until their deferred delete event is handled.
    // Handling those events first means that replaced submenus are not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(halden->findChildren<QMenu*>().size(), 1);

    // The fixed menus.
    EXPECT_EQ(items("Tools"), QStringList{"Convert File to Big Endian..."});
    EXPECT_EQ(items("Help"), (QStringList{"About Corvale...", "Release Notes..."}));
    // Checked on its own, as the loop below skips this item.
    EXPECT_EQ(item("File", "Settings...")->shortcut(), QKeySequence("Ctrl+,"));
    // Settings is the only item with a shortcut.
    for (auto* top : bar.actions())
        for (auto* action : top->menu()->actions())
            if (action->text() != "Settings...") EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    // The menus' order.
    QStringList titles;
    for (auto* top : bar.actions())
        titles.append(top->text().remove('&'));
    EXPECT_EQ(titles, (QStringList{"File", "Import", "Export", "Product", "Halden", "Tools", "Help"}));
}

TEST_F(MainMenuTest, ExportsTheSamplesPacketsAndEvents) {
    const auto documentFile = directory.filePath("Run7.pack");
    writeAll(documentFile, QByteArray(reinterpret_cast<const char*>(sampleBytes().data()), qsizetype(sampleBytes().size())));
    // The document is read from the same file that the command line gets further down, so both
    // exports start from the same data.
    makeCurrent(documentOfFile(documentFile));

    exportTarget = directory.filePath("Run7Packets.json");
    // Each run takes the target set just before it; the two exports share one field for it.
    runAndWait("Export", "Packets...");
    exportTarget = directory.filePath("Run7ScienceEvents.json");
    runAndWait("Export", "Science Events...");
    // The names are the project's name with the kind of export added, and have no extension.
    EXPECT_EQ(suggestedNames, (QStringList{"Run7Packets", "Run7ScienceEvents"}));
    EXPECT_FALSE(model.alert()) << alertTitle().toStdString();
    EXPECT_TRUE(informed.isEmpty());

    // The packets are those of the command line's export, byte for byte.
    const auto reference = directory.filePath("reference.json");
    QProcess cli;
    const auto referenceEvents = directory.filePath("reference-events.json");
    // One run of the command line tool writes both reference files.
    cli.start(CORVALE_CLI, {"project", "export", documentFile, "--packets-json", reference, "--events-json", referenceEvents});
    ASSERT_TRUE(cli.waitForFinished(120000));
    // Stops here with the tool's own error output, since a failed run would otherwise show up as a
    // puzzling difference between files.
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const auto packets = readAll(directory.filePath("Run7Packets.json"));
    // Needed before the comparison: two unreadable files would both read as empty and count as
    // equal.
    ASSERT_FALSE(packets.isEmpty());
    // Compared inside EXPECT_TRUE so that a difference does not print both files in full.
    EXPECT_TRUE(packets == readAll(reference));
    EXPECT_TRUE(packets.startsWith('{'));
    EXPECT_TRUE(readAll(directory.filePath("Run7ScienceEvents.json")) == readAll(referenceEvents));

    // The events are one JSON array with a record per spectrum of the sample.
    QProcess python;
    // Prints the number of elements, or -1 when the top level is not an array, so a JSON object
    // with the right number of keys does not pass.
    python.start("/usr/bin/python3", {"-c", "import json,sys; d=json.load(open(sys.argv[1])); "
                                            "print(len(d) if isinstance(d, list) else -1)",
                                      directory.filePath("Run7ScienceEvents.json")});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The expected number is taken from the loaded project, so the test holds for whatever sample
    // is used.
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toLongLong(),
              qint64(model.currentDocument()->project()->spectra.read().size()));
}

TEST_F(MainMenuTest, WritesNothingWithoutEventsOrWhereItCannot) {
    // A Qor project has no event records: nothing written, nothing shown.
    auto qor = sampleDocument();
    // Changes the family alone and keeps the sample's spectra, so the event export stays enabled
    // and can be run.
    qor->project()->spectrometerFamily.write("QOR");
    makeCurrent(qor);
    // The catalog belongs to the Tavo sample, so an Import menu of two items shows that the menu
    // has seen the new family.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items("Import").size() == 2; }));
    exportTarget = directory.filePath("qor.json");
    runAndWait("Export", "Science Events...");
    // The work ended, since runAndWait() saw its signal, and yet there is neither a file nor an
    // alert.
    EXPECT_FALSE(QFile::exists(exportTarget));
    EXPECT_FALSE(model.alert());
    model.removeDocument(*qor);

    // Events of another instrument than the project's: the alert, and a file
    // already of that name stays as it was.
    auto ruma = sampleDocument();
    // The spectra are still Tavo's while the project now says RUMA, so the export has no matching
    // record type and fails.
    ruma->project()->spectrometerFamily.write("RUMA");
    makeCurrent(ruma);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items("Import").size() == 2; }));
    exportTarget = directory.filePath("ruma.json");
    // A file with known contents, to show that a failing export does not truncate its target.
    writeAll(exportTarget, "kept");
    runAndWait("Export", "Science Events...");
    EXPECT_EQ(alertTitle(), "Failed to write event data");
    EXPECT_EQ(model.alert()->message, "Undefined event DTO");
    EXPECT_EQ(readAll(exportTarget), QByteArray("kept"));
    // Removed so that the next document is the only one in the model.
    model.removeDocument(*ruma);

    // An unwritable place: the alert, and no file.
    makeCurrent(sampleDocument());
    // A plain file used as a folder makes the path impossible whatever rights the user has, where
    // a read-only folder would still let root write.
    writeAll(directory.filePath("plain"), "not a folder");
    for (const auto* text : {"Packets...", "Science Events..."}) {
        // Clears the alert of the pass before; otherwise the second item could pass on the first
        // one's alert.
        model.setAlert(std::nullopt);
        exportTarget = directory.filePath("plain/out.json");
        runAndWait("Export", text);
        EXPECT_EQ(alertTitle(), "Failed to write event data") << text;
        EXPECT_TRUE(model.presentAlert());
        EXPECT_FALSE(QFile::exists(exportTarget));
    }
    // A cancelled panel does nothing.
    exportTarget.clear();
    QSignalSpy finished(&menu, &MainMenu::workFinished);
    item("Export", "Packets...")->trigger();
    // runAndWait() cannot be used here, as it expects a signal that a cancelled export does not
    // send.
    menu.waitForWork();
    EXPECT_EQ(finished.count(), 0);
}

// Runs the conversion through the menu with small inputs, applies it a second time to its own
// result, and then makes the writing and the reading fail.
TEST_F(MainMenuTest, BigEndianCopiesReverseEachWholeWord) {
    struct Case {
        QByteArray input, output;
    };
    // Words are four bytes: 01 02 03 04 becomes 04 03 02 01. Of ten bytes two words are converted
    // and the last two bytes dropped; three bytes make no word, and the copy is an empty file.
    const Case cases[] = {
        {QByteArray::fromHex("0102030405060708"), QByteArray::fromHex("0403020108070605")},
        {QByteArray::fromHex("0102030405060708090a"), QByteArray::fromHex("0403020108070605")},
        {QByteArray::fromHex("010203"), QByteArray()},
        {QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        source = directory.filePath("run12.dat");
        writeAll(source, c.input);
        copyTarget = directory.filePath("copy");
        // Removes the copy of the case before, so that finding the file shows that this run wrote
        // it, even when it is empty.
        QFile::remove(copyTarget);
        suggestedNames.clear();
        runAndWait("Tools", "Convert File to Big Endian...");
        // The suffix comes after the whole file name, extension included.
        EXPECT_EQ(suggestedNames, QStringList{"run12.dat_bigEndian"});
        ASSERT_TRUE(QFile::exists(copyTarget)) << c.input.toHex().toStdString();
        EXPECT_EQ(readAll(copyTarget), c.output) << c.input.toHex().toStdString();
        // Twice restores the input, less the dropped tail.
        source = copyTarget;
        copyTarget = directory.filePath("again");
        runAndWait("Tools", "Convert File to Big Endian...");
        // Integer division rounds down to whole words: for 10 bytes, 10 / 4 * 4 = 8, so the first
        // eight come back.
        EXPECT_EQ(readAll(copyTarget), c.input.left(c.input.size() / 4 * 4));
    }
    EXPECT_FALSE(model.alert());

    // A copy that cannot be written: the alert, and no file.
    source = directory.filePath("run12.dat");
    writeAll(directory.filePath("plain"), "not a folder");
    copyTarget = directory.filePath("plain/copy");
    runAndWait("Tools", "Convert File to Big Endian...");
    EXPECT_EQ(alertTitle(), "Failed to convert the file to big endian");
    EXPECT_FALSE(QFile::exists(copyTarget));
    // The next failure has the same title, so the alert is cleared to make sure it is raised anew.
    model.setAlert(std::nullopt);

    // An unreadable source: the alert, no copy asked for and none written.
    source = directory.filePath("missing.dat");
    copyTarget = directory.filePath("never");
    suggestedNames.clear();
    runAndWait("Tools", "Convert File to Big Endian...");
    EXPECT_EQ(alertTitle(), "Failed to convert the file to big endian");
    // The source is tried before the user is asked for a target, so a user with an unreadable file
    // does not first have to choose a name.
    EXPECT_TRUE(suggestedNames.isEmpty());
    EXPECT_FALSE(QFile::exists(copyTarget));
}

// Calls the converter directly, with an input large enough to need several reads, and compares it
// with a plain loop that knows nothing of blocks.
TEST(BigEndianCopy, MatchesAWordByWordReferenceAcrossReadBlocks) {
    QTemporaryDir directory;
    // Longer than a read block and not a whole number of words, so words
    // straddle block ends.
    std::vector<uint8_t> bytes((size_t(1) << 20) * 2 + 4099);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& byte : bytes)
        byte = uint8_t(random());
    const auto input = directory.filePath("in");
    writeAll(input, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const auto output = directory.filePath("out");
    // The result is the number of bytes written. The input has 2 * 1048576 + 4099 = 2101251 bytes,
    // which makes 525312 words or 2101248 bytes, with three bytes left over.
    EXPECT_EQ(BigEndianCopy::convert(input, output), uint64_t(bytes.size() / 4 * 4));
    QByteArray expected;
    // The condition leaves out an incomplete last word, and k runs from 3 to 0 to append the bytes
    // of each word in reverse.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        for (int k = 3; k >= 0; --k)
            expected.append(char(bytes[i + size_t(k)]));
    EXPECT_TRUE(readAll(output) == expected);

    // A failed copy leaves an existing file of that name as it was: a source
    // that cannot be opened, and one whose reading fails after the copy began.
    writeAll(output, "kept");
    EXPECT_THROW(BigEndianCopy::convert(directory.filePath("missing"), output), ExportFailure);
    EXPECT_EQ(readAll(output), QByteArray("kept"));
    // On Linux this file can be opened, but reading it from address 0 fails since nothing is
    // mapped there. This reaches the failure after opening, which a missing file cannot.
    EXPECT_THROW(BigEndianCopy::convert("/proc/self/mem", output), ExportFailure);
    EXPECT_EQ(readAll(output), QByteArray("kept"));
    // Hidden files are listed too, so a temporary file left by a failed conversion would be
    // counted whatever its name.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // "in" and "out", no leftovers
}

// The save dialogs of an export and of Save As, answered as a user would:
// the suggested name is kept, and a file of that name with the extension
// exists already. The question names that file, and declining it writes
// nothing.
TEST(MainMenuDialogs, ReplacingAFileIsAskedUnderTheNameWritten) {
    struct Case {
        const char* name;
        std::function<QString(const QString&)> choose;
        QString suggested, written;
    };
    const Case cases[] = {
        {"export", [](const QString& s) { return MainMenu::standardDialogs().saveExport(nullptr, s); }, "Run7Packets",
         "Run7Packets.json"},
        {"save as", [](const QString& s) { return DocumentController::standardDialogs().saveFile(nullptr, s); },
         "Run7", "Run7.pack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        writeAll(directory.filePath(c.written), "kept");
        // Doubles as the state of the exchange: while it is empty no question has been answered
        // yet.
        QString question;
        bool named = false;
        // Each turn of the event loop looks at the dialog on top: the file
        // dialog gets the folder and is confirmed, a question is declined,
        // and the file dialog is then cancelled.
        QTimer answer;
        // The call to choose() below blocks in the dialogs' own event loop. The timer goes on
        // firing inside that loop, which lets the test answer from within.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // The question lies above the file dialog, so it is the active modal widget while it
            // is up, and the file dialog becomes so again once it is declined.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Declining returns to the file dialog instead of ending it, so it has to be
                // cancelled for choose() to return.
                if (!question.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // The timer may fire again before the queued accept has run; the flag keeps the
                // dialog from being confirmed twice.
                if (named) return;
                named = true;
                dialog->setDirectory(directory.path());
                dialog->selectFile(c.suggested);
                // Queued so that this handler returns first. Accepting can open the question and
                // wait in it, and the timer has to be free to fire again to answer it.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        answer.start(0);
        const auto chosen = c.choose(c.suggested);
        answer.stop();
        // The suggested name has no extension, so finding the full name here shows that the
        // question was about the file that would be written.
        EXPECT_TRUE(question.contains(c.written)) << question.toStdString();
        EXPECT_TRUE(chosen.isEmpty()) << chosen.toStdString();
        EXPECT_EQ(readAll(directory.filePath(c.written)), QByteArray("kept"));
    }
}

// The menu as corvale-app wires it: every item of a loaded sample's window
// reaches its window or its window's dialog.
TEST(MainMenuWindows, EveryItemReachesItsWindowOrAction) {
    QTemporaryDir directory;
    const auto file = directory.filePath("Run7.pack");
    writeAll(file, QByteArray(reinterpret_cast<const char*>(sampleBytes().data()), qsizetype(sampleBytes().size())));
    // Provides the document and viewer windows together with the menus, so a triggered item runs
    // through the real connections.
    WiredApplication app(directory);
    auto& documents = app.documents;
    auto& viewers = app.viewers;
    // A QPointer, since the window belongs to the application and not to this test.
    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    // Viewer windows are looked up by kind and project, so this id is needed to find those of this
    // document.
    const auto projectID = window->document()->project()->id.read();
    QMenuBar& bar = *window->menuBar();
    const auto find = [&](const QString& title, const QString& text) {
        return WiredApplication::menuItem(bar, title, text);
    };
    // The Product menu follows the loaded project.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("Product", "Packets List") != nullptr; }));

    const struct {
        const char* menu;
        const char* item;
        AppWindow window;
    } singles[] = {{"Help", "About Corvale...", AppWindow::aboutView},
                   {"Help", "Release Notes...", AppWindow::releaseNotesView},
                   {"File", "Settings...", AppWindow::settingsView}};
    for (const auto& single : singles) {
        auto* action = find(single.menu, single.item);
        ASSERT_NE(action, nullptr) << single.item;
        action->trigger();
        // The window may be made only after the trigger, so it is looked up again on each turn,
        // and null simply means not yet.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            auto* shown = documents.singleWindow(single.window);
            return shown && shown->isVisible();
        })) << single.item;
    }
    // The two windows are built differently: the about window is itself the view, while the
    // release notes view is a child inside its window.
    EXPECT_NE(qobject_cast<AboutView*>(documents.singleWindow(AppWindow::aboutView)), nullptr);
    EXPECT_NE(documents.singleWindow(AppWindow::releaseNotesView)->findChild<ReleaseNotesView*>(), nullptr);

    find("Product", "Instruments")->trigger();
    // There is one instruments window for the application, so it is asked for without a project,
    // unlike the viewers below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewers.instrumentsWindow() != nullptr; }));
    for (const auto& [item, kind] : {std::pair{"Packets List", WindowLocatorKind::packetList},
                                     std::pair{"Event Waveforms", WindowLocatorKind::waveforms}}) {
        find("Product", item)->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewers.window(kind, projectID) != nullptr; })) << item;
    }

    auto* target = window->findChild<DocumentIntentTarget*>();
    ASSERT_NE(target, nullptr);
    // One spy serves both dialog items and its count goes on, so the second item is expected to
    // bring it to 2 and its arguments stand at index 1.
    QSignalSpy dialogs(target, &DocumentIntentTarget::dialogRequested);
    find("Product", "Project...")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.count() == 1; }));
    EXPECT_EQ(dialogs[0][0].value<PresentedDialog>(), PresentedDialog::presentProjectDialog);
    find("Import", "TAVO Catalog...")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.count() == 2; }));
    EXPECT_EQ(dialogs[1][0].value<PresentedDialog>(), PresentedDialog::presentCatalogImportDialog);
    find("Import", "CCSDS Packet File...")->trigger();
    // Importing a packet file ends in a second document window beside the sample's. The long limit
    // leaves time for the import itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.windows().isEmpty() && documents.windows().size() == 2; }, 120000));
}
