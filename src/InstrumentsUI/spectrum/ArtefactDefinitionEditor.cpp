/*
 * Builds the dialog around a model that holds a working copy and ties the input fields to that
 * model through bindings. Showing the dialog loads the given region into the model, edits pass
 * through the bindings into the model's mirrors, and each change signal decides anew whether OK is
 * enabled. Both buttons leave by clearing the presentation flag, and the confirming one then
 * passes on the working copy.
 */
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditor.hpp"

#include <QFormLayout>
#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "InstrumentsUI/spectrometer/PageControls.hpp"

namespace InstrumentsUI {

template <typename T>
ViewKit::Binding<T> ArtefactDefinitionEditor::mirror(Published<T> ArtefactDefinitionEditorModel::*field) {
    // Both closures hold a guarded pointer, so a binding used after the dialog is gone reads a
    // default T and drops what is written.
    QPointer<ArtefactDefinitionEditor> self(this);
    return ViewKit::Binding<T>([self, field] { return self ? (self->model_.*field).value() : T{}; },
                               [self, field](const T& value) {
                                   if (self) (self->model_.*field).set(value);
                               })
        .notifiedBy(&model_, &ArtefactDefinitionEditorModel::changed);
}

// A null definition is replaced by a newly made one, so showEvent() can dereference definition_
// without a check.
ArtefactDefinitionEditor::ArtefactDefinitionEditor(std::optional<ViewKit::Binding<bool>> isPresented, Action action,
                                                   InstrumentFormatter formatter,
                                                   std::shared_ptr<Waveforms::ArtefactDefinition> definition,
                                                   QWidget* parent)
    : QDialog(parent), isPresented_(std::move(isPresented)), action_(std::move(action)),
      formatter_(std::move(formatter)),
      definition_(definition ? std::move(definition) : Waveforms::ArtefactDefinition::make()) {
    setObjectName("ArtefactDefinitionEditor");
    setWindowTitle("Artefact Region");
    auto* column = new QVBoxLayout(this);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    box->setMinimumWidth(350);
    form_ = new QFormLayout(box);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addWidget(box);
    const auto& f = formatter_;
    addRow(form_, "Name", textField(mirror(&ArtefactDefinitionEditorModel::name)));
    addRow(form_, "From", undoable(mirror(&ArtefactDefinitionEditorModel::start), "Start Time", [&f](auto b) {
               return numberField<double>(b, f.musFormatter);
           }));
    addRow(form_, "Until", undoable(mirror(&ArtefactDefinitionEditorModel::end), "End Time", [&f](auto b) {
               return numberField<double>(b, f.musFormatter);
           }));

    const auto buttons = dialogButtons(this);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    column->addWidget(buttons.row);
    ok_->setEnabled(false);
    connect(&model_, &ArtefactDefinitionEditorModel::changed, this,
            [this] { ok_->setEnabled(model_.definitionDidChange); });
    connect(ok_, &QPushButton::clicked, this, &ArtefactDefinitionEditor::confirm);
    connect(cancel_, &QPushButton::clicked, this, &ArtefactDefinitionEditor::cancel);
    ViewKit::addUndoKeys(this);
}

void ArtefactDefinitionEditor::showEvent(QShowEvent* event) {
    // A window restored from being minimised keeps the edits of its working copy.
    if (event->spontaneous()) return QDialog::showEvent(event);
    // Each real showing starts again from the given region, replacing the working copy of an
    // earlier showing.
    model_.update(*definition_);
    ok_->setEnabled(model_.definitionDidChange);
    QDialog::showEvent(event);
}

void ArtefactDefinitionEditor::confirm() {
    // Region and action are copied to locals first, because clearing the flag may close and
    // destroy the dialog. Nothing after that line may touch a member.
    const auto edited = model_.definition();
    const auto action = action_;
    if (isPresented_) isPresented_->set(false);
    if (action) action(edited);
}

void ArtefactDefinitionEditor::cancel() {
    if (isPresented_) isPresented_->set(false);
}

// QDialog sends Escape here. The base version is not called, so closing is left to whoever watches
// the flag.
void ArtefactDefinitionEditor::reject() { cancel(); }

} // namespace InstrumentsUI
