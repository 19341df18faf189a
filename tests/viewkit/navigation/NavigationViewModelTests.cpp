/*
 * Follows key presses through a monitor that sits in front of the application's widgets. The
 * handler's return value decides the route: true lets the key go on to its widget, false consumes
 * it. The monitor can be tied to a window, starting and stopping as that window is shown and
 * hidden, or started and stopped directly.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "viewkit/navigation/NavigationViewModel.hpp"

using ViewKit::NavigationViewModel;

// The monitor sees every key press of the application while it is installed,
// and only then; a consumed key reaches no widget.
TEST(NavigationViewModel, TheKeyDownMonitorRunsWhileItsWindowIsShown) {
    NavigationViewModel model;
    // Stopping a monitor that was never started is allowed and changes nothing.
    model.stopKeyDownMonitor();
    EXPECT_FALSE(model.keyDownEventMonitor());

    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    int f12 = 0, reachedWidget = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            // Counts the presses that get as far as the window; returning false leaves their
            // handling unchanged.
            if (e->type() == QEvent::KeyPress) ++count;
            return false;
        }
    } counter(reachedWidget);
    window.installEventFilter(&counter);
    model.monitorWhileShown(&window, [&](QKeyEvent& key) {
        if (key.key() != Qt::Key_F12) return true;
        ++f12;
        return false;
    });
    EXPECT_FALSE(model.keyDownEventMonitor()) << "not before the window is shown";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(model.keyDownEventMonitor());
    QTest::keyClick(&window, Qt::Key_F12);
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(f12, 1);
    EXPECT_EQ(reachedWidget, 1) << "F12 is consumed, A passes on";
    window.hide();
    EXPECT_FALSE(model.keyDownEventMonitor());
    // The window is hidden and the monitor gone, so this F12 must leave the count at 1.
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(f12, 1);

    // A second start replaces the first monitor.
    int first = 0, second = 0;
    // The comma expression counts the key and then returns true, which passes it on.
    model.startKeyDownMonitor([&](QKeyEvent&) { return ++first, true; });
    model.startKeyDownMonitor([&](QKeyEvent&) { return ++second, true; });
    QTest::keyClick(&window, Qt::Key_B);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    model.stopKeyDownMonitor();
    EXPECT_FALSE(model.keyDownEventMonitor());
}
