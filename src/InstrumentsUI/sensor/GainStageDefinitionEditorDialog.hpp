#pragma once
// The dialog that edits one gain stage: "Waveform", "Gain", "Clipping
// Voltage" (mV) and "Time Offset" (ns), with `mergingSetup` the "Merge"
// toggle, and with `dynodeSetup` a second group of "Dynode", "Anode",
// "Converter", "Scale" and "Voltage". Every row's edit is an undo step of
// its own. "OK" is enabled once a value was changed; it clears the
// presentation flag and hands the edited stage, with the given stage's uuid
// and identifier, to the action. "Cancel" (and Escape) only clears the flag.
// The given stage itself is never changed.
//
// Each time the dialog is shown it makes a new editor model and loads the
// stage into it, so showing it again starts from the stage with "OK" off.
//
//   auto* dialog = new GainStageDefinitionEditorDialog(stage, presented, false, false,
//                                                      [&](const auto& edited) {
//                                                      model.updateGainStageDefinition(edited); });
//   dialog->open();

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/sensor/GainStageDefinitionEditorModel.hpp"
#include "viewkit/bindings/Binding.hpp"

class QFormLayout;
class QPushButton;

namespace InstrumentsUI {

class GainStageDefinitionEditorDialog : public QDialog {
    Q_OBJECT
  public:
    using Action = std::function<void(const Instruments::GainStageDefinition&)>;

    GainStageDefinitionEditorDialog(Instruments::GainStageDefinition definition,
                                    std::optional<ViewKit::Binding<bool>> isPresented, bool mergingSetup,
                                    bool dynodeSetup, Action action, QWidget* parent = nullptr);

    const Instruments::GainStageDefinition& definition() const { return definition_; }
    // The model of the current presentation; none before the first.
    GainStageDefinitionEditorModel* model() const { return model_.get(); }
    QFormLayout* form() const { return form_; }
    // The dynode group, none without `dynodeSetup`.
    QFormLayout* dynodeForm() const { return dynodeForm_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;

  signals:
    void mirrorChanged();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    template <typename T> ViewKit::Binding<T> mirror(Published<T> GainStageDefinitionEditorModel::*field);
    void confirm();
    void cancel();
    void updateOk();

    Instruments::GainStageDefinition definition_;
    std::optional<ViewKit::Binding<bool>> isPresented_;
    Action action_;
    InstrumentFormatter formatter_;
    std::unique_ptr<GainStageDefinitionEditorModel> model_;
    QFormLayout* form_;
    QFormLayout* dynodeForm_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace InstrumentsUI
