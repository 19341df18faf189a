#pragma once
// The Instrument page of the instrument editor: the family and version
// pickers that choose which definition the editor works on, "Add Family..."
// and "Add Version...", and the bar with "Save", "Remove" and "Reset". While
// the definition holds unsaved edits the pickers and the add buttons are
// disabled and "Reset" asks before it drops the edits; "Remove" always asks.
// Every action is an operation of the window's view model, whose failures
// come back as its alert. The page keeps only which dialog is open.
//
//   auto* page = new InstrumentsUI::InstrumentSelectionView(model, navigation);

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "InstrumentsUI/selection/FamilyEditorDialog.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

class QComboBox;
class QPushButton;

namespace ViewKit {
class SettingsForm;
}

namespace InstrumentsUI {

class InstrumentViewModel;

class InstrumentSelectionView : public QWidget {
    Q_OBJECT
  public:
    // "Family", "Version".
    static std::vector<std::string> searchKeywords();

    InstrumentSelectionView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                            QWidget* parent = nullptr);

    ViewKit::SettingsForm* form() const { return form_; }
    QComboBox* familyPicker() const { return families_; }
    QComboBox* versionPicker() const { return versions_; }
    QPushButton* addFamilyButton() const { return addFamily_; }
    QPushButton* addVersionButton() const { return addVersion_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* resetButton() const { return reset_; }

    // The open dialogs, none while closed.
    FamilyEditorDialog* familyDialog() const { return familyDialog_; }
    QMessageBox* removeWarning() const { return removeWarning_; }
    QMessageBox* saveReminder() const { return saveReminder_; }

  private:
    void reload();
    void presentNewFamilyDialog();
    void confirmRemove();
    void resetInstrument();

    InstrumentViewModel& model_;
    ViewKit::SettingsForm* form_;
    QComboBox* families_;
    QComboBox* versions_;
    QPushButton* addFamily_;
    QPushButton* addVersion_;
    QPushButton* save_;
    QPushButton* remove_;
    QPushButton* reset_;
    QPointer<FamilyEditorDialog> familyDialog_;
    QPointer<QMessageBox> removeWarning_;
    QPointer<QMessageBox> saveReminder_;
};

} // namespace InstrumentsUI
