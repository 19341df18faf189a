/*
 * Makes the QActions whose triggers start an intent or open a window. Most share two helpers:
 * makeAction() sets the look, and posting() connects the trigger to the service. Creating a
 * project takes an extra step, since its intent needs a document first, and the locator item goes
 * to the windows directly. Intents are built at trigger time from the values captured when the
 * item was made.
 */
#include "app/ui/intents/IntentButtons.hpp"

#include <QPointer>

#include "Support/core/errors/Logging.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/intents/IntentTexts.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale::IntentButtons {

namespace {

// Not owned: whoever sets a service must keep it alive until it is replaced or set back to null,
// which selects the shared one.
AppIntentService* chosenService = nullptr;

// The label as text, or the icon alone with the help as its tooltip.
QAction* makeAction(const QString& label, const QString& help, const Icon& icon, bool tooltip, QObject* parent) {
    auto* action = new QAction(label, parent);
    if (icon) {
        action->setIcon(ViewKit::symbol(*icon));
        action->setIconText(QString());
        // Qt falls back to the text when an action has no tooltip, so clearing it also keeps an
        // icon item without help from showing one.
        action->setText(QString());
    }
    action->setToolTip(tooltip ? help : QString());
    return action;
}

// service() is looked up at each trigger, so items made before setService() use the new service
// too. The connection holds what make captured, so an item with a project keeps that project alive
// as long as the action exists.
template <typename Make> QAction* posting(QAction* action, Make make) {
    QObject::connect(action, &QAction::triggered, action, [make] { service().post(make()); });
    return action;
}

} // namespace

AppIntentService& service() { return chosenService ? *chosenService : AppIntentService::shared(); }
void setService(AppIntentService* service) { chosenService = service; }

QAction* CreateProjectButton(NewProjectSource source, CorvaleAppModel& appModel, QObject* parent) {
    auto* action = new QAction(IntentTexts::label(source), parent);
    QPointer<CorvaleAppModel> model(&appModel);
    QObject::connect(action, &QAction::triggered, action, [source, model] {
        if (!model) return;
        model->openEmptyDocument([source, model](std::optional<Support::UUID> projectID) {
            static const auto log = Support::namedLogger<"CreateProjectButton">();
            if (!projectID) {
                log->error("No empty document has been created");
                return;
            }
            // The model is checked again because it may be gone by the time this callback runs.
            // Without a document no intent is posted.
            const auto document = model ? model->registry().documentForProject(*projectID) : nullptr;
            if (!document) {
                log->error("Project identified by {} not found", projectID->uuidString());
                return;
            }
            service().post(CreateProjectIntent::make(source, std::nullopt, document->project()));
        });
    });
    return action;
}

QAction* OpenDialogButton(DialogType type, Icon icon, std::shared_ptr<Project> project, QObject* parent) {
    auto* action = makeAction(IntentTexts::label(type), IntentTexts::help(type), icon, true, parent);
    return posting(action, [type, project] { return OpenDialogIntent::make(type, project); });
}

QAction* ImportDataButton(ImportDataSource source, std::shared_ptr<Project> project, QObject* parent) {
    // Callers must be ready for null here.
    if (source == ImportDataSource::addPacketData) return nullptr;
    auto* action = new QAction(IntentTexts::label(source), parent);
    return posting(action, [source, project] { return ImportDataIntent::make(source, std::nullopt, project); });
}

QAction* DataViewerButton(DataViewer viewer, Icon icon, std::shared_ptr<Project> project, QObject* parent) {
    auto* action = makeAction(IntentTexts::label(viewer), IntentTexts::help(viewer), icon, true, parent);
    return posting(action, [viewer, project] { return OpenDataViewerIntent::make(viewer, project); });
}

QAction* LocatorButton(std::optional<QString> title, Icon icon, AppWindow window, CorvaleAppModel& appModel,
                       QObject* parent) {
    if (!title && !icon) return nullptr;
    auto* action = makeAction(title.value_or(QString()), QString(), icon, false, parent);
    QPointer<CorvaleAppModel> model(&appModel);
    // The current document is looked up at the trigger, so one item follows the user from document
    // to document. The project's id is read then as well.
    QObject::connect(action, &QAction::triggered, action, [window, model] {
        if (!model || !model->currentDocument()) return;
        const auto id = model->currentDocument()->project()->id.read();
        // Finds the locator kind that belongs to the window and opens the viewer with the
        // project's id. The return keeps a viewer window from reaching the check below, which
        // handles the two windows that need no locator.
        for (const auto kind : WindowLocators::allKinds())
            if (WindowLocators::window(kind) == window) {
                WindowRegistry::shared().openViewer(WindowLocators::make(kind, id));
                return;
            }
        if (window == AppWindow::importView || window == AppWindow::instrumentsView) AppWindows::open(window);
    });
    return action;
}

QAction* OpenWindowButton(WindowType type, Icon icon, QObject* parent) {
    auto* action = makeAction(IntentTexts::label(type), QString(), icon, false, parent);
    return posting(action, [type] { return OpenWindowIntent::make(type); });
}

QAction* HaldenDBButton(HaldenDBAction dbAction, Icon icon, std::shared_ptr<Project> project, QObject* parent) {
    // The tooltip flag follows the icon, unlike in the dialog and viewer items, which pass true in
    // both cases.
    auto* action =
        makeAction(IntentTexts::label(dbAction), IntentTexts::help(dbAction), icon, icon.has_value(), parent);
    return posting(action, [dbAction, project] { return HaldenDBIntent::make(dbAction, project); });
}

} // namespace Corvale::IntentButtons
