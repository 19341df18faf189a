// corvale-app: the desktop application. Until the document and viewer
// windows arrive it opens one empty main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>

#include <cstdio>
#include <memory>
#include <string_view>

#include "Support/core/errors/Logging.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/QSettingsStore.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Answered before any display is opened, so that it works on a terminal alone.
        if (std::string_view(argv[i]) == "--version") {
            std::printf("Corvale %s\n", CORVALE_VERSION);
            return 0;
        }
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Corvale");
    QApplication::setApplicationVersion(CORVALE_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription("Examine the telemetry of cosmic-dust analysers.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    // The user's settings live in the application's INI file from here on.
    Corvale::PreferenceManager::setSharedStore(std::make_shared<Corvale::QSettingsStore>());
    try {
        Corvale::PreferenceManager::shared().updateHKConfigsIfNeeded();
    } catch (const std::exception& error) {
        Support::logger("CorvaleApp")->critical("Failed to initialize the Preference Manager: {}", error.what());
    }

    QMainWindow window;
    window.setWindowTitle("Corvale");
    window.resize(1024, 700);
    window.show();
    return application.exec();
}
