#pragma once
// The About window's licence pane: a line of thanks, then one row per
// outside component of the build (LicenseList.hpp): its name, a link, the
// licence's title and the licence text, read from "Licenses/<name>.txt" when
// the row first comes on screen (so only the rows scrolled into view read
// theirs) and again when the pane is shown anew. A missing or
// unreadable text leaves the row's text empty and reports nothing. The texts
// are laid out left to right in English whatever the user's language.

#include <QWidget>

class QLabel;

namespace Corvale {

class LicenseView : public QWidget {
    Q_OBJECT
  public:
    // The texts built into the application (":/Licenses").
    static QString licenseDirectory();

    explicit LicenseView(QWidget* parent = nullptr);
    explicit LicenseView(QString directory, QWidget* parent = nullptr);

    // The rows in order: each row's name label and licence text label.
    QList<QLabel*> nameLabels() const;
    QList<QLabel*> textLabels() const;

  private:
    QString directory_;
};

} // namespace Corvale
