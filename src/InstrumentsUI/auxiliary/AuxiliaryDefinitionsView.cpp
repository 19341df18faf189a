/*
 * Keeps a list widget and the instrument view model in step. Requests from the list open an editor
 * or remove a row, and an editor's callback writes the result to the model. The rows are not
 * touched by those operations: they are rebuilt when the model reports a change of its auxiliary
 * definitions, or when the page is shown. The selection is set from the model's current id, and
 * also directly after an add or a remove.
 */
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionsView.hpp"

#include <QFormLayout>
#include <QLabel>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorView.hpp"
#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "viewkit/forms/SettingsForm.hpp"

namespace InstrumentsUI {

using Field = InstrumentViewModel::Field;

std::vector<std::string> AuxiliaryDefinitionsView::searchKeywords() {
    return InstrumentsUI::searchKeywords(SettingsPage::Name::auxData);
}

AuxiliaryDefinitionsView::AuxiliaryDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                                                   QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("AuxiliaryDefinitionsView");
    form_ = pageForm(this, navigation);
    auto* section = form_->addSection();
    auto* note = new QLabel(
        "In addition to the TOF waveform, instruments often record other waveforms, which are defined here.");
    note->setObjectName("sectionHeader");
    note->setWordWrap(true);
    section->addRow(note);
    list_ = new DefinitionListView(
        "No Auxiliary Waveforms",
        {.helpTexts = {"Adds an auxiliary waveform.", "Removes the currently selected auxiliary waveform.",
                       "Opens a dialog for changing the auxiliary waveform."},
         .menuOverEmptySpace = true});
    list_->setObjectName("auxiliaryDefinitionList");
    section->addRow(list_);

    connect(list_, &DefinitionListView::addRequested, this, [this] { add(); });
    connect(list_, &DefinitionListView::removeRequested, this, [this] { remove(); });
    connect(list_, &DefinitionListView::editRequested, this, [this](std::optional<Support::UUID> id) { edit(id); });

    // Rows and selection are refreshed by separate fields: a changed list rebuilds the rows, while
    // a changed current id or spectrometer only moves the selection.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        if (field == Field::auxiliaryDefinitions) reloadRows();
        if (field == Field::auxiliaryDefinitionID || field == Field::spectrometerID)
            select(model_.auxiliaryDefinitionID());
    });
    // The connection above reports later changes only, so the first fill happens here. Rows come
    // before the selection, because the selection names a row by its id.
    reloadRows();
    select(model_.auxiliaryDefinitionID());
}

QAbstractButton* AuxiliaryDefinitionsView::addButton() const { return list_->addButton(); }
QAbstractButton* AuxiliaryDefinitionsView::removeButton() const { return list_->removeButton(); }
QAbstractButton* AuxiliaryDefinitionsView::editButton() const { return list_->editButton(); }

std::optional<Support::UUID> AuxiliaryDefinitionsView::selectedRowID() const { return list_->selectedRowID(); }

void AuxiliaryDefinitionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadRows();
    select(model_.auxiliaryDefinitionID());
}

// Each row holds its own copy of the name, so a renamed definition shows its new name only after
// this has run again.
void AuxiliaryDefinitionsView::reloadRows() {
    std::vector<DefinitionListView::Row> rows;
    for (const auto& row : model_.auxiliaryDefinitions())
        rows.push_back({row->id(), QString::fromStdString(row->definition().name)});
    list_->setRows(rows);
}

void AuxiliaryDefinitionsView::select(const std::optional<Support::UUID>& id) { list_->setSelectedRowID(id); }

void AuxiliaryDefinitionsView::add() {
    // Allows one editor at a time. A closed editor that still waits for its deletion is not
    // visible and does not block a new one.
    if (editor()) return;
    const auto proposed = model_.newAuxiliaryDefinition();
    // Becomes null when the page is destroyed, which the callback checks before it touches the
    // model or the list.
    QPointer<AuxiliaryDefinitionsView> self(this);
    auto* editor = new AuxiliaryDefinitionEditorView(
        proposed,
        [self](const Instruments::WaveformDefinition& d) {
            if (!self) return;
            // The first template of an empty table is already listed: it is
            // replaced, not listed twice.
            if (self->model_.containsAuxiliaryDefinition(d.uuid)) {
                self->model_.updateAuxiliaryDefinition(d);
                self->select(d.uuid);
                return;
            }
            // Selects the new row only if the model returned an id; otherwise the selection stays
            // as it was.
            if (const auto id = self->model_.addAuxiliaryDefinition(d)) self->select(id);
        },
        this);
    // The dialog deletes itself once closed, and editor_, a QPointer, then turns null. open()
    // returns at once, so the dialog must outlive this function and cannot be a local object.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor_ = editor;
    editor->open();
}

void AuxiliaryDefinitionsView::edit(const std::optional<Support::UUID>& id) {
    if (editor()) return;
    // An id without a row ends the call here, before a dialog is made.
    const auto row = model_.auxiliaryDefinitionRow(id);
    if (!row) return;
    QPointer<AuxiliaryDefinitionsView> self(this);
    auto* editor = new AuxiliaryDefinitionEditorView(
        row->definition(),
        [self](const Instruments::WaveformDefinition& d) {
            // The callback captures only the page and not the row, so it does not rely on that row
            // still being there when the user presses OK.
            if (self) self->model_.updateAuxiliaryDefinition(d);
        },
        this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor_ = editor;
    editor->open();
}

// The selected id is read first, then the removal returns the id to select next, which is passed
// on even when there is none.
void AuxiliaryDefinitionsView::remove() { select(model_.removeAuxiliaryDefinition(selectedRowID())); }

} // namespace InstrumentsUI
