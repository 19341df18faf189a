/*
 * Fills the toolbar once and from then on keeps it current through refresh(), which reads
 * everything from the view model, the document model, the preferences and the time set-up. The
 * buttons change that state rather than their own look, and the signals and observers connected in
 * the constructor lead back to refresh(). Actions are found by object name, so the names given
 * here and those used in refresh() must match.
 */
#include "app/ui/document/AnalyzerControlBarView.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QSizePolicy>
#include <QThread>

#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/settings/Preferences.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/intents/IntentButtons.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

namespace {

// The viewer buttons of the right cluster, in display order.
struct ViewerControl {
    // Becomes the action's object name, by which refresh() finds it; change it in both places.
    const char* name;
    DataViewer viewer;
    const char* symbol;
};
constexpr ViewerControl viewerControls[] = {
    {"packetsList", DataViewer::packetsList, "gift.circle"},
    {"instrumentEvents", DataViewer::instrumentEvents, "message.circle"},
    {"commandHistory", DataViewer::commandHistory, "command.circle"},
    {"hkTrends", DataViewer::hkTrends, "chart.line.uptrend.xyaxis.circle"},
    {"catalog", DataViewer::catalog, "books.vertical.circle"},
    {"waveforms", DataViewer::waveforms, "waveform.circle"},
};

} // namespace

AnalyzerControlBarView::AnalyzerControlBarView(AnalyzerViewModel& model, AnalyzerDocumentModel& documentModel,
                                               std::shared_ptr<TimeSetup> timeSetup, CorvaleAppModel& appModel,
                                               QWidget* parent)
    : QToolBar(parent), model_(model), documentModel_(documentModel), timeSetup_(std::move(timeSetup)),
      appModel_(appModel) {
    setObjectName("AnalyzerControlBarView");
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(20, 20));
    setContentsMargins(10, 0, 10, 10);

    // The project dialog and the upload act on the application's current document at the time of
    // the press, while the viewer buttons below are made for this bar's own project.
    addForCurrentDocument("projectDialog", "slider.horizontal.3", [](std::shared_ptr<Project> project, QObject* parent) {
        return IntentButtons::OpenDialogButton(DialogType::project, QString("slider.horizontal.3"), std::move(project),
                                               parent);
    });
    auto* date = add("dateFormat", QString::fromStdString(timeSetup_->dateFormatSymbol()),
                     "Toggles between Day of Year and Day/Month date format.");
    // Does not call refresh() itself; the bar follows the time set-up through the sink on
    // changes() below.
    connect(date, &QAction::triggered, this, [this] { timeSetup_->toggleDateFormat(); });
    auto* theme = add("plotTheme", "sun.max", "Toggles between bright and dark mode");
    connect(theme, &QAction::triggered, this, [this] {
        auto& preferences = model_.preferences();
        preferences.setProjectPlotTheme(preferences.projectPlotTheme() == DataPlot::PlotTheme::black
                                            ? DataPlot::PlotTheme::white
                                            : DataPlot::PlotTheme::black);
        // The preference observer below may already have refreshed the bar. A second pass costs
        // little, since setSymbol() and tint() skip what has not changed.
        refresh();
    });

    auto* spacer = new QWidget(this);
    // The expanding width pushes all that follows to the right end of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    for (const auto& control : viewerControls) {
        auto* action = IntentButtons::DataViewerButton(control.viewer, QString(control.symbol), model_.project(), this);
        action->setObjectName(control.name);
        action->setProperty("symbol", QString(control.symbol));
        addAction(action);
    }
    addSeparator();
    // The tooltip is set on the returned action and replaces the one copied from the dialog item.
    addForCurrentDocument("haldenUpload", "square.and.arrow.up", [](std::shared_ptr<Project> project, QObject* parent) {
        return IntentButtons::HaldenDBButton(HaldenDBAction::uploadToHaldenDB, QString("square.and.arrow.up"),
                                             std::move(project), parent);
    })->setToolTip("Opens upload to Halden database dialog");
    addSeparator();
    auto* raw = add("rawData", "rectangle.bottomthird.inset.filled", "Shows raw packet data");
    // Qt flips the check mark on a press by itself; refresh() then sets it from the preference,
    // which is what counts.
    raw->setCheckable(true);
    connect(raw, &QAction::triggered, this, [this] {
        auto& preferences = model_.preferences();
        const bool shown = preferences.corvaleRawContentPanelIsShown();
        // Comes before the write, so a listener that reads the preference at once still gets the
        // old value. The refresh() after the write shows the new one.
        model_.announceChange();
        preferences.setCorvaleRawContentPanelIsShown(!shown);
        refresh();
    });
    auto* sideBar = add("sideBar", "sidebar.trailing", QString());
    sideBar->setCheckable(true);
    connect(sideBar, &QAction::triggered, this, [this] {
        // Each press negates the flag once, a pass of the event loop later.
        QPointer<AnalyzerDocumentModel> document(&documentModel_);
        QMetaObject::invokeMethod(
            &documentModel_,
            [document] {
                // Reads the flag when the queued call runs, not at the press, so two quick presses
                // take it from shown to hidden and back. The call is dropped if the document model
                // is gone by then.
                if (document) document->setSideBarVisible(!document->isSideBarVisible());
            },
            Qt::QueuedConnection);
    });

    connect(&model_, &AnalyzerViewModel::packetsChanged, this, [this] { refresh(); });
    connect(&model_, &AnalyzerViewModel::changed, this, [this] { refresh(); });
    connect(&model_, &AnalyzerViewModel::projectSetUp, this, [this] { refresh(); });
    connect(&model_, &AnalyzerViewModel::projectReinitialised, this, [this] { refresh(); });
    connect(&documentModel_, &AnalyzerDocumentModel::sideBarVisibleChanged, this, [this] { refresh(); });
    timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refresh(); });
    // Every action must exist by now, because refresh() uses what control() returns without a null
    // check.
    refresh();
    // Another window may write them; a write off the GUI thread is shown a pass later.
    for (const auto key : {Preferences::projectPlotTheme.key, Preferences::corvaleRawContentPanelIsShown.key})
        settings_.push_back(model_.preferences().observe(key, [this] {
            // Widgets may be touched only on their own thread, so a call from another one is
            // queued to the bar. With the bar as context, Qt discards the queued call if the bar
            // is destroyed first.
            if (QThread::currentThread() == thread())
                refresh();
            else
                QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        }));
}

QAction* AnalyzerControlBarView::add(const QString& name, const QString& symbol, const QString& help) {
    auto* action = addAction(ViewKit::symbol(symbol), help);
    action->setObjectName(name);
    action->setToolTip(help);
    // Remembers the symbol's name, since an icon cannot tell it; setSymbol() compares against it
    // and tint() draws from it.
    action->setProperty("symbol", symbol);
    return action;
}

QAction* AnalyzerControlBarView::addForCurrentDocument(
    const QString& name, const QString& symbol, std::function<QAction*(std::shared_ptr<Project>, QObject*)> make) {
    // Shown as the item for no project; made anew for the current document when pressed.
    auto* shown = make(nullptr, this);
    shown->setObjectName(name);
    shown->setProperty("symbol", symbol);
    // A lasting action takes over the item's icon, text and tooltip. The item itself is bound to
    // no project, so it is deleted and never triggered.
    auto* action = new QAction(shown->icon(), shown->text(), this);
    action->setObjectName(name);
    action->setToolTip(shown->toolTip());
    action->setProperty("symbol", symbol);
    delete shown;
    // Keeps its own copy of make, as the press comes long after this method has returned.
    connect(action, &QAction::triggered, this, [this, make] {
        const auto& document = appModel_.currentDocument();
        // Without a current document the item is made for a null project, just like the one the
        // looks were copied from.
        auto* item = make(document ? document->project() : nullptr, this);
        item->trigger();
        // Deleted only from the event loop, so that the item outlives the handling of its own
        // trigger.
        item->deleteLater();
    });
    addAction(action);
    return action;
}

void AnalyzerControlBarView::setSymbol(QAction* action, const QString& symbol) {
    // Skips drawing an icon again when the symbol is the same, as it is on most refreshes.
    if (action->property("symbol").toString() == symbol) return;
    action->setProperty("symbol", symbol);
    action->setIcon(ViewKit::symbol(symbol));
}

// The first match wins, so names must be unique. Separators and the spacer are given no name here.
QAction* AnalyzerControlBarView::control(const QString& name) const {
    for (auto* action : actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Can run at any time and any number of times on the GUI thread: it only copies the present state
// to the actions and changes none of it.
void AnalyzerControlBarView::refresh() {
    setSymbol(control("dateFormat"), QString::fromStdString(timeSetup_->dateFormatSymbol()));
    const bool black = model_.preferences().projectPlotTheme() == DataPlot::PlotTheme::black;
    setSymbol(control("plotTheme"), black ? "sun.max" : "moon.stars");

    // One answer for two buttons: the command history and the trends both need Status packets.
    const bool status = model_.hasStatusPackets();
    control("packetsList")->setEnabled(model_.packetCount() > 0);
    control("instrumentEvents")->setEnabled(model_.hasLogPackets());
    control("commandHistory")->setEnabled(status);
    control("hkTrends")->setEnabled(status);
    auto* catalog = control("catalog");
    // Visibility depends on the instrument type and enabling on the packets, so on another
    // instrument the button stays hidden even if catalog packets are present.
    catalog->setVisible(model_.project()->instrumentType() == Shardmill::InstrumentType::tavo);
    catalog->setEnabled(model_.hasCatalogPackets());
    control("waveforms")->setEnabled(!model_.project()->spectra.read().empty());

    const bool raw = model_.preferences().corvaleRawContentPanelIsShown();
    control("rawData")->setChecked(raw);
    // The tint marks the shown state beside the check mark; each toggle has its own colour for
    // off.
    tint(control("rawData"), raw ? QPalette::Highlight : QPalette::WindowText);
    const bool sideBar = documentModel_.isSideBarVisible();
    control("sideBar")->setChecked(sideBar);
    tint(control("sideBar"), sideBar ? QPalette::Highlight : QPalette::PlaceholderText);
}

// Not to be mixed with setSymbol() on one action: that sets an untinted icon but leaves the "tint"
// property, so the next call with the same colour would return early.
void AnalyzerControlBarView::tint(QAction* action, QPalette::ColorRole role) {
    const auto colour = palette().color(role);
    // Compares the resolved colour, not the role, so after a palette change the next refresh draws
    // the icon again. On the first call the property is unset and yields an invalid colour, which
    // differs from the palette's.
    if (action->property("tint").value<QColor>() == colour) return;
    action->setProperty("tint", colour);
    action->setIcon(QIcon(ViewKit::tintedSymbol(action->property("symbol").toString(), iconSize(), colour)));
}

} // namespace Corvale
