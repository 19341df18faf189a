#pragma once
// The data tab: the telemetry file, the mission phase, the framing toggles the
// instrument and phase call for, the clock epoch, the time zone and, for
// flight data, the SPICE meta-kernel. Every picker, toggle and date field
// edits through the window's undo stack.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QWidget>

#include <memory>

#include "PacketHandler/import/PacketImportViewModel.hpp"

namespace PacketHandler {

class PacketImportDataView : public QWidget {
    Q_OBJECT
  public:
    PacketImportDataView(std::shared_ptr<PacketImportViewModel> model, QUndoStack& undo, QWidget* parent = nullptr);
    void refresh();

    QPushButton* fileButton() const { return fileButton_; }
    QLineEdit* fileName() const { return fileName_; }
    QComboBox* missionPhase() const { return missionPhase_; }
    QCheckBox* sfdu() const { return sfdu_; }
    QCheckBox* ums() const { return ums_; }
    QCheckBox* adp() const { return adp_; }
    QCheckBox* bds() const { return bds_; }
    QComboBox* timeZone() const { return timeZone_; }
    QLineEdit* epoch() const { return epoch_; }
    QWidget* metaKernelRow() const { return metaKernelRow_; }
    // Whether the row of a control is shown, its label with it.
    bool showsRow(QWidget* control) const { return form_->isRowVisible(control); }

  private:
    void toggle(QCheckBox* box, const char* name, bool (PacketImportViewModel::*read)() const,
                void (PacketImportViewModel::*write)(bool));

    std::shared_ptr<PacketImportViewModel> model_;
    QUndoStack& undo_;
    bool refreshing_ = false;
    QLineEdit* fileName_;
    QPushButton* fileButton_;
    QComboBox* missionPhase_;
    QCheckBox* sfdu_;
    QCheckBox* ums_;
    QCheckBox* adp_;
    QCheckBox* bds_;
    QFormLayout* form_ = nullptr;
    QLineEdit* epoch_;
    QComboBox* timeZone_;
    QLabel* spiceHeader_;
    QWidget* metaKernelRow_;
    QLineEdit* metaKernelName_;
};

} // namespace PacketHandler
