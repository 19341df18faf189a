// The main menu's account picker against the loopback server and the
// private keyring: the access check, and the data sets fetched again when
// the current account changes. Widgets offscreen.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "HubApplication.hpp"
#include "HubTestSupport.hpp"
#include "Support/core/concurrency/NotificationCenter.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/menu/MainMenu.hpp"

using namespace HubTests;

namespace {

QMenu* haldenMenu(const QMenuBar& bar) {
    for (auto* action : bar.actions())
        if (action->text() == "Halden") return action->menu();
    return nullptr;
}

QAction* itemNamed(const QMenu& menu, const QString& text) {
    for (auto* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

} // namespace

TEST_F(HubTest, MainMenuAccountsCheckAccessAndFetchDataSetsOnEachChange) {
    application();
    const auto first = serverAccount(server.password);
    const auto second = serverAccount(server.password);
    const auto hub = hubWith({first, second}, first->id());
    server.setDataSets(200, dataSetsJSON({dataSetRecord(Support::UUID(), "run", 0)}));
    const auto flag = Corvale::HaldenSynchronize::make(std::nullopt, settings->currentAccountPublisher(), hub);
    auto center = Support::NotificationCenter::make();
    Corvale::CorvaleAppModel model{*center};
    Corvale::MainMenu menu(model, *settings, *hub, flag);
    QSignalSpy changes(&menu, &Corvale::MainMenu::accountChangeFinished);
    QSignalSpy checks(&menu, &Corvale::MainMenu::accessChecked);
    QMenuBar bar;
    menu.build(bar, nullptr);

    // The stored account arrives at once: one reset and one fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }, 60000));
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_EQ(server.dataSetRequests(), 1);

    // Opening the menu: the picker shows the current account and the check
    // runs; with a password and a token the remote actions turn on.
    auto* halden = haldenMenu(bar);
    ASSERT_NE(halden, nullptr);
    menu.showAccounts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks.count() == 1; }, 60000));
    EXPECT_TRUE(flag->canSynchronize());
    EXPECT_EQ(menu.selectedAccount(), first->id());
    EXPECT_TRUE(itemNamed(*halden, "Halden Query...")->isEnabled());
    EXPECT_FALSE(itemNamed(*halden, "Upload Packets to Database...")->isEnabled()); // no document
    EXPECT_FALSE(itemNamed(*halden, "Synchronize Instruments...")->isEnabled());

    // Choosing the other account writes the setting and fetches once more.
    auto* accounts = itemNamed(*halden, "Accounts")->menu();
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->actions().size(), 2);
    EXPECT_TRUE(accounts->actions()[0]->isChecked());
    accounts->actions()[1]->trigger();
    EXPECT_EQ(settings->currentAccount(), second->id());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }, 60000));
    EXPECT_EQ(server.dataSetRequests(), 2);
    EXPECT_EQ(menu.selectedAccount(), second->id());
    menu.waitForWork();
    flag->stopObserving();
}
