// The "Instruments" window as corvale-app wires it: reached from its address
// and from the Product menu, it shows the instrument editor for the current
// document's spectrometer, else for the built-in Tavo one, offscreen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/electrodes/DefinitionListView.hpp"
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/electrodes/ElectrodesDefinitionView.hpp"
#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"
#include "InstrumentsUI/navigation/PendingPageView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionsView.hpp"
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/InstrumentView.hpp"
#include "../SampleDocument.hpp"
#include "../WiredApplication.hpp"
#include "app/appmodel/AppWindows.hpp"
#include "app/project/Project.hpp"
#include "app/ui/viewers/InstrumentsWindow.hpp"
#include "viewkit/IconButtonStyle.hpp"
#include "viewkit/SearchTextField.hpp"
#include "viewkit/Styles.hpp"

using namespace Corvale;

namespace {

InstrumentsUI::InstrumentView* editorOf(ViewerWindows& viewers) {
    auto* window = viewers.instrumentsWindow();
    return window ? qobject_cast<InstrumentsUI::InstrumentView*>(window->content()) : nullptr;
}

// The application with a sample document on disk, not yet open.
struct InstrumentsWindowApp : ::testing::Test {
    QTemporaryDir directory;
    const QString file = SampleDocument::write(directory);
    // After the sample is written: its import had a reference database of its own.
    SampleImport::ReferenceDatabase database;
    WiredApplication app{directory};

    // The window opened from its address, with its editor.
    static void show(InstrumentsUI::InstrumentView& editor, InstrumentsUI::SettingsPage::Name name) {
        for (const auto& entry : InstrumentsUI::pageList())
            if (entry.page.name == name) editor.navigation()->select(entry.page);
    }
    static void pressOK(ViewKit::PrimaryButton* ok) {
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->faceRect().center());
    }

    InstrumentsUI::InstrumentView* openFromAddress() {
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
    EXPECT_EQ(editor->model().spectrometerID(), Instruments::BuiltInIdentifier::tavo());
    EXPECT_EQ(editor->model().selectedFamily(), "TAVO");
    EXPECT_FALSE(editor->model().presentAlert()) << "loaded from the reference database";

    // With a document its spectrometer's, from the Product menu.
    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    auto* item = WiredApplication::menuItem(*window->menuBar(), "Product", "Instruments");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.viewers.instrumentsWindow()->isActiveWindow(); }));
    editor = editorOf(app.viewers);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().spectrometerID(), window->document()->project()->spectrometerUUID.read());

    // The user searches, chooses a setting, then edits and saves on the Instrument page.
    auto* navigation = editor->navigation();
    QTest::keyClicks(navigation->searchField()->textField(), "gain");
    ASSERT_FALSE(navigation->rows().empty());
    EXPECT_EQ(navigation->rows().front().name, InstrumentsUI::SettingsPage::Name::ionSensor);
    auto* list = navigation->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(1, 0)).isValid(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_NE(qobject_cast<InstrumentsUI::PendingPageView*>(navigation->page()), nullptr);
    EXPECT_EQ(app.viewers.instrumentsWindow()->windowTitle(), "Ion Sensor");

    navigation->select(InstrumentsUI::pageList().front().page);
    auto* page = qobject_cast<InstrumentsUI::InstrumentSelectionView*>(navigation->page());
    ASSERT_NE(page, nullptr);
    editor->model().name.set("Tavo edited");
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->model().instrumentDidChange());
    EXPECT_FALSE(editor->model().presentAlert());
    InstrumentsUI::InstrumentViewModel reread(editor->model().spectrometerID(), false,
                                              ViewKit::Binding<bool>::constant(true));
    reread.loadInstrument();
    EXPECT_EQ(reread.name(), "Tavo edited");

    // Saved, the window closes without asking.
    EXPECT_TRUE(app.viewers.instrumentsWindow()->close());
}

TEST_F(InstrumentsWindowApp, KeepsUnsavedEditsWhenBroughtUpForAnotherDocument) {
    QPointer<InstrumentsUI::InstrumentView> edited = openFromAddress();
    ASSERT_TRUE(edited);
    edited->model().name.set("Tavo edited");

    QPointer<DocumentWindow> window = app.openLoaded(file);
    ASSERT_TRUE(window);
    window->document()->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::qor());
    auto* item = WiredApplication::menuItem(*window->menuBar(), "Product", "Instruments");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.viewers.instrumentsWindow()->isActiveWindow(); }));
    ASSERT_EQ(editorOf(app.viewers), edited.data());
    EXPECT_EQ(edited->model().name(), "Tavo edited");

    // Saved, the next bring-up shows the document's instrument.
    edited->model().save();
    EXPECT_FALSE(edited->model().instrumentDidChange());
    window->document()->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::qor());
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edited; }));
    auto* editor = editorOf(app.viewers);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().spectrometerID(), Instruments::BuiltInIdentifier::qor());
}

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(electrodes->editor()));
    electrodes->editor()->nameField()->clear();
    QTest::keyClicks(electrodes->editor()->nameField(), "Grid");
    pressOK(electrodes->editor()->okButton());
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
    ASSERT_TRUE(observations->showsSpiceSections());
    QTest::mouseClick(observations->list()->addButton(), Qt::LeftButton);
    const auto added = observations->selectedRowID();
    ASSERT_TRUE(added);
    QTest::mouseClick(observations->list()->editButton(), Qt::LeftButton);
    auto* dialog = observations->editor();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* picker = dialog->observablePicker();
    const int distance = picker->findText("Distance");
    ASSERT_GE(distance, 0);
    picker->setCurrentIndex(distance);
    emit picker->activated(distance);
    pressOK(dialog->okButton());
    const auto& item = model.orbitObservables().back()->item();
    EXPECT_EQ(item.uuid, *added);
    EXPECT_EQ(item.observable, Spice::SpiceItem::Observable::distance);
    EXPECT_EQ(observations->list()->list()->item(int(model.orbitObservables().size()) - 1)->text().toStdString(),
              item.name + ": Distance");
    EXPECT_TRUE(model.instrumentChanges().electrodeDefinitionsDidChange);
    EXPECT_TRUE(model.instrumentChanges().spiceDefinitionsDidChange);
}
