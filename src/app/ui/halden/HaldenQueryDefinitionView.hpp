#pragma once
// The form of a remote-database query: the instrument and its flight
// software (both undoable), the AID with its hexadecimal field, and the time
// range with its two dates in the query's date format. Every control reads
// and writes one "haldenQuery…" setting through the query model, so that a
// definition outlasts the window. The query window shows it while no query
// runs. GUI thread only.

#include <QWidget>

#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace Corvale {

class HaldenQueryViewModel;
class PreferenceManager;

class HaldenQueryDefinitionView : public QWidget {
    Q_OBJECT
  public:
    HaldenQueryDefinitionView(HaldenQueryViewModel& model, PreferenceManager& preferences, QWidget* parent = nullptr);

    QComboBox* instrumentPicker() const { return instrument_; }
    QComboBox* fswPicker() const { return fsw_; }
    QCheckBox* selectAidToggle() const { return selectAid_; }
    QLineEdit* aidField() const { return aid_; }
    QCheckBox* selectTimeRangeToggle() const { return selectTime_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }

  private:
    void refresh();
    void commitDate(QLineEdit* field, bool start);

    HaldenQueryViewModel& model_;
    QComboBox* instrument_ = nullptr;
    QComboBox* fsw_ = nullptr;
    QCheckBox* selectAid_ = nullptr;
    QLabel* aidLabel_ = nullptr;
    QLineEdit* aid_ = nullptr;
    QCheckBox* selectTime_ = nullptr;
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    bool refreshing_ = false;
    std::vector<Support::Cancellable> observations_;
};

} // namespace Corvale
