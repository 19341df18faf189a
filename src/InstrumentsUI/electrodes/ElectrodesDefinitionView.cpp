/*
 * Connects the list of electrodes to the view model and to the editor sheet. Requests from the
 * list end in add(), remove() or edit(); the first two operate on the view model or the sheets,
 * and the view model's field changes come back as new rows or a new selection. The sheets get
 * their editors from the factory given in the constructor, whose action decides whether the result
 * is added or replaces an existing definition.
 */
#include "InstrumentsUI/electrodes/ElectrodesDefinitionView.hpp"

#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>

#include <utility>

#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"

namespace InstrumentsUI {

using Field = InstrumentViewModel::Field;

ElectrodesDefinitionView::ElectrodesDefinitionView(InstrumentViewModel& model, QWidget* parent)
    : ViewKit::SettingsForm(parent), model_(model),
      sheets_(
          this, [this] { return model_.newElectrodeDefinition(); },
          [this](const Instruments::ElectrodeDefinition& definition, ViewKit::Binding<bool> isPresented, bool adding) {
              // Runs when a sheet is needed, not here: list_ gets its value in the constructor
              // body, after sheets_ is built. A new electrode is selected if the view model
              // returns an id for it; an edit leaves the selection alone.
              ElectrodeDefinitionEditor::Action done;
              if (adding)
                  done = [this](const Instruments::ElectrodeDefinition& added) {
                      if (const auto uuid = model_.addElectrodeDefinition(added)) list_->setSelectedRowID(uuid);
                  };
              else
                  done = [this](const Instruments::ElectrodeDefinition& edited) {
                      model_.updateElectrodeDefinition(edited);
                  };
              return new ElectrodeDefinitionEditor(definition, isPresented, done, this);
          }) {
    setObjectName("ElectrodesDefinitionView");
    auto* section = addSection();
    auto* description =
        new QLabel("List of voltages applied to the mass spectrometer: The target voltage affects the TOF stretch "
                   "parameter, while the reflectron voltage affects the instrument's focusing capabilities. The "
                   "sensor voltage controls ion sensor's gain.");
    description->setWordWrap(true);
    section->addRow(description);
    list_ = new DefinitionListView("No Electrodes defined yet",
                                   {.helpTexts = {"Adds an electrode.", "Removes the currently selected electrode.",
                                                  "Opens a dialog for changing the electrode definition."}});
    section->addRow(list_);

    connect(list_, &DefinitionListView::addRequested, this, &ElectrodesDefinitionView::add);
    connect(list_, &DefinitionListView::removeRequested, this, &ElectrodesDefinitionView::remove);
    connect(list_, &DefinitionListView::editRequested, this, [this](std::optional<Support::UUID> uuid) { edit(uuid); });
    // New definitions rebuild the rows and keep the list's selection, while a new remembered
    // electrode or another spectrometer replaces the selection with the view model's.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        if (field == Field::electrodeDefinitions) reloadRows();
        if (field == Field::electrodeDefinitionID || field == Field::spectrometerID) takeOverSelection();
    });
    reloadRows();
    takeOverSelection();
}

// The sheet is a child of the page and would otherwise be deleted by the QWidget destructor, when
// sheets_, which supplied its presentation binding, is already gone. Without a sheet this deletes
// null, which does nothing.
ElectrodesDefinitionView::~ElectrodesDefinitionView() { delete sheets_.sheet(); }

std::optional<Support::UUID> ElectrodesDefinitionView::selectedRowID() const { return list_->selectedRowID(); }

void ElectrodesDefinitionView::showEvent(QShowEvent* event) {
    ViewKit::SettingsForm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored; the user's selection then stays as it is.
    if (event->spontaneous()) return;
    reloadRows();
    takeOverSelection();
}

void ElectrodesDefinitionView::reloadRows() {
    // Read before the rows are replaced and put back afterwards. It is an id and not a row number,
    // so electrodes added or moved above it do not shift the selection.
    const auto selected = list_->selectedRowID();
    list_->setRows(listRows(model_.electrodeDefinitions()));
    list_->setSelectedRowID(selected);
}

void ElectrodesDefinitionView::takeOverSelection() { list_->setSelectedRowID(model_.electrodeDefinitionID()); }

void ElectrodesDefinitionView::add() {
    if (editor()) return; // a sheet is shown
    sheets_.setAddDefinition(true);
}

// The view model's answer is applied last, so it wins over the old selection that reloadRows()
// restores if the removal reports changed definitions on the way.
void ElectrodesDefinitionView::remove() { list_->setSelectedRowID(model_.removeElectrodeDefinition(selectedRowID())); }

void ElectrodesDefinitionView::edit(const std::optional<Support::UUID>& uuid) {
    if (editor()) return;
    if (auto definition = definitionOf(model_.electrodeDefinitions(), uuid))
        sheets_.setEditDefinition(std::move(definition));
}

} // namespace InstrumentsUI
