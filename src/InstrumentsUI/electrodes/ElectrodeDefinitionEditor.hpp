#pragma once
// The electrode editor: the small window-modal dialog in which the user
// creates or changes one electrode definition ("Voltage for", "Electrode ID",
// "Name", "Short Name", "Symbol"). It edits a working copy in its
// ElectrodeDefinitionEditorModel and never the definition it was given. "OK"
// (enabled after the first change) first clears the opener's presentation
// flag and then hands the copy, identity and unit kept, to the action;
// "Cancel" only clears the flag. The dialog does not close itself: its opener
// removes it when the flag is cleared. "Voltage for" and "Electrode ID" are
// undoable ("Electrode Type", "Electrode ID") on the dialog's undo stack.
//
//   auto* editor = new ElectrodeDefinitionEditor(electrode, presented, [&](auto e) { model.update(e); }, page);
//   editor->open();

#include <QDialog>

#include <functional>
#include <optional>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditorModel.hpp"
#include "viewkit/bindings/Binding.hpp"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ViewKit {
class PrimaryButton;
}

namespace InstrumentsUI {

class ElectrodeDefinitionEditor : public QDialog {
    Q_OBJECT
  public:
    static constexpr int minimumWidth = 350;
    using Action = std::function<void(const Instruments::ElectrodeDefinition&)>;

    ElectrodeDefinitionEditor(Instruments::ElectrodeDefinition definition,
                              std::optional<ViewKit::Binding<bool>> isPresented, Action action,
                              QWidget* parent = nullptr);
    ~ElectrodeDefinitionEditor() override;

    ElectrodeDefinitionEditorModel& model() { return model_; }
    const Instruments::ElectrodeDefinition& definition() const { return definition_; }
    QComboBox* typePicker() const { return type_; }
    QLineEdit* indexField() const { return index_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* shortNameField() const { return shortName_; }
    QLineEdit* symbolField() const { return symbol_; }
    ViewKit::PrimaryButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Escape and the title bar's close button act as "Cancel".
    void reject() override;

  private:
    void refresh();
    void confirm();
    void cancel();

    Instruments::ElectrodeDefinition definition_;
    std::optional<ViewKit::Binding<bool>> isPresented_;
    Action action_;
    ElectrodeDefinitionEditorModel model_;
    QComboBox* type_ = nullptr;
    QLineEdit* index_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* shortName_ = nullptr;
    QLineEdit* symbol_ = nullptr;
    ViewKit::PrimaryButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ViewKit::Binding<Instruments::ElectrodeType> typeBinding_;
    ViewKit::Binding<int64_t> indexBinding_;
};

} // namespace InstrumentsUI
