/*
 * Shows the selected catalog as four text fields, a rate plot and a categories pie. Data takes one
 * path: setCatalog or the first showing updates model_ from the catalog, project and time set-up,
 * then update() copies the model's results into labels and plots. A time set-up change takes a
 * shorter path and rewrites only the two date labels.
 */
#include "app/ui/catalog/EventCatalogDetailsView.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <fmt/format.h>

#include "DataPlot/PlotbedView.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/catalog/CatalogParameterRow.hpp"
#include "app/ui/catalog/EventCatalogCategoriesPlot.hpp"
#include "app/ui/catalog/EventCatalogRatePlot.hpp"

namespace Corvale {

EventCatalogDetailsView::EventCatalogDetailsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                                                 QWidget* parent)
    : QWidget(parent), project_(std::move(project)), timeSetup_(std::move(timeSetup)),
      ratePlot_(std::make_shared<EventCatalogRatePlot>()),
      categoriesPlot_(std::make_shared<EventCatalogCategoriesPlot>()) {
    setObjectName("EventCatalogDetailsView");
    auto* header = new QWidget(this);
    header->setFixedWidth(215);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    id_ = addCatalogParameterRow(grid, 0, 0, "ID", 45, "catalogID");
    events_ = addCatalogParameterRow(grid, 1, 0, "Events", 45, "catalogEvents");
    from_ = addCatalogParameterRow(grid, 2, 0, "From", 45, "catalogFrom");
    to_ = addCatalogParameterRow(grid, 3, 0, "To", 45, "catalogTo");
    grid->setColumnStretch(1, 1);

    // The view and this class share the plot object, so update() can later hand new data straight
    // to the plot.
    rateView_ = new DataPlot::PlotbedView(ratePlot_, {}, this);
    rateView_->setObjectName("EventCatalogRatePlotView");
    rateView_->setContentsMargins(10, 5, 10, 0);
    categoriesView_ = new DataPlot::PlotbedView(categoriesPlot_, {}, this);
    categoriesView_->setObjectName("EventCatalogCategoriesPlotView");
    categoriesView_->setFixedWidth(150);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(header, 0, Qt::AlignTop);
    // Only the rate plot stretches; the header and the pie have fixed widths of 215 and 150.
    layout->addWidget(rateView_, 1);
    layout->addWidget(categoriesView_, 0);
    // The model has no catalog yet, so this starts with blank labels.
    update();
    // Subscribed once the labels exist, because refreshDates writes to them.
    if (timeSetup_) timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refreshDates(); });
}

EventCatalogDetailsView::~EventCatalogDetailsView() = default;

QWidget* EventCatalogDetailsView::categoriesView() const { return categoriesView_; }

void EventCatalogDetailsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events recur after each hiding; only the first one updates the model.
    if (shown_) return;
    shown_ = true;
    model_.update(catalog_, project_, timeSetup_);
    update();
}

void EventCatalogDetailsView::setCatalog(EventCatalgogDetailsViewModel::CatalogPointer catalog) {
    const bool same = catalog_ && catalog && catalog_->uuid() == catalog->uuid();
    // Catalogs are compared by uuid, not by pointer, so another object with the same uuid is
    // ignored. Null after null is skipped only once the strip has been shown; before that it still
    // runs the update.
    if (same || (!catalog_ && !catalog && shown_)) return;
    catalog_ = std::move(catalog);
    model_.update(catalog_, project_, timeSetup_);
    update();
}

// Reads the event times already in model_, so new dates need no model update. Without a time
// set-up both labels are blank.
void EventCatalogDetailsView::refreshDates() {
    from_->setText(timeSetup_ ? QString::fromStdString(timeSetup_->dateString(model_.firstEventTime(), "")) : QString());
    to_->setText(timeSetup_ ? QString::fromStdString(timeSetup_->dateString(model_.lastEventTime(), "")) : QString());
}

// Hides QWidget::update(): calling update() in this class refills the labels and plots instead of
// scheduling a repaint.
void EventCatalogDetailsView::update() {
    const auto& catalog = model_.catalog();
    const auto aid = catalog ? catalog->aid() : std::nullopt;
    // Only the low 32 bits are shown, padded to eight digits: 255 gives 000000FF, and 0x100000001
    // gives 00000001. A catalog without an aid leaves the label blank.
    id_->setText(aid ? QString::fromStdString(fmt::format("{:08X}", uint32_t(uint64_t(*aid) & 0xFFFFFFFFu))) : QString());
    events_->setText(catalog ? QString::number(catalog->numberOfEvents()) : QString());
    refreshDates();
    ratePlot_->apply(model_.ratePlotData());
    categoriesPlot_->apply(model_.categoriesPlotData());
}

} // namespace Corvale
