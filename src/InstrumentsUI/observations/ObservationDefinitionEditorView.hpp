#pragma once
// The observation editor: the window-modal dialog in which the user changes
// one observation parameter (a SpiceItem) of an instrument, in three
// sections: "Definition" (name, observable, symbol), "Output Formatting"
// (unit, format, factor) and "Spice Definition" (target, observer, primary
// body, frame; rows the observable does not use are hidden but keep their
// values). It edits a working copy in its ObservationDefinitionEditorModel
// and never the item it was given. Return in a text field moves the focus on
// (name, symbol, unit, format, factor and back to name). The pickers and the
// factor are undoable under their own names on the dialog's undo stack; the
// text fields are not. "OK" (enabled after the first change) clears the
// opener's presentation and hands the copy, identity kept, to the action;
// "Cancel" only clears the presentation. The dialog does not close itself:
// its opener removes it when the presentation is cleared.
//
// A format is accepted as typed; its field's tooltip says when the text is
// not a number format, which then prints the value as "%.1f".
//
//   auto* editor = new ObservationDefinitionEditorView(item, sc, origin, std::nullopt, editing, update, page);
//   editor->open();

#include <QDialog>

#include <functional>
#include <optional>

#include "InstrumentsUI/observations/ObservationDefinitionEditorModel.hpp"
#include "viewkit/bindings/Binding.hpp"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace ViewKit {
class PrimaryButton;
}

namespace InstrumentsUI {

class ObservationDefinitionEditorView : public QDialog {
    Q_OBJECT
  public:
    // The focusable text fields, in the order Return moves through them.
    enum class Field { name, symbol, unitName, valueFormat, factor };

    static constexpr int minimumFormWidth = 450;
    static constexpr int idealFormWidth = 550;
    static constexpr int maximumFormWidth = 600;

    using Action = std::function<void(const Spice::SpiceItem&)>;

    ObservationDefinitionEditorView(Spice::SpiceItem definition, Spice::SpiceObject spacecraft,
                                    Spice::SpiceObject frameOrigin, std::optional<ViewKit::Binding<bool>> isPresented,
                                    std::optional<ViewKit::Binding<std::optional<Spice::SpiceItem>>> isItemPresented,
                                    Action action, QWidget* parent = nullptr);
    ~ObservationDefinitionEditorView() override;

    ObservationDefinitionEditorModel& model() { return model_; }
    const Spice::SpiceItem& definition() const { return definition_; }
    // Shows another item: reloads the model and empties the undo history
    // when it differs from the shown one.
    void setDefinition(const Spice::SpiceItem& item);

    std::optional<Field> focusedField() const;
    QLineEdit* textField(Field field) const;
    QComboBox* observablePicker() const { return observable_; }
    QComboBox* targetPicker() const { return target_; }
    QComboBox* observerPicker() const { return observer_; }
    QComboBox* primaryPicker() const { return primary_; }
    QComboBox* framePicker() const { return frame_; }
    QWidget* form() const { return form_; }
    // Whether the "Spice Definition" row of this picker is shown.
    bool isRowShown(QComboBox* picker) const;
    ViewKit::PrimaryButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Escape and the title bar's close button act as "Cancel".
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void showAlert();
    void confirm();
    void clearPresentation();

    Spice::SpiceItem definition_;
    Spice::SpiceObject spacecraft_;
    Spice::SpiceObject frameOrigin_;
    std::optional<ViewKit::Binding<bool>> isPresented_;
    std::optional<ViewKit::Binding<std::optional<Spice::SpiceItem>>> isItemPresented_;
    Action action_;
    ObservationDefinitionEditorModel model_;

    QWidget* form_ = nullptr;
    QFormLayout* spiceRows_ = nullptr;
    std::vector<QLineEdit*> textFields_; // in the order of Field
    QComboBox* observable_ = nullptr;
    QComboBox* target_ = nullptr;
    QComboBox* observer_ = nullptr;
    QComboBox* primary_ = nullptr;
    QComboBox* frame_ = nullptr;
    ViewKit::PrimaryButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QMessageBox* alert_ = nullptr;
};

} // namespace InstrumentsUI
