/*
 * Drives the editor window's sidebar with real key presses and clicks, and checks which rows it
 * lists and which page it shows. Typing in the search field filters the rows, clicking a row
 * selects its page, and F12 adds or removes the Developer page. The window must be active before
 * input is sent, which the fixture's setup waits for. The last test looks at the drawn pixels as
 * well as the row data.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <memory>

#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"
#include "InstrumentsUI/navigation/PendingPageView.hpp"
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"
#include "InstrumentsUI/sensor/SensorDefinitionsView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "qt/SidebarUser.hpp"
#include "viewkit/text/SearchTextField.hpp"

using namespace InstrumentsUI;
using Name = SettingsPage::Name;

namespace {

// A shown and active editor window holding only the navigation.
struct NavigationTest : ::testing::Test {
    // The model is declared before the window, so it is ready when the window is built from it and
    // is destroyed after it.
    InstrumentViewModel model{std::nullopt, false, ViewKit::Binding<bool>::constant(true)};
    std::unique_ptr<InstrumentNavigationView> window = std::make_unique<InstrumentNavigationView>(model);

    // Keyboard focus needs an active window. A failed assertion here makes the test framework skip
    // the test body.
    void SetUp() override {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Rebuilds each row's text from its title runs. The tests expect setting rows to start with
    // two spaces, which tells them apart from page rows.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (size_t i = 0; i < window->rows().size(); ++i)
            texts.push_back(SidebarUser::rowText(window->titleRuns(i), window->rows()[i].isSetting));
        return texts;
    }

    static void pressF12(QWidget* window) { SidebarUser::pressF12(window); }

    // Selecting everything and pressing Backspace first makes a second call replace the old search
    // text instead of adding to it.
    void type(const QString& text) {
        auto* field = window->searchField()->textField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    void clickRow(const std::string& text) { SidebarUser::clickRow(window->list(), rowTexts(), text); }

    // Qt keeps the current index and the selection apart, so both must point at the row. A text
    // that is not listed gives false.
    bool rowIsSelected(const std::string& text) const {
        const auto texts = rowTexts();
        const auto found = std::find(texts.begin(), texts.end(), text);
        const auto current = window->list()->selectionModel()->currentIndex();
        return found != texts.end() && current.isValid() && current.row() == int(found - texts.begin()) &&
               window->list()->selectionModel()->isSelected(current);
    }
};

// Compared as a whole with rowTexts(), so the order counts as much as the names.
const std::vector<std::string> sevenPages{"Instrument",    "Spectrometer",   "Electrodes",  "Ion Sensor",
                                          "Spectrum Data", "Auxiliary Data", "Observations"};

} // namespace

TEST_F(NavigationTest, OpensOnTheInstrumentPageInItsColumns) {
    EXPECT_EQ(window->selectedPage().name, Name::instrument);
    EXPECT_NE(qobject_cast<InstrumentSelectionView*>(window->page()), nullptr);
    EXPECT_EQ(window->windowTitle(), "Instrument");
    EXPECT_EQ(rowTexts(), sevenPages);
    EXPECT_TRUE(rowIsSelected("Instrument"));
    EXPECT_EQ(window->sidebar()->width(), InstrumentNavigationView::sidebarWidth);
    EXPECT_EQ(window->splitter()->widget(1)->width(), InstrumentNavigationView::detailWidth);
}

TEST_F(NavigationTest, F12ShowsAndHidesTheDeveloperPage) {
    pressF12(window.get());
    auto withDeveloper = sevenPages;
    withDeveloper.push_back("Developer");
    EXPECT_EQ(rowTexts(), withDeveloper);
    pressF12(window.get());
    EXPECT_EQ(rowTexts(), sevenPages);

    // Hiding the Developer page while it is shown goes back to Instrument.
    pressF12(window.get());
    clickRow("Developer");
    EXPECT_EQ(window->selectedPage().name, Name::developer);
    EXPECT_EQ(window->page()->objectName(), "DeveloperView");
    pressF12(window.get());
    EXPECT_EQ(window->selectedPage().name, Name::instrument);
    EXPECT_NE(qobject_cast<InstrumentSelectionView*>(window->page()), nullptr);
    EXPECT_TRUE(rowIsSelected("Instrument"));

    // With another page chosen F12 changes the list only.
    clickRow("Electrodes");
    pressF12(window.get());
    pressF12(window.get());
    EXPECT_EQ(window->selectedPage().name, Name::electrodes);

    // While a search text is typed the key still switches, the list stays.
    type("data");
    const auto searched = rowTexts();
    pressF12(window.get());
    EXPECT_TRUE(window->showsDeveloperSettings());
    EXPECT_EQ(rowTexts(), searched);
}

TEST_F(NavigationTest, ASettingRowShowsItsPageAndTitlesTheWindow) {
    // A match on a setting lists its page row first and the setting beneath it.
    type("Gain Stage Scale");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Ion Sensor", "  Gain Stage Scale"}));
    clickRow("  Gain Stage Scale");
    // Kept so that the later checks can tell the same page object from a new one of the same type.
    auto* page = qobject_cast<SensorDefinitionsView*>(window->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->windowTitle(), "Ion Sensor");
    EXPECT_TRUE(rowIsSelected("  Gain Stage Scale"));

    // Its page row shows the same content, kept as it was.
    clickRow("Ion Sensor");
    EXPECT_EQ(window->page(), page);

    // A text that matches nothing empties the list and keeps the page.
    type("xyzzy");
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_EQ(window->page(), page);
    EXPECT_EQ(window->selectedPage().name, Name::ionSensor);
}

TEST_F(NavigationTest, F12InAnotherWindowGoesToThatWindow) {
    // Counts the F12 presses that reach this window: the comparison adds 1 for F12 and 0 for
    // another key.
    struct Other : QWidget {
        int f12 = 0;
        void keyPressEvent(QKeyEvent* event) override { f12 += event->key() == Qt::Key_F12; }
    } other;
    // Lets a plain widget take the keyboard focus.
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    pressF12(&other);
    EXPECT_EQ(other.f12, 1);
    EXPECT_FALSE(window->showsDeveloperSettings());

    // Once the editor is gone the key means nothing to it either.
    window.reset();
    pressF12(&other);
    EXPECT_EQ(other.f12, 2);
}

TEST_F(NavigationTest, TheSidebarDrawsTheSearchedRows) {
    // Grabbed before the search, to be compared with the filtered sidebar.
    const QImage before = window->sidebar()->grab().toImage();
    type("gain");
    // Twelve rows make 11 the last index, the one the wait below asks for.
    ASSERT_EQ(window->rows().size(), 12u);
    auto* list = window->list();
    // The list lays its rows out once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(11, 0)).isValid(); }));
    const QImage searched = window->sidebar()->grab().toImage();
    ASSERT_FALSE(searched.isNull());
    // Equal widths also mean one image pixel per widget unit, which the scan below relies on when
    // it uses widget coordinates on the image.
    EXPECT_EQ(searched.width(), InstrumentNavigationView::sidebarWidth);
    EXPECT_NE(searched, before);
    // The page rows carry their icons in the page colours: Ion Sensor's blue
    // badge is drawn in the first row.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // visualRect() counts from the list's viewport but the image from the sidebar's corner, so the
    // row's origin has to be mapped.
    const QPoint origin = list->viewport()->mapTo(window->sidebar(), first.topLeft());
    bool blue = false;
    // Looks through the leftmost 40 pixels of the row over its full height and stops at the first
    // hit.
    for (int x = origin.x(); x < origin.x() + 40 && !blue; ++x)
        for (int y = origin.y(); y < origin.y() + first.height() && !blue; ++y) {
            const QColor c = searched.pixelColor(x, y);
            // Ranges accept shades of blue: (30, 120, 240) passes, while white (255, 255, 255)
            // fails on its red and green parts.
            blue = c.blue() > 200 && c.red() < 60 && c.green() < 160;
        }
    EXPECT_TRUE(blue);
    // The matches are emphasised: "Raw ", "Gain" bold, " Stage Signal".
    const auto runs = window->titleRuns(1);
    // The match splits the title into three runs, so index 1 is the matched word. The assertion
    // also guards the indexing below.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "Gain");
    EXPECT_EQ(runs[1].style, ViewKit::TextRun::Style::emphasised);
}
