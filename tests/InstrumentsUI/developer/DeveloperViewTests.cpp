// The Developer page: shown after F12, an empty settings form that changes
// nothing in the edited instrument.

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QTest>

#include "InstrumentsUI/developer/DeveloperView.hpp"
#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "qt/SidebarUser.hpp"

using namespace InstrumentsUI;

// Opens the whole navigation window, goes to the Developer page the way a user does, and checks
// that the visit leaves the instrument unmarked.
TEST(DeveloperView, IsAnEmptyFormThatChangesNothing) {
    InstrumentViewModel model{std::nullopt, false, ViewKit::Binding<bool>::constant(true)};
    InstrumentNavigationView window(model);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Pressed before the page is selected, as the page is shown only after F12.
    SidebarUser::pressF12(&window);
    for (const auto& entry : pageList())
        if (entry.page.name == SettingsPage::Name::developer) window.select(entry.page);
    // Gives null if another page is showing.
    auto* page = qobject_cast<DeveloperView*>(window.page());
    ASSERT_NE(page, nullptr);
    // Searches all levels below the page.
    EXPECT_TRUE(page->findChildren<QFormLayout*>().empty());
    EXPECT_FALSE(model.instrumentDidChange());
}
