#pragma once
// The selected event's pane of the Event Catalog window: its peak count and
// QI, QT and QV charges, for full events also the signal-to-noise values and
// the QI and QT rise times, values of clipped channels in red; beside them
// the time-of-flight peak plot. Follows the row it is given; the charges use
// the conversion factors of the window's project.

#include <QWidget>

#include <memory>

#include "app/catalog/EventCatatalogEventDetailsViewModel.hpp"

class QLabel;

namespace DataPlot {
class PlotbedView;
}

namespace Corvale {

class EventCatatalogEventPlot;

class EventCatatalogEventDetailsView : public QWidget {
  public:
    explicit EventCatatalogEventDetailsView(QWidget* parent = nullptr);
    ~EventCatatalogEventDetailsView() override;

    // The factors the next row given is shown with.
    void updateChargeConversions(const Instruments::Spectrometer* spectrometer);
    void setCatalogEvent(EventCatatalogEventDetailsViewModel::Row row);

    const EventCatatalogEventDetailsViewModel& model() const { return model_; }
    const std::shared_ptr<EventCatatalogEventPlot>& plot() const { return plot_; }

  private:
    void update();

    EventCatatalogEventDetailsViewModel model_;
    std::shared_ptr<EventCatatalogEventPlot> plot_;
    DataPlot::PlotbedView* plotView_;
    QWidget* fullColumns_;
    QLabel* peaks_;
    QLabel* qi_;
    QLabel* qt_;
    QLabel* qv_;
    QLabel* tofS2N_;
    QLabel* qiS2N_;
    QLabel* qtS2N_;
    QLabel* qvS2N_;
    QLabel* qiRise_;
    QLabel* qtRise_;
};

} // namespace Corvale
