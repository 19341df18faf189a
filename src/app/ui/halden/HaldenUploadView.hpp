#pragma once
// The sheet in which the user sends the packets of the open document to the
// remote research database: the compression of packet bytes, the AID of
// Tavo and Ruma projects (hexadecimal), the connection line of the current
// account, the running report and the progress while uploading, Upload or
// Stop, and Cancel (disabled while uploading). It closes itself once the
// upload has finished. A window-modal dialog of the document's packet
// window; GUI thread only, the connection checks and the upload (records
// included) run on workers.

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>
#include <thread>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/halden/HaldenUploadViewModel.hpp"
#include "viewkit/bindings/Binding.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ViewKit {
class ScrollTextView;
}

namespace Corvale {

class HaldenUploadView : public QDialog {
    Q_OBJECT
  public:
    HaldenUploadView(std::shared_ptr<Project> project, PreferenceManager& preferences, AppHalden& halden,
                     QWidget* parent = nullptr);
    ~HaldenUploadView() override;

    HaldenUploadViewModel& model() { return model_; }
    QComboBox* compressionPicker() const { return compression_; }
    QLineEdit* aidField() const { return aid_; }
    QLabel* footer() const { return footer_; }
    ViewKit::ScrollTextView* reportView() const { return reportView_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* uploadButton() const { return upload_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Upload, or Stop while uploading.
    void uploadOrStop();

  signals:
    void dismissed();

  protected:
    void reject() override;
    // Each showing checks the current account's connection again, on a worker.
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    HaldenUploadViewModel model_;
    QLabel* compressionLabel_ = nullptr;
    QComboBox* compression_ = nullptr;
    QLabel* aidLabel_ = nullptr;
    QLineEdit* aid_ = nullptr;
    QLabel* footer_ = nullptr;
    ViewKit::ScrollTextView* reportView_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::shared_ptr<ViewKit::State<QString>> report_ = ViewKit::State<QString>::make(QString());
    std::shared_ptr<ViewKit::State<bool>> reset_ = ViewKit::State<bool>::make(false);
    std::string shownReport_;
    std::jthread worker_;
    bool closed_ = false;
    Support::Cancellable changes_;
};

} // namespace Corvale
