#pragma once
// The menu and toolbar items that perform intents. Each is a QAction that,
// when triggered, builds its intent from its fields and posts it to the
// intent service; the window the intent names then acts on it. With an icon
// (a symbol name, through ViewKit::symbol) an item shows the icon and its
// help as the tooltip; without one it shows its label. Callers decide where
// items go and whether they are enabled; the items never disable
// themselves.
//
//   menu->addAction(Corvale::IntentButtons::DataViewerButton(DataViewer::waveforms, {}, project, menu));

#include <QAction>
#include <QString>

#include <memory>
#include <optional>

#include "app/appmodel/AppWindows.hpp"
#include "app/intents/DataViewer.hpp"
#include "app/intents/DialogType.hpp"
#include "app/intents/HaldenDBAction.hpp"
#include "app/intents/ImportDataSource.hpp"
#include "app/intents/NewProjectSource.hpp"
#include "app/intents/WindowType.hpp"

namespace Corvale {

class AppIntentService;
class CorvaleAppModel;
class Project;

namespace IntentButtons {

using Icon = std::optional<QString>;

// An empty document first (the current one when it is empty and was read
// from a file, else a new one), then the create-project intent for its
// project. Logs "No empty document has been created" or "Project identified
// by <id> not found" when there is none.
QAction* CreateProjectButton(NewProjectSource source, CorvaleAppModel& appModel, QObject* parent);
// Tooltip: the dialog's help.
QAction* OpenDialogButton(DialogType type, Icon icon, std::shared_ptr<Project> project, QObject* parent);
// The catalog import; none for packet data, which no window takes.
QAction* ImportDataButton(ImportDataSource source, std::shared_ptr<Project> project, QObject* parent);
// Tooltip: the viewer's help.
QAction* DataViewerButton(DataViewer viewer, Icon icon, std::shared_ptr<Project> project, QObject* parent);
// Opens a window of the current document without an intent: the viewer
// windows by the locator of its project, the import and instruments windows
// by identifier; nothing without a current document or for another window.
// The title-only item acts as the icon item. None with neither title nor icon.
QAction* LocatorButton(std::optional<QString> title, Icon icon, AppWindow window, CorvaleAppModel& appModel,
                       QObject* parent);
// No tooltip.
QAction* OpenWindowButton(WindowType type, Icon icon, QObject* parent);
// With an icon the action's help is the tooltip; without one there is none.
QAction* HaldenDBButton(HaldenDBAction action, Icon icon, std::shared_ptr<Project> project, QObject* parent);

// The service the items post to; the shared one unless a test sets another.
AppIntentService& service();
void setService(AppIntentService* service);

} // namespace IntentButtons

} // namespace Corvale
