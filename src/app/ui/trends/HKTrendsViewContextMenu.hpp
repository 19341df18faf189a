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
struct DocumentType;

struct HKTrendsViewContextMenu {
    // Asks for a file: the proposed name and the file type; an empty answer
    // cancels. A path without the type's extension gets it added.
    using ChooseFile = std::function<QString(const QString& proposedName, const DocumentType& type)>;
    // The save dialog, which adds the type's extension itself.
    static QString saveDialog(QWidget* parent, const QString& proposedName, const DocumentType& type);

    static QMenu* make(HKTrendsViewModel& model, const std::shared_ptr<HKTrendsPlotViewModel>& plotModel,
                       std::shared_ptr<HKTrendsPlot> plot, ChooseFile chooseFile, QWidget* parent);
};

} // namespace Corvale
