#pragma once
// The application as corvale-app wires it, for the tests that drive a loaded
// document window through its menu bar and toolbar: the application model,
// settings in memory, the remote-database hub and its synchronisation, the
// intent service, the document controller with the application's intents,
// the viewer windows with the instrument editor and the main menu.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
#include "app/ui/loading/MainView.hpp"
#include "app/ui/menu/MainMenu.hpp"
#include "app/ui/viewers/InstrumentsWindow.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"

struct WiredApplication {
    explicit WiredApplication(const QTemporaryDir& directory) : documents(model, directory.filePath("Recent.ini")) {
        Corvale::IntentButtons::setService(&service);
        application.attach(documents);
        menu.attach(documents);
        viewers.setInstrumentsContentFactory(&Corvale::InstrumentsWindow::editor);
    }
    ~WiredApplication() {
        Corvale::IntentButtons::setService(nullptr);
        menu.waitForWork();
    }

    // Opens the file and waits until its window shows the loaded project and
    // its document is the current one.
    QPointer<Corvale::DocumentWindow> openLoaded(const QString& file) {
        QPointer<Corvale::DocumentWindow> window = documents.openDocument(file);
        if (!window || !QTest::qWaitFor([&] { return window->mainView() && window->mainView()->isLoaded(); }, 120000))
            return nullptr;
        window->activateWindow();
        if (!QTest::qWaitFor([&] { return model.currentDocument() == window->document(); })) return nullptr;
        return window;
    }

    // The item of a menu of the bar, the menu opened first as a user does.
    static QAction* menuItem(QMenuBar& bar, const QString& title, const QString& text) {
        for (auto* top : bar.actions())
            if (top->menu() && top->text().remove('&') == title) {
                emit top->menu()->aboutToShow();
                for (auto* action : top->menu()->actions())
                    if (action->text() == text) return action;
            }
        return nullptr;
    }

    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    Corvale::CorvaleAppModel model{*center};
    std::shared_ptr<Corvale::PreferenceManager> settings =
        std::make_shared<Corvale::PreferenceManager>(std::make_shared<Corvale::MemorySettingsStore>());
    std::shared_ptr<Corvale::AppHalden> hub = std::make_shared<Corvale::AppHalden>(*settings);
    std::shared_ptr<Corvale::HaldenSynchronize> synchronize =
        Corvale::HaldenSynchronize::make(std::nullopt, settings->currentAccountPublisher(), hub);
    Corvale::AppIntentService service;
    Corvale::DocumentController documents;
    Corvale::ViewerWindows viewers{model};
    Corvale::ApplicationIntents application{service};
    Corvale::MainMenu menu{model, *settings, *hub, synchronize};
};
