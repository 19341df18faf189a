// The set-up view in a plain window offscreen, used as a new user would: the
// rows it shows, the picker, the lists' buttons and the choosers' file types.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "SpiceUI/DocumentType.hpp"
#include "SpiceUI/SpiceSetupView.hpp"

using Spice::SpiceObject;
using Spice::SpiceSetup;
using SpiceUI::DocumentType;
using SpiceUI::SpiceSetupView;
using Path = std::filesystem::path;

namespace {

// Both ways of loading are filled in whatever the switch says: a meta kernel as well as a leap
// seconds and an SPK kernel. That lets a test flip the switch and see that the hidden values are
// still there.
SpiceSetup setup(bool useMeta) {
    return SpiceSetup(std::nullopt, SpiceObject::tavoHost, std::nullopt, Path("/k/leap.tls"), {Path("/k/a.bsp")}, {},
                      {}, {}, {}, Path("/k/m.tm"), useMeta, std::nullopt, false);
}

// Looks a child up by object name and type, so the names in the tests must match those set in the
// view. EXPECT is used because ASSERT can't stand in a function that returns a value.
template <typename T> T* find(const QWidget& view, const char* name) {
    auto* widget = view.findChild<T*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Asks whether the widget would be seen if the view were, so the answer depends on the rows' own
// hidden state and not on the window being on screen.
bool shown(const QWidget& view, const char* name) { return find<QWidget>(view, name)->isVisibleTo(&view); }

// The view in a shown window, with a chooser that answers from a queue.
struct Window {
    // The chooser keeps a pointer to this Window, so a Window must stay where it was built; the
    // tests construct it in place and neither copy nor move it.
    explicit Window(SpiceSetup record) : view(std::move(record)) {
        view.setFileChooser([this](const DocumentType& type, QWidget*) -> std::optional<Path> {
            // Recorded before the queue is looked at, so cancelled requests are counted as well.
            // An empty queue acts as a user who cancels.
            asked.push_back(type.nameFilter());
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        view.resize(480, 900);
        view.show();
    }
    SpiceSetupView view;
    std::vector<std::optional<Path>> answers;
    QStringList asked;
};

} // namespace

TEST(SpiceSetupView, ShowsTheRowsOfTheChosenWayAndSwitchesThemWithoutClearing) {
    Window window(setup(true));
    auto& view = window.view;
    EXPECT_TRUE(shown(view, "metaKernelRow"));
    // The record does hold a leap seconds and an SPK kernel, so these rows are hidden by the
    // switch and not for lack of a value.
    for (const char* row : {"sclkKernelRow", "leapSecondKernelRow", "pckSection", "spkSection", "ckSection"})
        EXPECT_FALSE(shown(view, row)) << row;
    EXPECT_FALSE(shown(view, "articulationKernelRow")) << "no articulation kernel used, and no switch for it";
    EXPECT_EQ(find<QLineEdit>(view, "metaKernelName")->text(), "m");

    QSignalSpy edited(&view, &SpiceSetupView::spiceSetupEdited);
    auto* toggle = find<QCheckBox>(view, "useMetaKernel");
    // Clicks near the left edge, on the indicator. A check box reacts only over its indicator and
    // label, and the middle of one stretched across the form can lie outside both.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    EXPECT_FALSE(shown(view, "metaKernelRow")) << "rows follow the switch at once";
    for (const char* row : {"sclkKernelRow", "leapSecondKernelRow", "pckSection", "spkSection", "ckSection"})
        EXPECT_TRUE(shown(view, row)) << row;
    // This kernel was in the record while its row was hidden, and shows without a new load.
    EXPECT_EQ(find<QLineEdit>(view, "leapSecondKernelName")->text(), "leap");
    // The rows have already changed, but the record follows only after the debounce, so it can't
    // be read before this signal.
    ASSERT_TRUE(edited.wait(5000));
    EXPECT_FALSE(view.spiceSetup().useMetaKernel);
    EXPECT_EQ(view.spiceSetup().metaKernel, Path("/k/m.tm")) << "switching clears nothing";

    // This row has no switch in the view; it appears when a loaded record has the articulation
    // flag set.
    auto withArticulation = setup(false);
    withArticulation.useArticulationKernel = true;
    withArticulation.articulationKernel = Path("/k/art.txt");
    view.setSpiceSetup(withArticulation);
    EXPECT_TRUE(shown(view, "articulationKernelRow"));
    EXPECT_EQ(find<QLineEdit>(view, "articulationKernelName")->text(), "art");
}

TEST(SpiceSetupView, SpacecraftOutsideThePickerSelectsNothingUntilOneIsPicked) {
    auto record = setup(false);
    // A valid record value that the picker doesn't list.
    record.spacecraft = SpiceObject::galileo;
    Window window(record);
    auto* picker = find<QComboBox>(window.view, "spacecraft");
    EXPECT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(1).toStdString(), SpiceObject(SpiceSetup::defaultSpacecraft).name());
    // Index -1 is an empty selection. Loading must not move the picker to some entry, as that
    // would replace the spacecraft in the record, which the next check finds unchanged.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(window.view.spiceSetup().spacecraft.value(), SpiceObject::galileo);

    QSignalSpy edited(&window.view, &SpiceSetupView::spiceSetupEdited);
    picker->setFocus();
    // With nothing selected, the key moves from -1 to 0, a real change of index that counts as a
    // choice by the user.
    QTest::keyClick(picker, Qt::Key_Down); // picks the first entry
    ASSERT_TRUE(edited.wait(5000));
    // The picker's index is used directly in spacecraftList, so entries and list must keep the
    // same order. The cast needs an index of 0 or more, which the key press has given.
    EXPECT_EQ(window.view.spiceSetup().spacecraft.value(),
              SpiceSetupView::spacecraftList[size_t(picker->currentIndex())]);
    EXPECT_NE(window.view.spiceSetup().spacecraft.value(), SpiceObject::galileo);
}

TEST(SpiceSetupView, ListButtonsAddAndRemoveRowsAndMinusNeedsASelection) {
    Window window(setup(false));
    auto& view = window.view;
    // Both pointers are used again after several edits, so the view has to update its buttons in
    // place and not rebuild them.
    auto* ckRemove = find<QAbstractButton>(view, "ckRemove");
    auto* spkRemove = find<QAbstractButton>(view, "spkRemove");
    EXPECT_FALSE(ckRemove->isEnabled()) << "an empty list";
    EXPECT_TRUE(spkRemove->isEnabled()) << "the first row is selected after a load";
    EXPECT_EQ(find<QAbstractButton>(view, "ckAdd")->toolTip(), "Adds an CK kernel.");

    QSignalSpy edited(&view, &SpiceSetupView::spiceSetupEdited);
    // The first answer repeats a path already in the list, and the second is a cancel. Two clicks
    // therefore ask twice but add one row.
    window.answers = {Path("/k/a.bsp"), std::nullopt};
    QTest::mouseClick(find<QAbstractButton>(view, "spkAdd"), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(view, "spkAdd"), Qt::LeftButton); // cancelled
    EXPECT_EQ(window.asked, (QStringList{"*.bsp", "*.bsp"}));
    // No wait is needed: list edits reach the record during the click. A count of 1 also shows
    // that the cancelled click emitted nothing.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(view.spiceSetup().spKernels, (std::vector{Path("/k/a.bsp"), Path("/k/a.bsp")}));
    auto* table = find<QTableWidget>(view, "spkTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "a");
    EXPECT_EQ(table->item(1, 0)->text(), "a");

    // Two clicks empty the list without selecting anything in between. The added row is selected
    // first, and its removal passes the selection to the remaining row.
    QTest::mouseClick(spkRemove, Qt::LeftButton);
    QTest::mouseClick(spkRemove, Qt::LeftButton);
    EXPECT_TRUE(view.spiceSetup().spKernels.empty());
    EXPECT_EQ(table->rowCount(), 0);
    // With no row left there is nothing to select, so the button goes back to the state of the
    // empty CK list.
    EXPECT_FALSE(spkRemove->isEnabled());

    // A single kernel fills its field at once and reaches the record after the delay.
    window.answers = {Path("/k/clock.tsc")};
    QTest::mouseClick(find<QAbstractButton>(view, "sclkKernelChoose"), Qt::LeftButton);
    // The field is filled before the signal arrives; only the record waits for the debounce.
    EXPECT_EQ(find<QLineEdit>(view, "sclkKernelName")->text(), "clock");
    EXPECT_TRUE(find<QLineEdit>(view, "sclkKernelName")->isReadOnly());
    ASSERT_TRUE(edited.wait(5000));
    EXPECT_EQ(view.spiceSetup().sclkKernel, Path("/k/clock.tsc"));
    // The two SPK requests are still in the list, so only the last entry belongs to this click.
    EXPECT_EQ(window.asked.back(), "*.tsc");
}

TEST(SpiceSetupView, ChoosersOfferTheirKernelFiles) {
    struct ChooserCase {
        const DocumentType& type;
        const char* file;
        bool accepted;
    };
    // The refused files are near misses: d.pck carries the kind's own name but not one of its
    // endings, and .bc and .bsp are each refused by the other's chooser. The paths are made up, so
    // the name alone decides.
    const ChooserCase cases[] = {
        {DocumentType::sclk(), "clock.tsc", true}, {DocumentType::sclk(), "clock.txt", false},
        {DocumentType::text(), "x.tm", true},      {DocumentType::text(), "notes.txt", true},
        {DocumentType::pck(), "y.bpc", true},      {DocumentType::pck(), "z.tpc", true},
        {DocumentType::pck(), "d.pck", false},     {DocumentType::leapSeconds(), "naif.tls", true},
        {DocumentType::spk(), "de.bsp", true},     {DocumentType::spk(), "de.bc", false},
        {DocumentType::ck(), "att.bc", true},      {DocumentType::ck(), "att.bsp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.accepts(Path("/k") / c.file), c.accepted) << c.file;
    // The text is compared whole, so the order of the patterns counts as well.
    EXPECT_EQ(DocumentType::text().nameFilter(), "*.tm *.txt");
    EXPECT_EQ(DocumentType::pck().nameFilter(), "*.tpc *.bpc");

    // The dialog the choosers open filters by the same patterns.
    QFileDialog dialog;
    // Patterns separated by a space form one filter entry, so both endings are offered together.
    dialog.setNameFilter(DocumentType::pck().nameFilter());
    EXPECT_EQ(dialog.nameFilters(), QStringList{"*.tpc *.bpc"});
}

// The name filter only hides other files: a name the user types into the
// dialog must be refused as well.
TEST(SpiceSetupView, ChoosersRefuseATypedNameOfAnotherType) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("corvale-choosers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct TypedCase {
        const DocumentType& type;
        const char* file;
        bool accepted;
    };
    const TypedCase cases[] = {
        {DocumentType::sclk(), "clock.tsc", true},
        {DocumentType::sclk(), "clock.txt", false},
        {DocumentType::text(), "x.tm", true},
        {DocumentType::pck(), "y.bpc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The file must exist, or a refusal could come from its absence instead of its type. The
        // temporary stream closes at the end of the statement, before the dialog opens.
        std::ofstream(folder / c.file) << "KPL\n";
        bool stayedOpen = false;
        // Runs once the dialog's own event loop has started.
        QTimer::singleShot(0, [&] {
            // The dialog is created inside chooseFile, so it can only be reached as the active
            // modal widget.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->setDirectory(QString::fromStdString(folder.string()));
            // The object name Qt gives the name field in its own dialog; a platform's native
            // dialog has no such child.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setText(c.file);
            QTest::keyClick(name, Qt::Key_Return);
            // Return closes the dialog when the name is accepted. If it is still visible, the name
            // was refused, and it has to be rejected here so that chooseFile can return.
            stayedOpen = dialog->isVisible();
            if (stayedOpen) dialog->reject();
        });
        const auto chosen = SpiceSetupView::chooseFile(c.type, nullptr);
        // The two checks belong together: an empty result alone would also come from a dialog that
        // closed without a choice. For clock.txt the result is empty and the dialog stayed open
        // until rejected.
        EXPECT_EQ(chosen, c.accepted ? std::optional(folder / c.file) : std::nullopt);
        EXPECT_EQ(stayedOpen, !c.accepted);
    }
    std::filesystem::remove_all(folder);
}
