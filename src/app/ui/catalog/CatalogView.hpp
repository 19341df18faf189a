#pragma once
// The content of the Event Catalog window: the catalog stepper (only with
// two or more catalogs), the selected catalog's details above the selected
// event's details (140 high each), and the table of the catalog's processed
// events. It makes and owns the window's model, loads the catalogs each
// time it is shown, sets the window title to the project's name and
// presents the model's alert with a single Cancel button.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>


namespace Corvale {

class CatalogEventTableView;
class CatalogSelectionView;
class CatalogViewModel;
class EventCatalogDetailsView;
class EventCatatalogEventDetailsView;
class Project;
class TimeSetup;

class CatalogView : public QWidget {
  public:
    // `settingsFile` is where the table keeps its column arrangement (the application's by default).
    CatalogView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                const QString& settingsFile = QString(), QWidget* parent = nullptr);
    ~CatalogView() override;

    CatalogViewModel& model() const { return *model_; }
    CatalogSelectionView* selectionView() const { return selection_; }
    EventCatalogDetailsView* detailsView() const { return details_; }
    EventCatatalogEventDetailsView* eventDetailsView() const { return eventDetails_; }
    CatalogEventTableView* tableView() const { return table_; }
    QMessageBox* alertBox() const { return alertBox_; }
    QString title() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void updateSelectionView();
    void presentAlert();

    std::shared_ptr<Project> project_;
    std::shared_ptr<TimeSetup> timeSetup_;
    std::unique_ptr<CatalogViewModel> model_;
    CatalogSelectionView* selection_ = nullptr;
    EventCatalogDetailsView* details_;
    EventCatatalogEventDetailsView* eventDetails_;
    CatalogEventTableView* table_;
    QPointer<QMessageBox> alertBox_;
    bool shownBefore_ = false;
};

} // namespace Corvale
