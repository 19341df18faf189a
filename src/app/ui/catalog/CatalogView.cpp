/*
 * Lays out the catalog window's content and routes the model's signals to it. Showing the view
 * loads the catalogs; the signals that follow create or remove the stepper, fill the two detail
 * strips and present alerts. The table and the stepper hold references to the model and work with
 * it directly, so this class must keep the model alive longer than them.
 */
#include "app/ui/catalog/CatalogView.hpp"

#include <QFrame>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/ui/catalog/CatalogEventTableView.hpp"
#include "app/ui/catalog/CatalogSelectionView.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"
#include "app/ui/catalog/EventCatalogDetailsView.hpp"
#include "app/ui/catalog/EventCatatalogEventDetailsView.hpp"
#include "app/ui/viewers/ViewerAlertBox.hpp"

namespace Corvale {
namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// The model is built from the member project_, since the parameter has been moved from by then.
// This relies on project_ being declared before model_.
CatalogView::CatalogView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                         const QString& settingsFile, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), timeSetup_(std::move(timeSetup)),
      model_(std::make_unique<CatalogViewModel>(project_)) {
    setObjectName("CatalogView");
    details_ = new EventCatalogDetailsView(project_, timeSetup_, this);
    details_->setFixedHeight(140);
    eventDetails_ = new EventCatatalogEventDetailsView(this);
    eventDetails_->setFixedHeight(140);
    eventDetails_->updateChargeConversions(project_ ? project_->spectrometer.read().get() : nullptr);
    table_ = new CatalogEventTableView(*model_, timeSetup_, settingsFile, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(details_);
    layout->addWidget(divider(this));
    layout->addWidget(eventDetails_);
    auto* tableDivider = divider(this);
    tableDivider->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(tableDivider);
    // Both detail strips have a fixed height, so the table takes the remaining height.
    layout->addWidget(table_, 1);

    connect(model_.get(), &CatalogViewModel::catalogsChanged, this, [this] { updateSelectionView(); });
    connect(model_.get(), &CatalogViewModel::selectedCatalogChanged, this,
            [this] { details_->setCatalog(model_->selectedCatalog()); });
    connect(model_.get(), &CatalogViewModel::selectedRowChanged, this, [this] {
        // The event details take the charge factors of the project's spectrometer as it is now.
        eventDetails_->updateChargeConversions(project_ ? project_->spectrometer.read().get() : nullptr);
        eventDetails_->setCatalogEvent(model_->selectedRow());
    });
    // With no catalog selected the model clears its rows and emits rowsChanged without
    // selectedRowChanged, so the event details are emptied from here.
    connect(model_.get(), &CatalogViewModel::rowsChanged, this, [this] {
        if (model_->rows().empty()) eventDetails_->setCatalogEvent(nullptr);
    });
    connect(model_.get(), &CatalogViewModel::alertChanged, this, [this] { presentAlert(); });
}

CatalogView::~CatalogView() {
    // The children that refer to the model go before it.
    delete table_;
    delete selection_;
}

QString CatalogView::title() const { return project_ ? QString::fromStdString(project_->projectName.read()) : QString(); }

void CatalogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // window() returns this widget itself when it is top-level; only an enclosing window gets the
    // title.
    if (QWidget* top = window(); top && top != this) top->setWindowTitle(title());
    // Each showing thus puts the selection back on the first catalog.
    model_->loadCatalogs();
}

void CatalogView::updateSelectionView() {
    const bool stepper = model_->catalogs().size() >= 2;
    // Acts only when the count crosses two: going from 2 to 3 catalogs keeps the stepper, which
    // follows the count itself, while going from 2 to 1 deletes it. selection_ must return to null
    // then, because it also records whether a stepper exists.
    if (stepper && !selection_) {
        selection_ = new CatalogSelectionView(*model_, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, selection_);
    } else if (!stepper && selection_) {
        delete selection_;
        selection_ = nullptr;
    }
}

void CatalogView::presentAlert() {
    // alertChanged fires when an alert is set and again when clearAlert removes it, so this also
    // runs with an empty alert.
    presentViewerAlert(alertBox_, this, "CatalogAlert", model_->alert(), QMessageBox::Cancel,
                       [this] { model_->clearAlert(); });
}

} // namespace Corvale
