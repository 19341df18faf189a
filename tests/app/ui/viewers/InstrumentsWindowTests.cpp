// The "Instruments" window as corvale-app wires it: reached from its address
// and from the Product menu, it shows the instrument editor for the current
// document's spectrometer, else for the built-in Tavo one, offscreen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "../SampleDocument.hpp"
#include "../WiredApplication.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionsView.hpp"
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/electrodes/ElectrodesDefinitionView.hpp"
#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"
#include "InstrumentsUI/navigation/PendingPageView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionsView.hpp"
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"
#include "InstrumentsUI/sensor/SensorDefinitionsView.hpp"
#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/spectrometer/SpectrometerDefinitionsView.hpp"
#include "InstrumentsUI/spectrum/SpectrumDefinitionsView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "InstrumentsUI/views/InstrumentView.hpp"
#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "app/appmodel/AppWindows.hpp"
#include "app/project/Project.hpp"
#include "app/ui/viewers/InstrumentsWindow.hpp"
#include "viewkit/buttons/IconButtonStyle.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/text/SearchTextField.hpp"

using namespace Corvale;

namespace {

// Null when no Instruments window is open or its content is another widget. Bringing the window up
// can replace the editor, so callers fetch it again afterwards instead of keeping the pointer.
InstrumentsUI::InstrumentView* editorOf(ViewerWindows& viewers) {
    auto* window = viewers.instrumentsWindow();
    return window ? qobject_cast<InstrumentsUI::InstrumentView*>(window->content()) : nullptr;
}

// Selects the page in the open editor and returns the navigation, from which the caller reads
// page(). The Instruments window must already be open, as the editor is dereferenced unchecked. A
// name that matches no entry leaves the current page in place.
InstrumentsUI::InstrumentNavigationView* showPage(ViewerWindows& viewers, InstrumentsUI::SettingsPage::Name name) {
    auto* navigation = editorOf(viewers)->navigation();
    for (const auto& entry : InstrumentsUI::pageList())
        if (entry.page.name == name) navigation->select(entry.page);
    return navigation;
}

// Types into the named row's line edit and commits with Return.
void typeInto(QWidget* page, const QString& label, const QString& text, int index = 0) {
    // The label must name a row on the page. The row's control is either the line edit itself or a
    // container holding several, and index picks among those.
    QWidget* row = InstrumentsUI::rowControl(page, label);
    auto* field =
        qobject_cast<QLineEdit*>(row) ? qobject_cast<QLineEdit*>(row) : row->findChildren<QLineEdit*>().value(index);
    // An index beyond the row's line edits gives null from value() and ends here. The assertion
    // leaves only this helper, so the calling test records the failure and goes on.
    ASSERT_NE(field, nullptr) << label.toStdString();
    field->setFocus();
    // Selecting everything lets the single Backspace empty the field, so the typed text replaces
    // the old value instead of being added to it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Picks an entry by its text as a user would. As in typeInto, the row may be the control itself or
// contain it, and a failed assertion returns to the calling test.
void chooseIn(QWidget* page, const QString& label, const QString& text) {
    QWidget* row = InstrumentsUI::rowControl(page, label);
    auto* box = qobject_cast<QComboBox*>(row) ? qobject_cast<QComboBox*>(row) : row->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr) << label.toStdString();
    // The match is exact and case-sensitive, and a missing text gives -1, which the next assertion
    // catches.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    // Setting the index in code emits currentIndexChanged but not activated, which Qt keeps for
    // user choices. Emitting it by hand reaches handlers that listen for the user's choice.
    emit box->activated(index);
}

// The application with a sample document on disk, not yet open.
struct InstrumentsWindowApp : ::testing::Test {
    // Members are built in declaration order and destroyed in reverse. The directory comes first
    // because the sample is written into it, and it outlives the application that works there.
    QTemporaryDir directory;
    const QString file = SampleDocument::write(directory);
    // After the sample is written: its import had a reference database of its own.
    SampleImport::ReferenceDatabase database;
    // Last, so that the reference database exists before the application starts and until after it
    // is gone.
    WiredApplication app{directory};

    // The window opened from its address, with its editor.
    static void show(InstrumentsUI::InstrumentView& editor, InstrumentsUI::SettingsPage::Name name) {
        // The same selection as showPage, for a test that already holds its editor.
        for (const auto& entry : InstrumentsUI::pageList())
            if (entry.page.name == name) editor.navigation()->select(entry.page);
    }
    static void pressOK(ViewKit::PrimaryButton* ok) {
        // Without a position the click would land on the centre of the widget. It is aimed at the
        // centre of the button's face instead, which may lie elsewhere.
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->faceRect().center());
    }

    // Null when the address does not open, when no window results or when the window is not
    // exposed in time, so callers assert on the result before using it.
    InstrumentsUI::InstrumentView* openFromAddress() {
        // The parsed address is dereferenced, so it must name a known window.
        if (!AppWindows::open(*AppWindows::fromURL("viewCorvaleWindow://InstrumentsView"))) return nullptr;
        auto* window = app.viewers.instrumentsWindow();
        return window && QTest::qWaitForWindowExposed(window) ? editorOf(app.viewers) : nullptr;
    }
};

} // namespace

TEST_F(InstrumentsWindowApp, OpensTheEditorOfTheCurrentSpectrometerElseTavo) {
    // Without a document the address opens the built-in Tavo definition.
    auto* editor = openFromAddress();
    ASSERT_NE(editor, nullptr);
    // With no current document the window falls back to the built-in definition.
    EXPECT_EQ(editor->model().spectrometerID(), Instruments::BuiltInIdentifier::tavo());
    EXPECT_EQ(editor->model().selectedFamily(), "TAVO");
    EXPECT_FALSE(editor->model().presentAlert()) << "loaded from the reference database";

    // With a document its spectrometer's, from the Product menu.
    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    auto* item = WiredApplication::menuItem(*window->menuBar(), "Product", "Instruments");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The window is already open, so the menu item brings it forward, and activation arrives
    // through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.viewers.instrumentsWindow()->isActiveWindow(); }));
    // Fetched again because the document's spectrometer may have brought a new editor, leaving the
    // earlier pointer stale.
    editor = editorOf(app.viewers);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().spectrometerID(), window->document()->project()->spectrometerUUID.read());

    // The user searches, chooses a setting, then edits and saves on the Instrument page.
    auto* navigation = editor->navigation();
    QTest::keyClicks(navigation->searchField()->textField(), "gain");
    ASSERT_FALSE(navigation->rows().empty());
    // Searching narrows the rows to matches, with the page that holds the gain settings first.
    EXPECT_EQ(navigation->rows().front().name, InstrumentsUI::SettingsPage::Name::ionSensor);
    auto* list = navigation->list();
    // The list lays out its rows later, and until then the row has no valid rectangle to click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(1, 0)).isValid(); }));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself. Row 1 is the second match and must lead to the same page as the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_NE(qobject_cast<InstrumentsUI::SensorDefinitionsView*>(navigation->page()), nullptr);
    // The window takes its title from the page shown.
    EXPECT_EQ(app.viewers.instrumentsWindow()->windowTitle(), "Ion Sensor");

    // The first entry of the page list is the Instrument page, which carries the save button.
    navigation->select(InstrumentsUI::pageList().front().page);
    auto* page = qobject_cast<InstrumentsUI::InstrumentSelectionView*>(navigation->page());
    ASSERT_NE(page, nullptr);
    // The edit goes straight into the model, so this part tests saving and not the name field.
    editor->model().name.set("Tavo edited");
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->model().instrumentDidChange());
    EXPECT_FALSE(editor->model().presentAlert());
    // A second view model with the same identifier loads the instrument for itself, so the name it
    // reads comes from what was saved and not from the editor's memory.
    InstrumentsUI::InstrumentViewModel reread(editor->model().spectrometerID(), false,
                                              ViewKit::Binding<bool>::constant(true));
    reread.loadInstrument();
    EXPECT_EQ(reread.name(), "Tavo edited");

    // Saved, the window closes without asking.
    EXPECT_TRUE(app.viewers.instrumentsWindow()->close());
}

// Unsaved edits hold the editor in place when the window is brought up for a document with another
// spectrometer. Once they are saved, the next bring-up replaces the editor.
TEST_F(InstrumentsWindowApp, KeepsUnsavedEditsWhenBroughtUpForAnotherDocument) {
    // A QPointer, because the editor is expected to be destroyed later in the test and its
    // becoming null is what shows it.
    QPointer<InstrumentsUI::InstrumentView> edited = openFromAddress();
    ASSERT_TRUE(edited);
    edited->model().name.set("Tavo edited");

    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    // Gives the document a spectrometer other than the Tavo one being edited, so that bringing the
    // window up has a reason to switch.
    window->document()->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::qor());
    auto* item = WiredApplication::menuItem(*window->menuBar(), "Product", "Instruments");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.viewers.instrumentsWindow()->isActiveWindow(); }));
    // The very same editor object is still there, not a new one filled with the same values.
    ASSERT_EQ(editorOf(app.viewers), edited.data());
    EXPECT_EQ(edited->model().name(), "Tavo edited");

    // Saved, the next bring-up shows the document's instrument.
    edited->model().save();
    // With no changes left, nothing holds the editor back at the next bring-up.
    EXPECT_FALSE(edited->model().instrumentDidChange());
    window->document()->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::qor());
    item->trigger();
    // Waits for the old editor to be destroyed. Only then is the window's content fetched again,
    // and it must be a different editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edited; }));
    auto* editor = editorOf(app.viewers);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().spectrometerID(), Instruments::BuiltInIdentifier::qor());
}

// Adds a waveform through two nested sheets and removes it again. Nothing is saved here, so the
// checks read the editor's live model.
TEST(InstrumentsWindow, EditsAuxiliaryWaveformsAndTheirGridsOnTheAuxiliaryDataPage) {
    QTemporaryDir directory;
    WiredApplication app(directory);
    ASSERT_TRUE(AppWindows::open(*AppWindows::fromURL("viewCorvaleWindow://InstrumentsView")));
    auto* editor = editorOf(app.viewers);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.viewers.instrumentsWindow()));
    auto& model = editor->model();
    // Counts are compared with this one, so the test does not depend on how many waveforms the
    // built-in definition has.
    const auto before = model.auxiliaryDefinitions().size();

    // The user searches for a grid setting and lands on the Auxiliary Data page.
    auto* navigation = editor->navigation();
    QTest::keyClicks(navigation->searchField()->textField(), "grid position");
    ASSERT_FALSE(navigation->rows().empty());
    // The first match stands for the setting that was searched for, and selecting it opens the
    // page it belongs to.
    navigation->select(navigation->rows().front());
    auto* page = qobject_cast<InstrumentsUI::AuxiliaryDefinitionsView*>(navigation->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.viewers.instrumentsWindow()->windowTitle(), "Auxiliary Data");

    // A new waveform with a triangle grid sensor.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    auto* sheet = page->editor();
    ASSERT_NE(sheet, nullptr);
    // The sheet must be on screen before it is sent keys and clicks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // The selected text is replaced by the first key typed, so a name already in the field does
    // not end up in front of the new one.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), "Grid Sensor");
    // The type picker is used on the features tab, so that tab is brought up first.
    sheet->selectTab(InstrumentsUI::AuxiliaryDefinitionEditorView::Tab::features);
    ASSERT_TRUE(sheet->featureTypePicker()->choose("Triangular Feature"));
    // Its middle grid moved to 12 mm.
    sheet->model().gridID.set(sheet->model().grids()[1]->id());
    QTest::mouseClick(sheet->gridList()->bar()->button(0), Qt::LeftButton);
    auto* gridEditor = sheet->gridEditor();
    ASSERT_NE(gridEditor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gridEditor));
    // As with the name, the typed position replaces the value already in the field.
    gridEditor->positionField()->selectAll();
    QTest::keyClicks(gridEditor->positionField(), "12");
    QTest::keyClick(gridEditor->positionField(), Qt::Key_Return);
    // The grid editor is accepted before the sheet that holds the grid, so the new position is
    // part of the waveform when the sheet is accepted in turn.
    QTest::mouseClick(gridEditor->okButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);

    ASSERT_EQ(model.auxiliaryDefinitions().size(), before + 1);
    // The page selects the row it has just added, so the selection leads to the new waveform.
    const auto added = model.auxiliaryDefinitionRow(page->selectedRowID());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->definition().name, "Grid Sensor");
    ASSERT_TRUE(added->definition().gridSensorDefinition);
    const auto& grids = added->definition().gridSensorDefinition->grids;
    // Still three grids: the list's button opened the chosen grid for editing and did not add a
    // fourth.
    ASSERT_EQ(grids.size(), 3u);
    EXPECT_EQ(grids[1].name, "Middle Grid");
    // The field takes millimetres and the definition keeps metres: 12 typed becomes 0.012.
    EXPECT_DOUBLE_EQ(grids[1].position.value, 0.012);
    EXPECT_TRUE(model.instrumentDidChange());
    EXPECT_TRUE(model.instrumentChanges().auxDefinitionsDidChange);

    // Removed again with the minus button.
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    // The new row was still selected, so the minus button removed that one and the count is back
    // where it started.
    EXPECT_EQ(model.auxiliaryDefinitions().size(), before);
}

// Edits three definition pages in turn, saves once and reads the instrument back through a second
// view model. An edit lost on changing page or on saving shows up in the checks at the end.
TEST(InstrumentsWindow, EachDefinitionPageEditsTheInstrument) {
    QTemporaryDir directory;
    // Declared before the application so that it exists first and is destroyed last.
    SampleImport::ReferenceDatabase database;
    WiredApplication app(directory);
    // The project's folder of conversion tables.
    QTemporaryDir tables;
    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // the folder is used. This test relies only on the file's name, which is the text the picker
    // offers.
    std::ofstream(tables.filePath("FM1").toStdString()) << "x";
    // A static setting that would outlast this test, so it is cleared again at the end.
    Waveforms::ConversionTable::setTablesDirectory(tables.path().toStdString());
    ASSERT_TRUE(AppWindows::open(*AppWindows::fromURL("viewCorvaleWindow://InstrumentsView")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.viewers.instrumentsWindow()));
    auto& model = editorOf(app.viewers)->model();
    using Name = InstrumentsUI::SettingsPage::Name;

    // Spectrometer: the name, the stretch and the polarity.
    auto* navigation = showPage(app.viewers, Name::spectrometer);
    auto* spectrometer = qobject_cast<InstrumentsUI::SpectrometerDefinitionsView*>(navigation->page());
    ASSERT_NE(spectrometer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(spectrometer));
    auto* name = qobject_cast<QLineEdit*>(InstrumentsUI::rowControl(spectrometer, "Name"));
    name->selectAll();
    QTest::keyClicks(name, "Tavo pages");
    chooseIn(spectrometer, "Stretch Dependence", "Fix");
    // The field's unit is a billionth of the stored one: 500 typed here is read back as 5e-7.
    typeInto(spectrometer, "Stretch", "500");
    chooseIn(spectrometer, "Polarity", "Dual Polarity");

    // Ion Sensor: a multiplier with two dynodes fewer, a gain stage added; pictures for two types.
    navigation = showPage(app.viewers, Name::ionSensor);
    auto* sensor = qobject_cast<InstrumentsUI::SensorDefinitionsView*>(navigation->page());
    ASSERT_NE(sensor, nullptr);
    // The page must be visible before its picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->isVisible(); }));
    chooseIn(sensor, "Ion Sensor Type", "MCP");
    const QPixmap mcp = sensor->grab();
    chooseIn(sensor, "Ion Sensor Type", "Multiplier");
    const QPixmap multiplier = sensor->grab();
    EXPECT_FALSE(mcp.isNull());
    // The pixmaps are converted because QImage compares pixel contents. The null check before it
    // rules out a difference that comes from an empty picture.
    EXPECT_NE(mcp.toImage(), multiplier.toImage()) << "the multiplier shows its brand and dynodes";
    typeInto(sensor, "Dynodes #", "12");
    // A click toggles the box, so it is clicked only when the gain stage is off.
    if (!model.isGainStage()) InstrumentsUI::rowControl(sensor, "Uses Gain Stage")->findChild<QCheckBox*>()->click();
    // Counted after the switch, so that only the stage added below makes the difference of one.
    const size_t stages = model.gainStageDefinitions().size();
    QTest::mouseClick(sensor->list()->bar()->button(0), Qt::LeftButton);
    ASSERT_TRUE(sensor->sheet());
    // The sheet has labelled rows like a page, so the same helper works on it.
    typeInto(sensor->sheet(), "Gain", "42");
    QTest::mouseClick(sensor->sheet()->okButton(), Qt::LeftButton);
    ASSERT_EQ(model.gainStageDefinitions().size(), stages + 1);

    // Spectrum Data: a reference time, and a table added to the folder after the page was first shown.
    navigation = showPage(app.viewers, Name::spectrumData);
    auto* spectrum = qobject_cast<InstrumentsUI::SpectrumDefinitionsView*>(navigation->page());
    ASSERT_NE(spectrum, nullptr);
    chooseIn(spectrum, "Reference Time", "Trigger Time");
    std::ofstream(tables.filePath("FM2").toStdString()) << "x";
    // The picker keeps the tables it found when the page was shown, so a file added since is not
    // offered yet.
    EXPECT_EQ(spectrum->conversionTablePicker()->findText("FM2"), -1);
    // Leaving the page and coming back makes it look at the folder again.
    showPage(app.viewers, Name::ionSensor);
    navigation = showPage(app.viewers, Name::spectrumData);
    // The page is taken from the navigation again, as the pointer from the earlier visit may no
    // longer be the page shown.
    spectrum = qobject_cast<InstrumentsUI::SpectrumDefinitionsView*>(navigation->page());
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum->isVisible(); }));
    // Switching the gain stage off must not discard its definitions: the check after rereading
    // still expects stages + 1.
    model.isGainStage.set(false);
    chooseIn(spectrum, "Conversion Method", "Table");
    // Fails in the helper if the page has not picked up the new file.
    chooseIn(spectrum, "Conversion Table", "FM2");

    // Saved and read again, every page's edit is in the instrument.
    navigation->select(InstrumentsUI::pageList().front().page);
    auto* instrument = qobject_cast<InstrumentsUI::InstrumentSelectionView*>(navigation->page());
    ASSERT_NE(instrument, nullptr);
    QTest::mouseClick(instrument->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(model.presentAlert());
    // Loads the saved instrument independently of the editor, so the values below have been
    // through storage.
    InstrumentsUI::InstrumentViewModel reread(model.spectrometerID(), false, ViewKit::Binding<bool>::constant(true));
    reread.loadInstrument();
    EXPECT_EQ(reread.name(), "Tavo pages");
    EXPECT_DOUBLE_EQ(reread.stretchParameter(), 5e-7);
    EXPECT_EQ(reread.polarity(), Support::Polarity::dual);
    EXPECT_EQ(reread.sensorType(), Instruments::SensorType::multiplier);
    EXPECT_EQ(reread.dynodesNumber(), 12);
    // Stops the test on a wrong count, since the next line reads the last element and needs one to
    // exist.
    ASSERT_EQ(reread.gainStageDefinitions().size(), stages + 1);
    // 42 has an exact float value, so plain equality is enough.
    EXPECT_EQ(reread.gainStageDefinitions().back()->definition().gain, 42.0f);
    EXPECT_EQ(reread.referenceTime(), Instruments::ReferenceTime::triggerTime);
    EXPECT_EQ(reread.rawSpectrumConversionTable(), "FM2");
    // Clears the static folder setting, so later tests in this process do not look in the
    // temporary directory that is about to be removed.
    Waveforms::ConversionTable::setTablesDirectory(std::nullopt);
    // With everything saved, the window agrees to close.
    EXPECT_TRUE(app.viewers.instrumentsWindow()->close());
}

// Adds an electrode and an observation parameter through their editors. Nothing is saved, so the
// live model and its change flags are what is checked.
TEST_F(InstrumentsWindowApp, EditsElectrodesAndObservationParametersOnTheirPages) {
    auto* editor = openFromAddress();
    ASSERT_NE(editor, nullptr);
    auto& model = editor->model();

    // Electrodes: add one through the editor sheet.
    show(*editor, InstrumentsUI::SettingsPage::Name::electrodes);
    auto* electrodes = qobject_cast<InstrumentsUI::ElectrodesDefinitionView*>(editor->navigation()->page());
    ASSERT_NE(electrodes, nullptr);
    const size_t electrodeCount = model.electrodeDefinitions().size();
    QTest::mouseClick(electrodes->list()->addButton(), Qt::LeftButton);
    ASSERT_NE(electrodes->editor(), nullptr);
    // The add button opens the editor at once for an electrode, and it must be on screen before it
    // is typed into.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(electrodes->editor()));
    electrodes->editor()->nameField()->clear();
    QTest::keyClicks(electrodes->editor()->nameField(), "Grid");
    pressOK(electrodes->editor()->okButton());
    // The electrode joins the list once OK is pressed. It goes to the end and becomes the selected
    // row.
    ASSERT_EQ(model.electrodeDefinitions().size(), electrodeCount + 1);
    EXPECT_EQ(model.electrodeDefinitions().back()->definition().name, "Grid");
    EXPECT_EQ(electrodes->selectedRowID(), model.electrodeDefinitions().back()->id());

    // Observation parameters: add one, then make it a distance in the editor.
    show(*editor, InstrumentsUI::SettingsPage::Name::observations);
    auto* observations = qobject_cast<InstrumentsUI::ObservationDefinitionsView*>(editor->navigation()->page());
    ASSERT_NE(observations, nullptr);
    auto* spice = observations->needsSpiceDataSwitch();
    // On its box: a check box takes clicks on its box and label only.
    if (!model.needsSpiceData()) QTest::mouseClick(spice, Qt::LeftButton, {}, QPoint(8, spice->height() / 2));
    // The list of observation parameters is used only after the switch has revealed its sections.
    ASSERT_TRUE(observations->showsSpiceSections());
    QTest::mouseClick(observations->list()->addButton(), Qt::LeftButton);
    // Adding takes effect at once here, unlike for electrodes: the new row is selected with no
    // dialog, and the edit button opens the editor for it.
    const auto added = observations->selectedRowID();
    // Must hold a value, as it is dereferenced below to check that the edited item is the added
    // one.
    ASSERT_TRUE(added);
    QTest::mouseClick(observations->list()->editButton(), Qt::LeftButton);
    auto* dialog = observations->editor();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* picker = dialog->observablePicker();
    const int distance = picker->findText("Distance");
    ASSERT_GE(distance, 0);
    picker->setCurrentIndex(distance);
    // As in chooseIn, activated is emitted by hand because setting the index does not emit it. The
    // picker is already at hand here, so no row has to be looked up.
    emit picker->activated(distance);
    pressOK(dialog->okButton());
    const auto& item = model.orbitObservables().back()->item();
    // The same identifier shows that the dialog changed the added item in place and did not create
    // another.
    EXPECT_EQ(item.uuid, *added);
    EXPECT_EQ(item.observable, Spice::SpiceItem::Observable::distance);
    // Rows follow the model's order, so the last parameter is at size - 1: with three of them, row
    // 2. Its text joins the name and the chosen observable.
    EXPECT_EQ(observations->list()->list()->item(int(model.orbitObservables().size()) - 1)->text().toStdString(),
              item.name + ": Distance");
    // Each page raises its own change flag, so both must be set after the two edits.
    EXPECT_TRUE(model.instrumentChanges().electrodeDefinitionsDidChange);
    EXPECT_TRUE(model.instrumentChanges().spiceDefinitionsDidChange);
}
