#pragma once
// The one QApplication of the hub's widget tests, offscreen, made on first
// use and ended after the last test (before the program's exit, when Qt's
// own globals are still there).

#include <gtest/gtest.h>

#include <QApplication>

namespace HubTests {

inline QApplication& application() {
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "AppHaldenTests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        struct Ending : ::testing::Environment {
            explicit Ending(QApplication* app) : app_(app) {}
            void TearDown() override { delete app_; }
            QApplication* app_;
        };
        ::testing::AddGlobalTestEnvironment(new Ending(made));
        return made;
    }();
    return *app;
}

} // namespace HubTests
