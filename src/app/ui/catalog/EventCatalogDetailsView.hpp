#pragma once
// The selected catalog's strip of the Event Catalog window: its identifier
// ("%08X" of the catalog's aid), number of events and the dates of its first
// and last events, then its event-rate plot and its categories pie. The
// model is updated when the strip is first shown and whenever another
// catalog is set (the same catalog again changes nothing); a change of the
// document's time set-up draws the two dates again.

#include <QWidget>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/catalog/EventCatalgogDetailsViewModel.hpp"

class QLabel;

namespace DataPlot {
class PlotbedView;
}

namespace Corvale {

class EventCatalogCategoriesPlot;
class EventCatalogRatePlot;
class Project;
class TimeSetup;

class EventCatalogDetailsView : public QWidget {
  public:
    EventCatalogDetailsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                            QWidget* parent = nullptr);
    ~EventCatalogDetailsView() override;

    void setCatalog(EventCatalgogDetailsViewModel::CatalogPointer catalog);
    void refreshDates();

    const EventCatalgogDetailsViewModel& model() const { return model_; }
    const std::shared_ptr<EventCatalogRatePlot>& ratePlot() const { return ratePlot_; }
    const std::shared_ptr<EventCatalogCategoriesPlot>& categoriesPlot() const { return categoriesPlot_; }
    QWidget* categoriesView() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void update();

    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;
    EventCatalgogDetailsViewModel model_;
    EventCatalgogDetailsViewModel::CatalogPointer catalog_;
    bool shown_ = false;
    std::shared_ptr<EventCatalogRatePlot> ratePlot_;
    std::shared_ptr<EventCatalogCategoriesPlot> categoriesPlot_;
    DataPlot::PlotbedView* rateView_;
    DataPlot::PlotbedView* categoriesView_;
    QLabel* id_;
    QLabel* events_;
    QLabel* from_;
    QLabel* to_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
