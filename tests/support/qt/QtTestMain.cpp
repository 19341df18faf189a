// The main of the Qt test programs: one QApplication for all tests, on the
// offscreen platform unless QT_QPA_PLATFORM names another, with DejaVu Sans
// and a device pixel ratio of 1, so that rendered pixels are the same on
// every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    return RUN_ALL_TESTS();
}
