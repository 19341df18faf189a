/*
 * Builds the menu anew for each opening, with the check marks taken from the view model at that
 * moment. The actions hold the models and the plot only weakly and do nothing once their target is
 * gone. Switches and time window actions call the view model directly or through a pick in the
 * click model; the exports first ask for a path and then pass it on.
 */
#include "app/ui/trends/HKTrendsViewContextMenu.hpp"

#include "app/document/DocumentType.hpp"
#include "app/models/HKTrendsPlotViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/SavePanel.hpp"
#include "app/ui/trends/HKTrendsPlot.hpp"
#include "app/ui/trends/HKTrendsViewModel.hpp"
#include "app/ui/trends/TrendRangeInteraction.hpp"

namespace Corvale {

QString HKTrendsViewContextMenu::saveDialog(QWidget* parent, const QString& proposedName, const DocumentType& type) {
    return chooseSaveFile(parent, QString(), proposedName, type);
}

namespace {

// An empty path is returned before the extension is added, or a cancelled dialog would look like a
// chosen file.
QString chosenPath(const HKTrendsViewContextMenu::ChooseFile& chooseFile, const QString& name,
                   const DocumentType& type) {
    const auto path = chooseFile(name, type);
    if (path.isEmpty()) return path;
    return QString::fromStdString(type.withExtension(path.toStdString()));
}

} // namespace

QMenu* HKTrendsViewContextMenu::make(HKTrendsViewModel& model, const std::shared_ptr<HKTrendsPlotViewModel>& plotModel,
                                     std::shared_ptr<HKTrendsPlot> plot, ChooseFile chooseFile, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<HKTrendsViewModel> guard(&model);
    menu->addAction("Compose", menu, [guard] {
        if (guard) guard->setPresentComposer(true);
    });
    menu->addSeparator();
    auto* commands = menu->addAction("Show Commands");
    commands->setCheckable(true);
    // Set before `toggled` is connected; otherwise opening the menu would store the setting and
    // ask for a plot.
    commands->setChecked(model.isShowingCommands());
    QObject::connect(commands, &QAction::toggled, menu, [guard](bool on) {
        if (guard) guard->setIsShowingCommands(on);
    });
    auto* automatic = menu->addAction("Automatic Y Range");
    automatic->setCheckable(true);
    automatic->setChecked(model.isAutomaticYRange());
    QObject::connect(automatic, &QAction::toggled, menu, [guard](bool on) {
        if (guard) guard->setIsAutomaticYRange(on);
    });
    menu->addSeparator();
    std::weak_ptr<HKTrendsPlotViewModel> weakPlotModel = plotModel;
    menu->addAction("Select Time Window...", menu, [guard, weakPlotModel] {
        const auto plotModel = weakPlotModel.lock();
        if (!plotModel || !guard) return;
        // The click model passes its completion to the first function, which builds the pick from
        // it. The last function receives the two picked times in the plot's x unit, Julian days.
        plotModel->selectTimeRange(
            [](HKTrendsPlotViewModel::RangeCompletion finished) {
                return std::make_shared<TrendRangeInteraction>(std::move(finished));
            },
            TrendRangeInteraction::startTitle,
            [guard](double from, double to) {
                // Tested again because the pick ends long after the menu action has returned.
                if (guard) guard->setTimeWindow(DataPlot::PlotRange(from, to));
            });
    });
    menu->addAction("Reset Time Window", menu, [guard] {
        if (guard) guard->resetTimeWindow();
    });
    menu->addSeparator();
    // Read once here, so both exports propose the name the project had when the menu was made.
    const auto name = QString::fromStdString(model.project()->projectName.read());
    menu->addAction("Export as CSV...", menu, [guard, chooseFile, name] {
        const auto path = chosenPath(chooseFile, name, DocumentType::csv());
        // The guard is tested after the question, as the window can go away while the dialog is
        // open.
        if (path.isEmpty() || !guard) return;
        guard->exportCSV(path);
    });
    std::weak_ptr<HKTrendsPlot> weakPlot = plot;
    menu->addAction("Save as PDF...", menu, [guard, chooseFile, name, weakPlot] {
        const auto path = chosenPath(chooseFile, name + "_hkTrends", DocumentType::pdf());
        if (path.isEmpty() || !guard) return;
        const auto plot = weakPlot.lock();
        // With the plot gone a null view is passed, and exportPDF() then writes nothing.
        guard->exportPDF(path, plot ? plot->plotView() : nullptr);
    });
    return menu;
}

} // namespace Corvale
