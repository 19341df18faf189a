#pragma once
// The context menu of the Housekeeping Trends window: "Compose", the command
// and automatic-y-range switches (each stores its setting and asks for a
// plot), picking and resetting the time window, and the CSV and PDF exports
// with their save dialogs ("<project>" and "<project>_hkTrends" proposed).
// The events switch is left out while no plot draws events.

#include <QMenu>
#include <QString>

#include <functional>
#include <memory>

namespace Corvale {

class HKTrendsPlot;
class HKTrendsPlotViewModel;
class HKTrendsViewModel;

struct HKTrendsViewContextMenu {
    // Asks for a file: the proposed name and the file type filter; an empty answer cancels.
    using ChooseFile = std::function<QString(const QString& proposedName, const QString& filter)>;
    // The platform's save dialog.
    static QString saveDialog(QWidget* parent, const QString& proposedName, const QString& filter);

    static QMenu* make(HKTrendsViewModel& model, const std::shared_ptr<HKTrendsPlotViewModel>& plotModel,
                       std::shared_ptr<HKTrendsPlot> plot, ChooseFile chooseFile, QWidget* parent);
};

} // namespace Corvale
