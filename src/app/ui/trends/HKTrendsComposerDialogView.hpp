#pragma once
// The channel composer: a window-modal dialog over the Housekeeping Trends
// window listing the plotted channels in plot order. Rows are dragged to
// reorder them; the list's context menu adds a channel not yet listed
// ("Add", after the selected row) or removes the row it opened on
// ("Remove"); the "−" button under the list removes the selected row. OK
// hands the ordered keys to `action` and closes the dialog; there is no
// Cancel. The dialog writes no setting itself. GUI thread only.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListView;
class QMenu;
class QPushButton;

namespace ViewKit {
class IconButton;
}

namespace Corvale {

class HKComposerListModel;
class HKTrendsComposerDialogModel;

class HKTrendsComposerDialogView : public QDialog {
    Q_OBJECT
  public:
    using Action = std::function<void(const std::vector<std::string>&)>;

    HKTrendsComposerDialogView(std::unique_ptr<HKTrendsComposerDialogModel> model, Action action,
                               QWidget* parent = nullptr);
    ~HKTrendsComposerDialogView() override;

    HKTrendsComposerDialogModel& model() const { return *model_; }
    QListView* list() const { return list_; }
    HKComposerListModel* listModel() const { return listModel_; }
    ViewKit::IconButton* removeButton() const { return remove_; }
    QPushButton* okButton() const { return ok_; }
    // The context menu as it opens over the list at `position` (list viewport coordinates).
    QMenu* contextMenu(const QPoint& position);

  private:
    // The list and its highlight follow the model.
    void showModel();

    std::unique_ptr<HKTrendsComposerDialogModel> model_;
    Action action_;
    HKComposerListModel* listModel_;
    QListView* list_;
    ViewKit::IconButton* remove_;
    QPushButton* ok_;
};

} // namespace Corvale
