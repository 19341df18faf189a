#pragma once
// What a document window shows when its project could not be loaded: a
// warning sign, "Unable to load project", the invitation to try again, and
// Retry and Cancel. The document content view acts on the two buttons.

#include <QWidget>

class QPushButton;

namespace Corvale {

class FailureView : public QWidget {
    Q_OBJECT
  public:
    explicit FailureView(QWidget* parent = nullptr);

    QPushButton& retryButton() const { return *retry_; }
    QPushButton& cancelButton() const { return *cancel_; }

  signals:
    void retryRequested();
    void cancelRequested();

  private:
    QPushButton* retry_;
    QPushButton* cancel_;
};

} // namespace Corvale
