#pragma once
// The dialog that edits one artefact region: "Name", and "From" and "Until"
// in µs (each edit of the two times an undo step, "Start Time" and "End
// Time"). "OK" is enabled once a value was changed; it clears the
// presentation flag and hands the working copy (a new object with the given
// region's uuid and flat amplitude) to the action. "Cancel" (and Escape)
// only clears the flag. Nothing is validated: a start after the end is
// handed back as it is.
//
//   auto* dialog = new ArtefactDefinitionEditor(presented, [&](auto region) { ... }, InstrumentFormatter(), region);
//   dialog->open();

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditorModel.hpp"
#include "viewkit/bindings/Binding.hpp"

class QFormLayout;
class QPushButton;

namespace InstrumentsUI {

class ArtefactDefinitionEditor : public QDialog {
    Q_OBJECT
  public:
    using Action = std::function<void(const std::shared_ptr<Waveforms::ArtefactDefinition>&)>;

    ArtefactDefinitionEditor(std::optional<ViewKit::Binding<bool>> isPresented, Action action,
                             InstrumentFormatter formatter, std::shared_ptr<Waveforms::ArtefactDefinition> definition,
                             QWidget* parent = nullptr);

    ArtefactDefinitionEditorModel& model() { return model_; }
    QFormLayout* form() const { return form_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    template <typename T> ViewKit::Binding<T> mirror(Published<T> ArtefactDefinitionEditorModel::*field);
    void confirm();
    void cancel();

    std::optional<ViewKit::Binding<bool>> isPresented_;
    Action action_;
    InstrumentFormatter formatter_;
    std::shared_ptr<Waveforms::ArtefactDefinition> definition_;
    ArtefactDefinitionEditorModel model_;
    QFormLayout* form_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace InstrumentsUI
