#pragma once
// The application header the welcome and loading views share: the
// application's symbol, "Corvale" and "Version <version> Build <build
// number>", on black, never narrower than 500 pixels.

#include <QWidget>

class QLabel;

namespace Corvale {

class CorvaleAppHeader : public QWidget {
    Q_OBJECT
  public:
    static constexpr int minimumWidth = 500;

    explicit CorvaleAppHeader(QWidget* parent = nullptr);

    // "Version <version> Build <number>"; the build number is 0 when the
    // build text is no number.
    static QString versionText();

  private:
    QLabel* symbol_;
};

// The page of a placeholder: the header and, below it, the given lines,
// padded by 25 pixels on black.
QWidget* makeHeaderPage(QWidget* page, const QStringList& lines);

} // namespace Corvale
