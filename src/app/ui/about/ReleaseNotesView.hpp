#pragma once
// The release-notes window's content: this version's notes (the page
// "release-notes") above a "Continue" button, which, as Escape does, closes
// the window.

#include <QWidget>

class QPushButton;

namespace Corvale {

class HTMLView;

class ReleaseNotesView : public QWidget {
    Q_OBJECT
  public:
    explicit ReleaseNotesView(QWidget* parent = nullptr);
    // The notes from another folder of pages (tests).
    explicit ReleaseNotesView(HTMLView* page, QWidget* parent = nullptr);

    HTMLView* page() const { return page_; }
    QPushButton* continueButton() const { return continue_; }

  private:
    HTMLView* page_;
    QPushButton* continue_;
};

} // namespace Corvale
