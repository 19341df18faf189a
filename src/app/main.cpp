// corvale-app: the desktop application. Until the document and viewer
// windows arrive it opens one empty main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>

#include <cstdio>
#include <string_view>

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

    QMainWindow window;
    window.setWindowTitle("Corvale");
    window.resize(1024, 700);
    window.show();
    return application.exec();
}
