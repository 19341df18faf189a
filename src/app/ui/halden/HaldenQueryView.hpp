#pragma once
// The sheet in which the user queries the remote research database for
// packets and gets a new project: the query form while the query is being
// defined, its status while it runs, then Query and Cancel. Query is enabled
// while the current account can connect and no query runs. A query that
// succeeds closes the sheet and hands the project to the completion; a
// failure, also a cancelled query, shows "Query failed" with the error, and
// an empty answer "No data matching the query found.", with the form shown
// again. A window-modal dialog of the document's packet window; GUI thread
// only, the query itself on a worker of its own.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <thread>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/halden/HaldenQueryViewModel.hpp"
#include "app/import/DocumentImport.hpp"

class QMessageBox;
class QPushButton;
class QStackedWidget;

namespace Corvale {

class HaldenQueryDefinitionView;
class HaldenQueryStatusView;

class HaldenQueryView : public QDialog {
    Q_OBJECT
  public:
    using Completion = std::function<void(const DocumentImport::Result&)>;

    HaldenQueryView(PreferenceManager& preferences, AppHalden& halden, Completion completion,
                    QWidget* parent = nullptr);
    ~HaldenQueryView() override;

    HaldenQueryViewModel& model() { return model_; }
    QPushButton* queryButton() const { return query_; }
    QPushButton* cancelButton() const { return cancel_; }
    HaldenQueryDefinitionView* definitionView() const { return definition_; }
    HaldenQueryStatusView* statusView() const;
    // The alert while it is shown.
    QMessageBox* alertBox() const { return alertBox_; }

    void query();
    void cancel();

  signals:
    // The sheet has closed (after the completion, when one ran).
    void dismissed();

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void refresh();
    void finished(const DocumentImport::Result& result, int generation);
    void showAlert();

    HaldenQueryViewModel model_;
    Completion completion_;
    QStackedWidget* pages_ = nullptr;
    HaldenQueryDefinitionView* definition_ = nullptr;
    QPointer<HaldenQueryStatusView> status_;
    QPushButton* query_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QMessageBox> alertBox_;
    std::jthread worker_;
    int generation_ = 0;
    Support::Cancellable changes_;
};

} // namespace Corvale
