// The observation editor dialog offscreen, tried as a new user would: the
// rows each observable shows, Return moving the focus, undo, OK and Cancel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace InstrumentsUI;
using Spice::SpiceFrame;
using Spice::SpiceItem;
using Spice::SpiceObject;
using O = SpiceItem::Observable;
using F = ObservationDefinitionEditorView::Field;

namespace {

// Fixture that opens the dialog on one item before each test. The dialog reports in two ways: it
// empties the optional behind the binding when it closes, and on OK it passes the edited item to
// the callback, which collects it in a vector. The dialog is the last member and so is destroyed
// first, while the state and the vector its callback writes to still exist.
struct ObservationEditorDialog : ::testing::Test {
    // An angle around Saturn with Titan as target and Galileo as observer. Tests may change it,
    // but an open dialog does not follow; they have to call open() again.
    SpiceItem given{std::nullopt,
                    9,
                    "Phase",
                    "φ",
                    O::angle,
                    SpiceObject::titan,
                    SpiceObject::galileo,
                    SpiceObject::sun,
                    SpiceObject::saturn,
                    SpiceFrame::iau_saturn,
                    1.0,
                    "°",
                    "%.1f",
                    true,
                    true};
    // Holds a value while the item is being edited. Both Cancel and OK are expected to leave it
    // empty.
    std::shared_ptr<ViewKit::State<std::optional<SpiceItem>>> editing =
        ViewKit::State<std::optional<SpiceItem>>::make(given);
    // Still empty after Cancel, and one entry after OK, so the size also shows that nothing was
    // handed back twice.
    std::vector<SpiceItem> returned;
    std::unique_ptr<ObservationDefinitionEditorView> dialog;

    void SetUp() override { open(); }
    // Replaces a dialog that is already open and reads the item as it is at that moment. A failing
    // ASSERT leaves only this function.
    void open() {
        dialog = std::make_unique<ObservationDefinitionEditorView>(
            given, SpiceObject::galileo, SpiceObject::saturn, std::nullopt, editing->binding(),
            [this](const SpiceItem& item) { returned.push_back(item); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QUndoStack* undo() const { return ViewKit::undoStack(dialog.get()); }
    // Acts like a user's choice. Setting the index from code does not emit activated, so the
    // signal is sent by hand. findText() gives -1 for a missing text, which the ASSERT stops
    // before it would clear the picker.
    static void choose(QComboBox* picker, const QString& text) {
        const int row = picker->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        picker->setCurrentIndex(row);
        emit picker->activated(row);
    }
    // Clicks the centre of the button's face instead of the widget's centre, which is where QTest
    // clicks when given no point.
    void pressOK() {
        auto* ok = dialog->okButton();
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->faceRect().center());
    }
};

} // namespace

TEST_F(ObservationEditorDialog, OpensOnTheItemWithOKDisabledAndNoFocus) {
    EXPECT_EQ(dialog->textField(F::name)->text(), "Phase");
    EXPECT_EQ(dialog->observablePicker()->currentText(), "Angle");
    EXPECT_EQ(dialog->targetPicker()->currentText(), "Titan");
    EXPECT_EQ(dialog->primaryPicker()->currentText(), QString::fromStdString(SpiceObject(SpiceObject::saturn).name()));
    EXPECT_EQ(dialog->framePicker()->currentText(),
              QString::fromStdString(SpiceFrame(SpiceFrame::iau_saturn).description()));
    QStringList observables;
    for (int i = 0; i < dialog->observablePicker()->count(); ++i)
        observables << dialog->observablePicker()->itemText(i);
    // Compares the order as well as the texts, with "None" first.
    EXPECT_EQ(observables, QStringList({"None", "Distance", "Angle", "Impact Speed", "SC Speed", "Longitude", "Latitude",
                                        "Semi-Major Axis", "Excentricity", "Inclination", "Altitude", "Sensitive Area",
                                        "Incidence Angle", "Height above Symmetry Plane"}));
    EXPECT_EQ(dialog->primaryPicker()->itemText(0), "None");
    EXPECT_EQ(dialog->targetPicker()->itemText(0), "None");
    EXPECT_EQ(dialog->observerPicker()->itemText(0), "None");
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    // A widget has the keyboard focus only in an active window, so without this wait the check for
    // no focus would pass without proving anything.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(dialog->focusedField(), std::nullopt);
    EXPECT_GE(dialog->form()->width(), ObservationDefinitionEditorView::minimumFormWidth);
    EXPECT_LE(dialog->form()->width(), ObservationDefinitionEditorView::maximumFormWidth);
    // Far wider than the form may become: the dialog grows, but the form stays within its maximum.
    dialog->resize(2000, dialog->height());
    EXPECT_LE(dialog->form()->width(), ObservationDefinitionEditorView::maximumFormWidth);

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(editing->value().has_value());
    EXPECT_TRUE(returned.empty());
}

// One dialog goes through the observables in turn, so rows must reappear as well as disappear: the
// target row is hidden for "Distance", shown for "Sensitive Area" and hidden again for the height.
TEST_F(ObservationEditorDialog, ShowsTheSpiceRowsTheObservableUses) {
    struct Case {
        QString observable;
        bool target, observer, frame;
    };
    const Case cases[] = {{"Distance", false, true, true},
                          {"Sensitive Area", true, false, false},
                          {"Height above Symmetry Plane", false, true, false},
                          {"Impact Speed", true, true, false},
                          {"Latitude", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.observable.toStdString());
        choose(dialog->observablePicker(), c.observable);
        EXPECT_EQ(dialog->isRowShown(dialog->targetPicker()), c.target);
        EXPECT_EQ(dialog->isRowShown(dialog->observerPicker()), c.observer);
        EXPECT_TRUE(dialog->isRowShown(dialog->primaryPicker()));
        EXPECT_EQ(dialog->isRowShown(dialog->framePicker()), c.frame);
    }
    // A target hidden with its row is still handed back.
    choose(dialog->observablePicker(), "Distance");
    pressOK();
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned.front().target, SpiceObject::titan);
    EXPECT_EQ(returned.front().observable, O::distance);
    // Saturn is still the primary body, so choosing the distance has replaced the degree sign by
    // Saturn's radius.
    EXPECT_EQ(returned.front().unitName, "RS");
}

TEST_F(ObservationEditorDialog, ReturnMovesTheFocusRoundTheTextFields) {
    // The pairs form a ring: the last field, the factor, leads back to the name.
    const std::pair<F, F> steps[] = {{F::name, F::symbol},
                                     {F::symbol, F::unitName},
                                     {F::unitName, F::valueFormat},
                                     {F::valueFormat, F::factor},
                                     {F::factor, F::name}};
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (const auto& [from, to] : steps) {
        // The focus is set anew for each pair, so one wrong step does not upset the ones after it.
        dialog->textField(from)->setFocus();
        QTest::keyClick(dialog->textField(from), Qt::Key_Return);
        EXPECT_EQ(dialog->focusedField(), to) << int(from);
    }
    // In a Qt dialog Return can press a default button, so the test also makes sure that the
    // dialog is still open and has returned nothing.
    EXPECT_TRUE(dialog->isVisible()) << "Return presses no button";
    EXPECT_TRUE(returned.empty());
}

TEST_F(ObservationEditorDialog, UndoesPickersUnderTheirNamesButNotTexts) {
    using Read = std::function<long long(const SpiceItem&)>;
    // Each choice differs from the given item, and each entry carries the text its undo step
    // should have. The pointers belong to the dialog now open.
    const std::tuple<QComboBox*, QString, QString, Read> cases[] = {
        {dialog->framePicker(), QString::fromStdString(SpiceFrame(SpiceFrame::j2000).description()), "Frame",
         [](const SpiceItem& i) { return (long long)i.frame.rawValue(); }},
        {dialog->targetPicker(), "Apex", "Target", [](const SpiceItem& i) { return i.target.rawValue(); }},
        {dialog->primaryPicker(), QString::fromStdString(SpiceObject(SpiceObject::jupiter).name()), "Primary Body",
         [](const SpiceItem& i) { return i.primary.rawValue(); }},
    };
    for (const auto& [picker, choice, name, read] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString before = picker->currentText();
        const long long value = read(dialog->model().definition());
        choose(picker, choice);
        // Makes sure the choice reached the model; otherwise the comparison after the undo would
        // hold without anything having been undone.
        EXPECT_NE(read(dialog->model().definition()), value);
        EXPECT_EQ(undo()->undoText(), name);
        // Takes the choice back in both the picker and the model, so the next case starts with
        // this property as given.
        undo()->undo();
        EXPECT_EQ(picker->currentText(), before);
        EXPECT_EQ(read(dialog->model().definition()), value);
    }
    const int steps = undo()->count();
    QTest::keyClicks(dialog->textField(F::name), "x");
    EXPECT_EQ(undo()->count(), steps);

    dialog->textField(F::factor)->setFocus();
    // With the old text selected, the typed "2" replaces it instead of being added to it.
    dialog->textField(F::factor)->selectAll();
    QTest::keyClicks(dialog->textField(F::factor), "2");
    // Return finishes the entry. Unlike typing in the name, this leaves an undo step, called
    // "Factor".
    QTest::keyClick(dialog->textField(F::factor), Qt::Key_Return);
    EXPECT_EQ(undo()->undoText(), "Factor");
    EXPECT_DOUBLE_EQ(dialog->model().definition().unit, 2.0);
}

TEST_F(ObservationEditorDialog, OKKeepsTheIdentityAndTheFormatIsAcceptedAsTyped) {
    auto* format = dialog->textField(F::valueFormat);
    format->selectAll();
    // "%s" does not format a number. The field accepts it, and its tooltip tells which format is
    // used for printing instead.
    QTest::keyClicks(format, "%s");
    EXPECT_TRUE(format->toolTip().contains("prints as %.1f")) << format->toolTip().toStdString();
    format->selectAll();
    // A usable format with text after it brings no such note, so the tooltip must have been
    // updated since the last entry.
    QTest::keyClicks(format, "%.3f km");
    EXPECT_FALSE(format->toolTip().contains("%.1f"));
    format->selectAll();
    // Left in the field when OK is pressed, to show that the format is handed back exactly as
    // typed, neither refused nor replaced.
    QTest::keyClicks(format, "%n");
    pressOK();
    EXPECT_FALSE(editing->value().has_value());
    ASSERT_EQ(returned.size(), 1u);
    const auto& edited = returned.front();
    EXPECT_EQ(edited.valueFormat, "%n");
    // The identity and the values not edited here must come back as they were given, so that the
    // receiver can match the result to its item.
    EXPECT_EQ(edited.uuid, given.uuid);
    EXPECT_EQ(edited.id, given.id);
    EXPECT_EQ(edited.origin, given.origin);
    EXPECT_EQ(edited.scPosition, given.scPosition);
    EXPECT_EQ(edited.impactSpeed, given.impactSpeed);
}

TEST_F(ObservationEditorDialog, ALoadedTargetOutsideItsListStaysShown) {
    given.primary = SpiceObject::jupiter; // Titan is no moon of Jupiter
    // SetUp() has already opened a dialog on the item with Saturn as primary; only a new one sees
    // the change.
    open();
    EXPECT_EQ(dialog->targetPicker()->currentText(), "Titan");
    EXPECT_EQ(dialog->observerPicker()->currentText(),
              QString::fromStdString(SpiceObject(SpiceObject::galileo).name()));
}

// The dialog can be given another item while it is open. Fields and rows then follow the new item
// and the undo steps of the former one are dropped, but the dialog still counts as changed.
TEST_F(ObservationEditorDialog, AnotherItemReloadsTheModelAndEmptiesTheUndoHistory) {
    choose(dialog->framePicker(), QString::fromStdString(SpiceFrame(SpiceFrame::j2000).description()));
    ASSERT_EQ(undo()->count(), 1);
    SpiceItem other = given;
    // A new UUID makes this a different item and not a newer state of the same one.
    other.uuid = Support::UUID();
    other.name = "Distance to Saturn";
    other.observable = O::distance;
    dialog->setDefinition(other);
    EXPECT_EQ(undo()->count(), 0);
    EXPECT_EQ(dialog->textField(F::name)->text(), "Distance to Saturn");
    // The new item is a distance, which has no target row, so the rows are rebuilt along with the
    // texts.
    EXPECT_FALSE(dialog->isRowShown(dialog->targetPicker()));
    EXPECT_TRUE(dialog->okButton()->isEnabled()) << "the first change stays counted";
    pressOK();
    ASSERT_EQ(returned.size(), 1u);
    // OK hands back the item loaded last, not the one the dialog was opened with.
    EXPECT_EQ(returned.front().uuid, other.uuid);
}

TEST_F(ObservationEditorDialog, ShowsAnAlertWithItsTitleAndMessageUntilOK) {
    struct Case {
        std::optional<std::string> message;
    };
    for (const auto& c : {Case{std::string("The body is unknown.")}, Case{std::nullopt}}) {
        SCOPED_TRACE(c.message.value_or("no message"));
        // The content is set before the flag, so it is in place when the flag brings up the box.
        dialog->model().alert.set(InstrumentAlert{Support::UUID(), "No SPICE kernel", c.message});
        dialog->model().presentAlert.set(true);
        auto* box = dialog->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "No SPICE kernel");
        // A missing message becomes an empty informative text, while the title is shown either
        // way.
        EXPECT_EQ(box->informativeText(), QString::fromStdString(c.message.value_or("")));
        // Closing the box clears both the flag and the alert, so the next pass sets them afresh.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog->model().presentAlert());
        EXPECT_FALSE(dialog->model().alert().has_value());
        EXPECT_FALSE(dialog->okButton()->isEnabled()) << "an alert is no edit";
        // The box does not have to be gone right after the click. Waiting for it keeps the next
        // pass's findChild() from finding the old box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<QMessageBox*>() == nullptr; }));
    }
}
