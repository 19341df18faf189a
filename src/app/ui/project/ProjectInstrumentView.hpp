#pragma once
// The instrument tab of the project set-up dialog: mission phase and
// flight-software version, and the instrument clock (start time with its
// estimate button, launch time, clock epoch, time zone). In flight only the
// time-zone row of the clock is shown; the hidden rows keep their values.
// Dates are typed and shown as "y-DDD/HH:mm:ss'.'SSS" in the chosen zone;
// the launch time with at least three fraction digits and an "s". Every row
// registers its edits on the window's undo stack.

#include <QWidget>

#include <optional>
#include <string>

#include "Support/core/values/Date.hpp"
#include "app/time/InstrumentTimezone.hpp"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace Corvale {

class ProjectViewModel;

class ProjectInstrumentView : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectInstrumentView(ProjectViewModel& model, QWidget* parent = nullptr);

    // "12.500s"; ".500s" below one second, as "#.#s" gives it.
    static QString launchTimeText(double seconds);
    // "12.5s", "12.5" or a blank-free number; none for other text.
    static std::optional<double> launchTime(const QString& text);
    // The date text in the zone, and back; none for text that does not match.
    static QString dateText(Support::Date date, InstrumentTimezone zone);
    static std::optional<Support::Date> date(const QString& text, InstrumentTimezone zone);

    QGroupBox* instrumentSection() const { return instrumentSection_; }
    QComboBox* missionPhasePicker() const { return missionPhase_; }
    QComboBox* fswPicker() const { return fsw_; }
    QWidget* startTimeRow() const { return startTimeRow_; }
    QLineEdit* startTimeField() const { return startTime_; }
    QToolButton* estimateButton() const { return estimate_; }
    QWidget* launchTimeRow() const { return launchTimeRow_; }
    QLineEdit* launchTimeField() const { return launchTime_; }
    QWidget* clockEpochRow() const { return clockEpochRow_; }
    QLineEdit* clockEpochField() const { return clockEpoch_; }
    QComboBox* timeZonePicker() const { return timeZone_; }

  private:
    void refresh();

    ProjectViewModel& model_;
    QGroupBox* instrumentSection_;
    QComboBox* missionPhase_ = nullptr;
    QComboBox* fsw_ = nullptr;
    QWidget* startTimeRow_;
    QLineEdit* startTime_ = nullptr;
    QToolButton* estimate_;
    QWidget* launchTimeRow_;
    QLineEdit* launchTime_ = nullptr;
    QWidget* clockEpochRow_;
    QLineEdit* clockEpoch_ = nullptr;
    QComboBox* timeZone_ = nullptr;
};

} // namespace Corvale
