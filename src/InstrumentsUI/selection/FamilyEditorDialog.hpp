#pragma once
// The small dialog in which the user names a new instrument family, shown by
// the Instrument page's "Add Family...". It collects the name only: "OK"
// closes the dialog and then hands the name as typed to the action; "Cancel"
// closes it and calls nothing. "OK" is enabled once the user has pressed
// Return in the name field (typing alone does not enable it) and only while
// the name holds more than blanks. Return never confirms.
//
//   auto* dialog = new InstrumentsUI::FamilyEditorDialog([&](const std::string& name) { model.newFamily(name); },
//                                                        "New Family", false, page);
//   dialog->open();

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace InstrumentsUI {

class FamilyEditorDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int dialogMinimumWidth = 350;

    FamilyEditorDialog(std::function<void(const std::string&)> action, const QString& family, bool didChange,
                       QWidget* parent = nullptr);

    QLineEdit* familyField() const { return field_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool didChange() const { return didChange_; }

  private:
    void updateOK();

    std::function<void(const std::string&)> action_;
    bool didChange_;
    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace InstrumentsUI
