/*
 * Drives the settings window and its pages with synthetic clicks and keys and checks what reaches
 * the stored preferences. The window tests cover the sidebar: searching, choosing rows, the hidden
 * developer page and the page's place beside the list. The page tests build a single page, act on
 * its widgets and read the result back from a preference manager whose store lives in memory. Some
 * tests put their own function in place of a chooser or link handler; these hooks are static, so a
 * test that sets one clears it before it ends. Updates that arrive through the event loop are
 * waited for.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "app/ui/menu/MainMenu.hpp"
#include "app/ui/settings/SettingsAccountsView.hpp"
#include "app/ui/settings/SettingsAppearanceView.hpp"
#include "app/ui/settings/SettingsGeneralView.hpp"
#include "app/ui/settings/SettingsHKConfigDialogView.hpp"
#include "app/ui/settings/SettingsInstrumentTabView.hpp"
#include "app/ui/settings/SettingsInstrumentsView.hpp"
#include "app/ui/settings/SettingsLocationsView.hpp"
#include "app/ui/settings/SettingsSpiceView.hpp"
#include "app/ui/settings/SettingsView.hpp"
#include "qt/SidebarUser.hpp"
#include "remote-client/ui/HaldenAccountsView.hpp"
#include "viewkit/buttons/ExternalLink.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/windows/UndoProvider.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using Name = SettingsPage::Name;

namespace {

// The manager is built from the store, so the store has to be declared first. Each instance has a
// store of its own, so no test sees another's settings.
struct Settings {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store};
};

// A shown and active settings window.
struct WindowTest : ::testing::Test, Settings {
    // Settings is a base class, so the manager exists before the window is built on it and
    // outlives it when the fixture is torn down.
    std::unique_ptr<SettingsView> window = std::make_unique<SettingsView>(&manager);

    void SetUp() override {
        window->show();
        window->activateWindow();
        // Being shown is not enough: the window responds to F12 only while it is active. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The texts are put together from the same runs the list draws, and a setting's row is
    // indented by two spaces, as in "  Theme". Tests name rows by these texts.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (size_t i = 0; i < window->rows().size(); ++i)
            texts.push_back(SidebarUser::rowText(window->titleRuns(i), window->rows()[i].entry.isSetting));
        return texts;
    }

    static void pressF12(QWidget* window) { SidebarUser::pressF12(window); }

    // The row texts are collected anew for each click, so the position fits the current filter.
    // Searching for a row that is filtered out has no position to click.
    void clickRow(const std::string& text) { SidebarUser::clickRow(window->list(), rowTexts(), text); }
};

// The same call builds stored and expected values. Colour and range are fixed, so configurations
// differ by key and label alone.
HKChannelConfig config(const std::string& key, const std::string& label) {
    return {key, label, {0.2, 0.4, 0.6, 1}, DataPlot::PlotRange(-3, 7)};
}

} // namespace

TEST_F(WindowTest, SearchFiltersPagesAndSettings) {
    using Texts = std::vector<std::string>;
    // Matching ignores case and looks anywhere in the name: "e" leaves out Accounts and Locations,
    // which have none. A page stays when only one of its settings matches, as Appearance does for
    // "THEME". A single space is searched for as it is and matches no row. "dev" finds the
    // developer page only after F12 has revealed it.
    const struct {
        const char* search;
        bool developer;
        Texts rows;
    } cases[] = {
        {"", false, {"General", "Instruments", "Spice", "Accounts", "Appearance", "Locations"}},
        {"e", false, {"General", "Instruments", "Spice", "Appearance", "  Theme"}},
        {"THEME", false, {"Appearance", "  Theme"}},
        {"spi", false, {"Spice"}},
        {"dev", false, {}},
        {"upd", false, {}},
        {" ", false, {}},
        {"dev", true, {"Developer"}},
        {"", true, {"General", "Instruments", "Spice", "Accounts", "Appearance", "Locations", "Developer"}},
    };
    for (const auto& c : cases) {
        // One window serves all cases and F12 toggles, so the key is pressed only where the state
        // has to change.
        if (window->showsDeveloperSettings() != c.developer) pressF12(window.get());
        ASSERT_EQ(window->showsDeveloperSettings(), c.developer);
        window->searchField()->setText(c.search);
        EXPECT_EQ(rowTexts(), c.rows) << '"' << c.search << '"';
        // The list widget has a model of its own, which must follow the filtered rows.
        EXPECT_EQ(window->list()->model()->rowCount(), int(c.rows.size()));
    }
    // Filtering never changes the selection or the page.
    EXPECT_EQ(window->selectedPage().name, Name::general);
    EXPECT_NE(qobject_cast<SettingsGeneralView*>(window->page()), nullptr);
}

TEST_F(WindowTest, MatchesAreDrawnBoldAndThePageOfAMatchingSettingInTheSecondaryColour) {
    using Style = ViewKit::TextRun::Style;
    window->searchField()->setText("Spi");
    ASSERT_EQ(window->rows().size(), 1u);
    std::vector<ViewKit::TextRun> spice;
    // Empty runs draw nothing, so they are left out before counting.
    for (const auto& run : window->titleRuns(0))
        if (!run.text.isEmpty()) spice.push_back(run);
    ASSERT_EQ(spice.size(), 2u);
    // The search "Spi" splits "Spice" into the matching "Spi" and the remaining "ce", with the
    // casing taken from the title.
    EXPECT_EQ(spice[0], (ViewKit::TextRun{"Spi", Style::emphasised}));
    EXPECT_EQ(spice[1], (ViewKit::TextRun{"ce", Style::secondary}));

    window->searchField()->setText("theme");
    ASSERT_EQ(window->rows().size(), 2u);
    // Appearance does not contain "theme" itself and is listed only for its setting, so its whole
    // title is one run without emphasis.
    EXPECT_EQ(window->titleRuns(0), (std::vector<ViewKit::TextRun>{{"Appearance", Style::secondary}}));
    const auto theme = window->titleRuns(1);
    for (const auto& run : theme)
        if (!run.text.isEmpty()) EXPECT_EQ(run.style, Style::emphasised);
    // The list draws its rows without trouble.
    EXPECT_FALSE(window->list()->viewport()->grab().isNull());
}

TEST_F(WindowTest, ChoosingARowShowsItsPageAndTitlesTheWindow) {
    EXPECT_EQ(window->windowTitle(), "General");
    window->searchField()->setText("Theme");
    clickRow("  Theme");
    EXPECT_EQ(window->selectedPage().name, Name::appearance);
    // The selection is the setting's entry, which carries its page's name; the flag tells it from
    // the entry of the page itself.
    EXPECT_TRUE(window->selectedPage().isSetting);
    EXPECT_NE(qobject_cast<SettingsAppearanceView*>(window->page()), nullptr);
    EXPECT_EQ(window->windowTitle(), "Appearance");
    // The chosen setting row stays the marked one, not its page's row.
    EXPECT_EQ(window->list()->currentIndex().row(), 1);

    // The filter has to go first, since "Spice" does not match "Theme" and would have no row to
    // click.
    window->searchField()->clear();
    clickRow("Spice");
    EXPECT_NE(qobject_cast<SettingsSpiceView*>(window->page()), nullptr);
    EXPECT_EQ(window->windowTitle(), "Spice");
    // Showing the window again starts at General.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->selectedPage().name, Name::general);
    EXPECT_EQ(window->windowTitle(), "General");
    // The marked row has to move along with the page, or the list would point at Spice beside the
    // General page.
    EXPECT_EQ(window->list()->currentIndex().row(), 0);

    // Restoring the minimised window keeps the page the user was on.
    clickRow("Spice");
    // Unlike hide and show above, minimising and restoring must not count as opening the window
    // anew.
    window->setWindowState(Qt::WindowMinimized);
    window->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(window->selectedPage().name, Name::spice);
    EXPECT_EQ(window->windowTitle(), "Spice");
}

TEST_F(WindowTest, F12TogglesDeveloperOnlyInTheActiveSettingsWindow) {
    pressF12(window.get());
    ASSERT_TRUE(window->showsDeveloperSettings());
    clickRow("Developer");
    EXPECT_EQ(window->windowTitle(), "Developer");
    // The second F12 takes away the very page that is selected, so the window has to fall back to
    // General instead of keeping a page without a row.
    pressF12(window.get());
    EXPECT_FALSE(window->showsDeveloperSettings());
    EXPECT_EQ(window->selectedPage().name, Name::general);
    EXPECT_NE(qobject_cast<SettingsGeneralView*>(window->page()), nullptr);

    // F12 while another page is selected keeps the selection.
    clickRow("Spice");
    // The developer page appears and goes again. Spice keeps its row both times, so the selection
    // has no reason to move.
    pressF12(window.get());
    pressF12(window.get());
    EXPECT_EQ(window->selectedPage().name, Name::spice);

    // In another window of the application the key goes to that window.
    struct KeyWindow : QWidget {
        // The comparison adds 1 for F12 and 0 for any other key.
        int f12 = 0;
        void keyPressEvent(QKeyEvent* event) override { f12 += event->key() == Qt::Key_F12; }
    } other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The settings window is still open but no longer active. It must let the key through to the
    // other window and keep the developer page hidden.
    pressF12(&other);
    EXPECT_EQ(other.f12, 1);
    EXPECT_FALSE(window->showsDeveloperSettings());

    // Once the window is closed, F12 means nothing to it.
    window->close();
    pressF12(&other);
    EXPECT_EQ(other.f12, 2);
    // Closing has to remove the key monitor as well; a leftover one would go on seeing the
    // application's key presses.
    EXPECT_EQ(window->navigation().keyDownEventMonitor(), nullptr);
}

TEST_F(WindowTest, PagesAreDrawnAtTheWindowsWidth) {
    for (const char* row : {"General", "Instruments"}) {
        clickRow(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->page()->isVisible(); }));
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(shot.width(), SettingsView::windowWidth) << row;
        // The list and the page share the width, the page wholly inside it.
        const QRect shown(window->page()->mapTo(window.get(), QPoint(0, 0)), window->page()->size());
        EXPECT_EQ(shown.width(), SettingsView::windowWidth - SettingsView::sidebarWidth) << row;
        EXPECT_EQ(shown.left(), SettingsView::sidebarWidth) << row;
        EXPECT_TRUE(window->rect().contains(shown)) << row;
        // Something is drawn in the page's column, not only its background.
        const QImage page = window->page()->grab().toImage();
        // Every third pixel in both directions is sampled. A bare background would give a single
        // colour, so more than two means that text or controls were painted.
        std::set<QRgb> colours;
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3)
                colours.insert(page.pixel(x, y));
        EXPECT_GT(colours.size(), 2u) << row;
    }
    // The loop ends on Instruments, so that page is the current one, and the cast to the General
    // page has to fail.
    auto* instruments = qobject_cast<SettingsInstrumentsView*>(window->page());
    ASSERT_NE(instruments, nullptr);
    EXPECT_EQ(instruments->picker()->buttons().size(), 4);
    const auto* general = qobject_cast<SettingsGeneralView*>(window->page());
    EXPECT_EQ(general, nullptr);
}

TEST(SettingsGeneralView, ShowsTheVersionText) {
    Settings s;
    SettingsViewModel model(&s.manager);
    SettingsGeneralView page(model);
    ASSERT_NE(page.footer(0), nullptr);
    // The footer has to repeat the view model's text word for word; the two checks below then pin
    // down its form without naming a version.
    EXPECT_EQ(page.footer(0)->text().toStdString(), model.versionText());
    EXPECT_TRUE(page.footer(0)->text().startsWith("You are running version "));
    EXPECT_TRUE(page.footer(0)->text().endsWith("."));
}

TEST(SettingsInstrumentsView, SegmentsShowEachInstrumentsOwnConfigurations) {
    Settings s;
    // Tavo and Qor each get one entry under a key of their own, so a page reading the wrong
    // instrument would show the other's label.
    s.manager.setHKChannelConfigs(InstrumentType::tavo, {{"T_ONE", config("T_ONE", "tavo one")}});
    s.manager.setHKChannelConfigs(InstrumentType::qor, {{"Q_ONE", config("Q_ONE", "qor one")}});
    SettingsViewModel model(&s.manager);
    SettingsInstrumentsView page(model, &s.manager);
    QStringList labels;
    for (auto* button : page.picker()->buttons())
        labels << button->text();
    // The order of the labels is also the order of the button numbers used below: 0 is TAVO, 2 is
    // QOR and 3 is HEK.
    EXPECT_EQ(labels, (QStringList{"TAVO", "RUMA", "QOR", "HEK"}));
    EXPECT_TRUE(page.picker()->button(0)->isChecked());
    EXPECT_EQ(page.tabView()->list()->item(0)->text(), "tavo one");

    QTest::mouseClick(page.picker()->button(2), Qt::LeftButton);
    EXPECT_EQ(page.selectedTab(), InstrumentType::qor);
    ASSERT_EQ(page.tabView()->list()->count(), 1);
    // The tab's model writes through to the manager, and only under the instrument of the chosen
    // segment; the Tavo entry keeps its label.
    page.tabView()->model().update(config("Q_ONE", "edited"));
    EXPECT_EQ(s.manager.hkChannelConfigs(InstrumentType::qor).at("Q_ONE").label, "edited");
    EXPECT_EQ(s.manager.hkChannelConfigs(InstrumentType::tavo).at("T_ONE").label, "tavo one");
    QTest::mouseClick(page.picker()->button(3), Qt::LeftButton);
    // Nothing was stored for HEK, and its list stays empty instead of keeping the Qor rows.
    EXPECT_EQ(page.tabView()->list()->count(), 0);
}

struct TabTest : ::testing::Test, Settings {
    // The tab holds closures that use the fixture's manager. As a member of the derived class it
    // is destroyed before the Settings base that owns the manager.
    std::unique_ptr<SettingsInstrumentTabView> tab;

    void SetUp() override {
        manager.setHKChannelConfigs(InstrumentType::ruma,
                                    {{"A_VOLT", config("A_VOLT", "Volt")}, {"B_AMP", config("B_AMP", "")}});
        // The tab reads and writes its configurations through this pair of functions, which ties
        // it to one instrument. The write function passes the whole map, not a single entry.
        tab = std::make_unique<SettingsInstrumentTabView>(
            InstrumentType::ruma,
            SettingsInstrumentTabViewModel::Configs{
                [this] { return manager.hkChannelConfigs(InstrumentType::ruma); },
                [this](const HKChannelConfigs& c) { manager.setHKChannelConfigs(InstrumentType::ruma, c); }},
            &manager);
        tab->resize(480, 360);
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }

    // Returns the dialog once it is visible. If it does not appear, the failure is recorded and
    // the result may be null, so callers check it before use.
    SettingsHKConfigDialogView* openByDoubleClick(int row) {
        auto* list = tab->list();
        const QRect rect = list->visualItemRect(list->item(row));
        // A double click as the system delivers it: a press and release first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab->editDialog() && tab->editDialog()->isVisible(); }));
        return tab->editDialog();
    }
};

TEST_F(TabTest, DoubleClickEditsARowAndOKStoresIt) {
    ASSERT_EQ(tab->list()->count(), 2);
    // B_AMP comes first although its key sorts after A_VOLT, so the rows are not in key order. The
    // key is kept as the item's user data, apart from the text shown.
    EXPECT_EQ(tab->list()->item(0)->data(Qt::UserRole).toString(), "B_AMP");
    EXPECT_EQ(tab->list()->currentRow(), 0);
    auto* dialog = openByDoubleClick(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->model().key(), "A_VOLT");
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    // The x is typed and removed again, leaving the label as it was. OK becomes enabled all the
    // same, since any edit counts and the text is not compared with the stored one.
    QTest::keyClicks(dialog->labelField(), "x");
    QTest::keyClick(dialog->labelField(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // The letters join the existing "Volt" to make "Voltage".
    QTest::keyClicks(dialog->labelField(), "age");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The dialog does not vanish at once after OK, so the test waits until the tab has let go of
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->editDialog() == nullptr; }));
    const auto stored = manager.hkChannelConfigs(InstrumentType::ruma).at("A_VOLT");
    // The whole configuration is compared, so colour and range must come through the dialog
    // unchanged too.
    EXPECT_EQ(stored, config("A_VOLT", "Voltage"));
    EXPECT_EQ(tab->list()->item(1)->text(), "Voltage");
    EXPECT_TRUE(tab->model().didChange());
}

TEST_F(TabTest, CancelPassesNothingAndAColourKeepsItsAlpha) {
    // The replacement chooser returns red with an alpha of 0.25 without opening a dialog. It is
    // static and stays in force until the last line of the test takes it away.
    SettingsHKConfigDialogView::setColorChooser([](const QColor&, QWidget*) { return QColor::fromRgbF(1, 0, 0, 0.25f); });
    auto* dialog = openByDoubleClick(0);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->labelField(), "dropped");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->editDialog() == nullptr; }));
    // The label is still empty, although text had been typed into the dialog before Cancel.
    EXPECT_EQ(manager.hkChannelConfigs(InstrumentType::ruma).at("B_AMP"), config("B_AMP", ""));
    EXPECT_FALSE(tab->model().didChange());

    // The first dialog is gone, so the same row is opened again and the pointer replaced. The new
    // dialog starts from the stored values.
    dialog = openByDoubleClick(0);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->colorButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // The stack is looked up from the button, and the colour change must be a step of its own on
    // it.
    QUndoStack* undo = ViewKit::undoStack(dialog->colorButton());
    ASSERT_EQ(undo->count(), 1);
    EXPECT_EQ(undo->text(0), "Line Color");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->editDialog() == nullptr; }));
    const auto stored = manager.hkChannelConfigs(InstrumentType::ruma).at("B_AMP");
    // QColor keeps its channels as 16-bit integers, so 0.25 is stored as 16384 of 65535 and reads
    // back as about 0.250004. A full red of 1 comes back exactly.
    EXPECT_NEAR(stored.color.a, 0.25, 1e-3);
    EXPECT_DOUBLE_EQ(stored.color.r, 1);
    EXPECT_EQ(stored.range, DataPlot::PlotRange(-3, 7));
    SettingsHKConfigDialogView::setColorChooser(nullptr);
}

TEST_F(TabTest, EditWithoutARowOpensNothingAndResetRebuildsTheList) {
    // Both calls ask for a row that does not exist, once without a key and once with an unknown
    // one. Neither may open a dialog.
    tab->edit(std::nullopt);
    tab->edit(std::string("NONE"));
    EXPECT_EQ(tab->editDialog(), nullptr);
    QTest::mouseClick(tab->resetButton(), Qt::LeftButton);
    // After the reset the list holds more than the two rows set up by the fixture, and A_VOLT is
    // still stored with the label "Volt".
    EXPECT_GT(tab->list()->count(), 2);
    EXPECT_EQ(manager.hkChannelConfigs(InstrumentType::ruma).at("A_VOLT").label, "Volt");
}

TEST(SettingsSpiceView, RowsShowNamesAndStoreOnlyChosenItems) {
    Settings s;
    SettingsViewModel model(&s.manager);
    std::vector<bool> asked;
    QString answer = "/data/kernels/flight.mission.tm";
    SettingsSpiceView::setChooser([&](QWidget*, bool files) {
        asked.push_back(files);
        return answer;
    });
    SettingsSpiceView page(model);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto& rows = page.rows();
    ASSERT_EQ(rows.size(), 5u);
    QStringList labels;
    for (const auto& row : rows)
        labels << row.label;
    EXPECT_EQ(labels, (QStringList{"Spice Data", "QOR Meta Kernel", "HEK Meta Kernel", "RUMA Meta Kernel",
                                   "TAVO Meta Kernel"}));
    // Row 2 belongs to HEK and is disabled, unlike the rows used below.
    EXPECT_FALSE(rows[2].choose->isEnabled());
    EXPECT_FALSE(rows[2].name->isEnabled());
    for (const auto& row : rows) {
        EXPECT_TRUE(row.name->isReadOnly());
        EXPECT_EQ(row.name->text(), "");
    }

    QTest::mouseClick(rows[1].choose, Qt::LeftButton);
    // The field shows the file name up to its first dot, so "flight.mission.tm" becomes "flight",
    // while the manager stores the full path. The field may be refreshed a little later, hence the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows[1].name->text() == "flight"; }));
    EXPECT_EQ(s.manager.spiceMetaKernels().at(InstrumentType::qor), "/data/kernels/flight.mission.tm");
    answer = "/data/naif";
    QTest::mouseClick(rows[0].choose, Qt::LeftButton);
    // For a folder the last part of the path is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows[0].name->text() == "naif"; }));
    EXPECT_EQ(s.manager.spiceDirectory(), std::filesystem::path("/data/naif"));
    // The kernel row was clicked first and asked for a file, then the folder row asked for a
    // folder.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));

    // A cancelled chooser and typing into a field store nothing.
    answer.clear();
    QTest::mouseClick(rows[4].choose, Qt::LeftButton);
    rows[4].name->setFocus();
    QTest::keyClicks(rows[4].name, "typed");
    EXPECT_EQ(rows[4].name->text(), "");
    // The single entry is the one chosen for Qor, so row 4 added nothing.
    EXPECT_EQ(s.manager.spiceMetaKernels().size(), 1u);
    SettingsSpiceView::setChooser(nullptr);
}

TEST(SettingsSpiceView, TheFolderRowAsksForFoldersOnlyAndTheKernelRowsForAnyFile) {
    Settings s;
    SettingsViewModel model(&s.manager);
    // No replacement chooser is set in this test, so a click opens the real file dialog.
    SettingsSpiceView page(model);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const struct {
        size_t row;
        QFileDialog::FileMode mode;
        bool dirsOnly;
    } cases[] = {{0, QFileDialog::Directory, true}, {1, QFileDialog::ExistingFile, false}};
    for (const auto& c : cases) {
        // The mode starts empty. If the timer finds no file dialog it stays so, and the comparison
        // below fails instead of passing on a default.
        std::optional<QFileDialog::FileMode> mode;
        bool dirsOnly = false;
        QStringList filters;
        // Looked at once the dialog's own event loop runs, then cancelled.
        QTimer::singleShot(0, &page, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            mode = dialog->fileMode();
            dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            filters = dialog->nameFilters();
            dialog->reject();
        });
        QTest::mouseClick(page.rows()[c.row].choose, Qt::LeftButton);
        EXPECT_EQ(mode, c.mode) << c.row;
        EXPECT_EQ(dirsOnly, c.dirsOnly) << c.row;
        // Either there is no filter at all or a single one that accepts every file, so kernels of
        // any extension can be chosen.
        EXPECT_LE(filters.size(), 1) << c.row;
        for (const auto& filter : filters)
            EXPECT_TRUE(filter.endsWith("(*)")) << filter.toStdString();
    }
    // Both dialogs were rejected, so neither row may have stored a path.
    EXPECT_FALSE(s.manager.spiceDirectory());
    EXPECT_TRUE(s.manager.spiceMetaKernels().empty());
}

TEST(SettingsAppearanceView, WhiteThemeStoresWhitePostsOnceAndUndoes) {
    Settings s;
    SettingsViewModel model(&s.manager);
    int posted = 0;
    // The theme change is announced through the application's default notification centre, so the
    // test counts the posts there.
    auto token = Support::NotificationCenter::defaultCenter().addObserver(
        "PlotTheme.didChange", nullptr, [&](const Support::Notification&) { ++posted; });
    SettingsAppearanceView page(model);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* picker = page.themePicker();
    EXPECT_EQ(picker->currentText(), "Black Theme");
    ASSERT_EQ(picker->count(), 2);
    picker->setFocus();
    // The closed picker moves from the first to the second entry, which stores the white theme and
    // posts once.
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(s.manager.projectPlotTheme(), DataPlot::PlotTheme::white);
    EXPECT_EQ(posted, 1);
    QUndoStack* undo = ViewKit::undoStack(&page);
    ASSERT_EQ(undo->count(), 1);
    EXPECT_EQ(undo->undoText(), "Theme");
    undo->undo();
    EXPECT_EQ(s.manager.projectPlotTheme(), DataPlot::PlotTheme::black);
    // The stored theme is back as soon as undo returns; the picker may follow later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->currentText() == "Black Theme"; }));

    // The picker offers two themes and print is not one of them. A page built while print is
    // stored selects nothing instead of showing a wrong name.
    s.manager.setProjectPlotTheme(DataPlot::PlotTheme::print);
    SettingsAppearanceView printed(model);
    EXPECT_EQ(printed.themePicker()->currentIndex(), -1);
    EXPECT_EQ(SettingsAppearanceView::searchableSettings(), QStringList{"Theme"});
}

TEST(SettingsAccountsView, EditsTheAccountsOfTheRemoteDatabaseObject) {
    Settings s;
    auto hub = std::make_shared<AppHalden>(s.manager);
    // The account list is cut down to the default account, so the page has exactly one to show,
    // and its identifier has to match the one in the hub.
    hub->setAccounts({hub->defaultAccount()});
    SettingsAccountsView page(hub, hub);
    ASSERT_NE(page.accountsView(), nullptr);
    ASSERT_EQ(page.accountsView()->model().accounts().size(), 1u);
    EXPECT_EQ(page.accountsView()->model().accounts().front()->id(), hub->accounts().front()->id());
}

namespace {

// Collects the URLs handed to it. setUrlHandler calls the slot by its name, which needs the
// meta-object from Q_OBJECT, and since the class is defined in a .cpp file the generated .moc has
// to be included at the end.
class Opened : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void opened(const QUrl& url) { urls << url; }
};

} // namespace

TEST(SettingsLocationsView, TheRowOpensTheFolder) {
    QTemporaryDir folder;
    Opened opened;
    // From here on URLs with the file scheme go to this object and no longer to the system's file
    // manager.
    QDesktopServices::setUrlHandler("file", &opened, "opened");
    SettingsLocationsView page(folder.path().toStdString());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_NE(page.findChild<QLabel*>(), nullptr);
    bool pathShown = false;
    // The page may have several labels, so it is enough that one of them shows the path in full.
    for (auto* label : page.findChildren<QLabel*>())
        pathShown |= label->text() == folder.path();
    EXPECT_TRUE(pathShown);
    QTest::mouseClick(page.link(), Qt::LeftButton, {}, page.link()->rect().center());
    // The handler has to be taken away before opened is destroyed at the end of the test, as it
    // refers to that object.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST(SettingsWindow, OpensFromTheMenuWithItsShortcut) {
    QTemporaryDir directory;
    // The application model works on a notification centre made for this test, apart from the
    // default one.
    auto center = Support::NotificationCenter::make();
    CorvaleAppModel appModel{*center};
    PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
    auto hub = std::make_shared<AppHalden>(preferences);
    auto synchronize = HaldenSynchronize::make(std::nullopt, preferences.currentAccountPublisher(), hub);
    AppIntentService service;
    // The buttons keep a plain pointer to the local service, so it is cleared again at the end,
    // before the service is destroyed.
    IntentButtons::setService(&service);
    DocumentController controller(appModel, directory.filePath("Recent.ini"));
    ApplicationIntents application(service);
    // The controller has to be attached to the intents and the menu before the first document
    // window is made and the shortcut is sent.
    application.attach(controller);
    MainMenu menu(appModel, preferences, *hub, synchronize);
    menu.attach(controller);
    // The QPointer becomes null if the window is deleted, so the checks on it do not touch a dead
    // object.
    QPointer<DocumentWindow> document = controller.newDocument();
    ASSERT_TRUE(document);
    // The shortcut is sent to the document window, which has to be active to respond to it.
    document->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document));
    QTest::keySequence(document.data(), QKeySequence("Ctrl+,"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The controller may have no settings window yet while the test waits, so the pointer is
        // checked before its visibility.
        auto* shown = controller.singleWindow(AppWindow::settingsView);
        return shown && shown->isVisible();
    }));
    auto* settings = qobject_cast<SettingsView*>(controller.singleWindow(AppWindow::settingsView));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectName(), "SettingsView");
    EXPECT_EQ(settings->windowTitle(), "General");
    EXPECT_EQ(settings->width(), SettingsView::windowWidth);
    settings->close();
    IntentButtons::setService(nullptr);
}

#include "SettingsViewTests.moc"
