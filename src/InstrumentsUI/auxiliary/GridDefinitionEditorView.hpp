#pragma once
// The dialog in which the user edits one grid of an auxiliary waveform's
// grid sensor: name, position (mm), orientation (º), transmission (%),
// grounded and the amplifier's time constant (µs). Every row but the name
// registers its edits on the window's undo stack under its title; Return
// walks the six rows in a cycle. "OK" (enabled after the first edit) closes
// the dialog and then hands the edited grid, with its uuid kept, to the
// callback; "Cancel" only closes it.
//
//   auto* editor = new GridDefinitionEditorView(grid, [model](auto g) { model->replaceGrid(g); }, parent);
//   editor->open();

#include <QDialog>

#include <functional>

#include "InstrumentsUI/auxiliary/GridDefinitionEditorModel.hpp"
#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/views/FocusChain.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace InstrumentsUI {

class FormattedNumberField;

class GridDefinitionEditorView : public QDialog {
    Q_OBJECT
  public:
    enum class Field { name, position, orientation, transmission, isOnGround, timeConstant };

    GridDefinitionEditorView(Instruments::GridDefinition definition,
                             std::function<void(const Instruments::GridDefinition&)> action, QWidget* parent = nullptr);

    GridDefinitionEditorModel& model() { return model_; }
    // Loads another grid; the window's undo steps are removed.
    void setDefinition(const Instruments::GridDefinition& definition);

    QLineEdit* nameField() const { return name_; }
    FormattedNumberField* positionField() const { return position_; }
    FormattedNumberField* orientationField() const { return orientation_; }
    FormattedNumberField* transmissionField() const { return transmission_; }
    QCheckBox* groundedToggle() const { return grounded_; }
    FormattedNumberField* timeConstantField() const { return timeConstant_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    FocusChain& focusChain() { return chain_; }

  private:
    void reload();

    GridDefinitionEditorModel model_;
    InstrumentFormatter formatter_;
    std::function<void(const Instruments::GridDefinition&)> action_;
    FocusChain chain_;
    QLineEdit* name_;
    FormattedNumberField* position_;
    FormattedNumberField* orientation_;
    FormattedNumberField* transmission_;
    QCheckBox* grounded_;
    FormattedNumberField* timeConstant_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace InstrumentsUI
