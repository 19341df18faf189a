// corvale-app: the desktop application. One instance runs per user and
// CORVALE_HOME; a later start hands its arguments (document files and
// "viewCorvaleWindow://<identifier>" addresses) to it and ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/AppWindows.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/application/AppStartUp.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/application/SingleInstance.hpp"
#include "app/ui/catalog/CatalogWindow.hpp"
#include "app/ui/commands/CommandHistoryView.hpp"
#include "app/ui/events/InstrumentEventsWindow.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/ApplicationIntents.hpp"
#include "app/ui/intents/IntentCommandLine.hpp"
#include "app/ui/menu/MainMenu.hpp"
#include "app/ui/packets/PacketListView.hpp"
#include "app/ui/trends/HKTrendsView.hpp"
#include "app/ui/viewers/InstrumentsWindow.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"
#include "app/ui/waveforms/WaveformsWindow.hpp"

namespace {

// Document files as absolute paths, so that the running instance finds them
// whatever its own working directory; window addresses as they are.
QStringList absoluteArguments(const QStringList& arguments) {
    QStringList absolute;
    const auto scheme =
        QString::fromUtf8(Corvale::AppWindows::scheme.data(), qsizetype(Corvale::AppWindows::scheme.size())) + ":";
    for (const auto& argument : arguments)
        absolute.append(argument.startsWith(scheme) ? argument : QFileInfo(argument).absoluteFilePath());
    return absolute;
}

} // namespace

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
    parser.addPositionalArgument("files", "Project documents (.pack) or viewCorvaleWindow://<window> addresses.");
    Corvale::IntentCommandLine::addOptions(parser);
    parser.process(application);
    if (const auto error = Corvale::IntentCommandLine::check(parser)) {
        std::fprintf(stderr, "%s\n", error->toUtf8().constData());
        return 1;
    }
    const auto arguments =
        Corvale::IntentCommandLine::requestArguments(parser) + absoluteArguments(parser.positionalArguments());

    Corvale::SingleInstance instance;
    if (instance.forward(arguments)) return 0;
    instance.listen();
    Support::namedLogger<"CorvaleApp">()->info("listening as {}", instance.name().toStdString());

    // The user's settings live in the application's INI file from here on.
    Corvale::PreferenceManager::setSharedStore(std::make_shared<Corvale::QSettingsStore>());
    auto& appModel = Corvale::CorvaleAppModel::shared();
    Corvale::DocumentController documents(appModel);
    // The viewer windows and the Instruments window, opened through the window registry.
    Corvale::ViewerWindows viewers(appModel);
    viewers.setContentFactory(Corvale::WindowLocatorKind::packetList, &Corvale::PacketListView::make);
    viewers.setInstrumentsContentFactory(&Corvale::InstrumentsWindow::editor);
    Corvale::MainMenu mainMenu(appModel, Corvale::PreferenceManager::shared(), Corvale::AppHalden::shared(),
                               Corvale::HaldenSynchronize::shared());
    mainMenu.attach(documents);
    viewers.setContentFactory(Corvale::WindowLocatorKind::waveforms, Corvale::WaveformsWindow::content);
    viewers.setContentFactory(Corvale::WindowLocatorKind::catalog, Corvale::CatalogWindow::content);
    viewers.setContentFactory(Corvale::WindowLocatorKind::hkTrends, [](const Corvale::ViewerContext& c) -> QWidget* {
        return new Corvale::HKTrendsView(c.project, c.timeSetup);
    });
    viewers.setContentFactory(Corvale::WindowLocatorKind::commandHistory, &Corvale::CommandHistoryView::make);
    viewers.setContentFactory(Corvale::WindowLocatorKind::instrumentEvents, Corvale::InstrumentEventsWindow::content);
    auto& intents = Corvale::AppIntentService::shared();
    Corvale::ApplicationIntents applicationIntents(intents);
    applicationIntents.attach(documents);
    QObject::connect(&instance, &Corvale::SingleInstance::argumentsReceived, &documents,
                     [&](const QStringList& forwarded) {
                         Corvale::IntentCommandLine::handle(forwarded, documents, appModel, intents);
                     });

    Corvale::AppStartUp startUp(appModel, Corvale::PreferenceManager::shared());
    // The remote-database hub takes the accounts the start-up settled on (on
    // the GUI thread) and fetches the data sets on the start-up's thread.
    auto& halden = Corvale::AppHalden::shared();
    startUp.task().setUpAccounts = [&halden] { halden.reloadAccounts(); };
    startUp.task().fetchDataSets = [&halden] { halden.dataSets().fetchDataSets(); };
    startUp.start();

    // Without a document to open the application starts with a new one.
    const auto scheme =
        QString::fromUtf8(Corvale::AppWindows::scheme.data(), qsizetype(Corvale::AppWindows::scheme.size())) + ":";
    if (std::all_of(arguments.begin(), arguments.end(), [&](const QString& a) { return a.startsWith(scheme); }))
        documents.newDocument();
    Corvale::IntentCommandLine::handle(arguments, documents, appModel, intents);

    const int status = application.exec();
    startUp.waitForFinished();
    return status;
}
