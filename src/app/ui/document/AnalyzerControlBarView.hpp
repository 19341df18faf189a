#pragma once
// The strip of icon buttons under a document's packet window: the project
// set-up dialog, the date-format and plot-theme toggles, then, at the
// right, one button per viewer window, the upload to the Halden database,
// the raw-packet panel toggle and the side-bar toggle. It keeps no state:
// the buttons show and change the packet window's model, the document
// model, the document's time set-up and the settings, and it reads them
// again whenever one of its models or the time set-up announces a change or
// the plot theme or the raw-panel setting is written.
//
// Enabling: packets list with any row; instrument events with a log
// packet; executed commands and housekeeping trends with a status packet;
// the event catalogue, shown for Tavo projects only, with a catalog packet;
// waveforms with a spectrum. The project dialog and the upload act on the
// application's current document. The side-bar toggle negates the flag one
// pass of the event loop later, so two quick presses leave it as it was.
//
// Each control is a QAction named after its role ("projectDialog",
// "dateFormat", "plotTheme", "packetsList", "instrumentEvents",
// "commandHistory", "hkTrends", "catalog", "waveforms", "haldenUpload",
// "rawData", "sideBar"); its "symbol" property holds the icon's symbol name.

#include <QPalette>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

namespace Corvale {

class AnalyzerDocumentModel;
class AnalyzerViewModel;
class CorvaleAppModel;
class Project;
class TimeSetup;

class AnalyzerControlBarView : public QToolBar {
    Q_OBJECT
  public:
    AnalyzerControlBarView(AnalyzerViewModel& model, AnalyzerDocumentModel& documentModel,
                           std::shared_ptr<TimeSetup> timeSetup, CorvaleAppModel& appModel, QWidget* parent = nullptr);

    QAction* control(const QString& name) const;
    // Reads the models again.
    void refresh();

  private:
    QAction* add(const QString& name, const QString& symbol, const QString& help);
    // An intent item made, when triggered, for the project of the current document.
    QAction* addForCurrentDocument(const QString& name, const QString& symbol,
                                   std::function<QAction*(std::shared_ptr<Project>, QObject*)> make);
    void setSymbol(QAction* action, const QString& symbol);
    // Draws the action's symbol in a colour of the palette.
    void tint(QAction* action, QPalette::ColorRole role);

    AnalyzerViewModel& model_;
    AnalyzerDocumentModel& documentModel_;
    std::shared_ptr<TimeSetup> timeSetup_;
    CorvaleAppModel& appModel_;
    // The plot theme and the raw panel are settings of every window: a write
    // from any of them shows here too.
    std::vector<Support::Cancellable> settings_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
