#pragma once
// One time block of the accountability-data-product tab: under its title,
// the acquired SCLK value and its instant, then the actual ones; instants in
// the document's date format and time zone, read again by refresh(), which
// runs whenever the document's time set-up changes.

#include <QGroupBox>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/Date.hpp"

class QLabel;

namespace Corvale {

class TimeSetup;

class AdpTimeView : public QGroupBox {
    Q_OBJECT
  public:
    AdpTimeView(std::shared_ptr<TimeSetup> timeSetup, const QString& title, double acquired, Support::Date acquiredUTC,
                double actual, Support::Date actualUTC, QWidget* parent = nullptr);

    // The shown texts of the rows "Aquired SCLK", "Aquired UTC", "Actual SCLK", "Actual UTC".
    QString rowText(int row) const;
    void refresh();

  private:
    std::shared_ptr<TimeSetup> timeSetup_;
    double acquired_, actual_;
    Support::Date acquiredUTC_, actualUTC_;
    QLabel* rows_[4];
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
