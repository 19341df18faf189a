/*
 * Builds the Observations form and keeps it in step with the view model in both directions. A
 * click or a pick goes through an undoable binding into the model, and the model's fieldChanged
 * signal leads back to reloadRows, takeOverSelection or refresh, which bring the widgets up to
 * date. Editing hangs on editDefinition_: setting it opens the dialog, and the dialog clears it
 * through a binding, which closes the sheet. The edited copy takes a separate path, straight to
 * the model.
 */
#include "InstrumentsUI/observations/ObservationDefinitionsView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QShowEvent>

#include <utility>

#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/viewmodel/PublishedBinding.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "InstrumentsUI/views/DefinitionSheets.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

namespace {

using Field = InstrumentViewModel::Field;
using Spice::SpiceObject;

QLabel* headerText(const QString& text, bool title = false) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (title) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return label;
}

// The widget that holds a section of the settings form, to show or hide it.
QWidget* sectionWidget(QFormLayout* section) { return section->parentWidget()->parentWidget(); }

// The content function holds `box` by reference and fills it when it runs, so `box` must still
// exist then; the callers pass members of the page, which refresh() uses later.
QWidget* undoableSwitch(InstrumentViewModel& model, Published<bool>& field, const QString& label, QCheckBox*& box) {
    return new ViewKit::UndoProvider<bool>(publishedBinding(&model, field, &InstrumentViewModel::fieldChanged), label,
                                           [&box, label](ViewKit::Binding<bool> undoable) {
                                               box = new QCheckBox(label);
                                               // The clicked signal comes from the user and not
                                               // from setChecked(), so refresh() can update the box
                                               // without writing to the model or adding an undo
                                               // step.
                                               QObject::connect(box, &QCheckBox::clicked, box,
                                                                [undoable](bool on) { undoable.set(on); });
                                               return box;
                                           });
}

// Each entry carries its body's raw value as item data. The handler reads it back to find the
// chosen body and showBody() searches by it, so neither depends on the order of `bodies`.
QWidget* undoablePicker(InstrumentViewModel& model, Published<SpiceObject>& field, const QString& label,
                        const std::vector<SpiceObject>& bodies, QComboBox*& picker) {
    return new ViewKit::UndoProvider<SpiceObject>(
        publishedBinding(&model, field, &InstrumentViewModel::fieldChanged), label,
        [&picker, bodies](ViewKit::Binding<SpiceObject> undoable) {
            picker = new QComboBox;
            for (const auto& body : bodies)
                picker->addItem(QString::fromStdString(body.name()), body.rawValue());
            // The handler keeps this plain pointer instead of the reference to the caller's
            // variable. The activated signal is sent for a choice by the user, not for
            // setCurrentIndex(), so showing a model value does not come back as an edit.
            QComboBox* shown = picker;
            QObject::connect(shown, &QComboBox::activated, shown, [shown, undoable](int row) {
                if (const auto body = SpiceObject::fromRawValue(shown->itemData(row).toLongLong())) undoable.set(*body);
            });
            return shown;
        });
}

void showBody(QComboBox* picker, SpiceObject body) {
    // Updating the picker from the model must not be announced as a change of the picker.
    const QSignalBlocker blocker(picker);
    // For a body that is not among the entries findData() gives -1, and the picker then shows no
    // selection.
    picker->setCurrentIndex(picker->findData(body.rawValue()));
}

} // namespace

ObservationDefinitionsView::ObservationDefinitionsView(InstrumentViewModel& model, QWidget* parent)
    : ViewKit::SettingsForm(parent), model_(model) {
    setObjectName("ObservationDefinitionsView");
    auto* needs = addSection();
    needs->addRow(headerText("To interprete the recorded mass spectra often requires information about the "
                             "projectile properties or about the observation conditions."));
    needs->addRow(undoableSwitch(model_, model_.needsLabData, "Needs Accelerator Data", needsLabData_));
    needs->addRow(undoableSwitch(model_, model_.needsSpiceData, "Needs Spice Data", needsSpiceData_));

    auto* spice = addSection();
    spiceSection_ = sectionWidget(spice);
    spice->addRow(headerText("Spacecraft Observation Parameters", true));
    spice->addRow(headerText("NAIF Spice provides information about the spacecraft position and speed, as well as "
                             "about the instrument orientation. Parameters useful for interpreting the flight data "
                             "can be added here."));
    spice->addRow("Spacecraft", undoablePicker(model_, model_.spiceSC, "Spacecraft", model_.spacecrafts, spacecraft_));
    spice->addRow("Frame Origin",
                  undoablePicker(model_, model_.spiceOrigin, "Frame Origin", model_.origins, frameOrigin_));

    auto* parameters = addSection();
    list_ = new DefinitionListView(
        "No Observation Parameters defined yet",
        {.helpTexts = {"Adds an orbit observable.", "Removes the currently selected orbit observable.",
                       "Opens a dialog for changing the orbit observable."},
         .contextMenuEdit = false,
         .deleteKey = false,
         .listHeight = 100});
    list_->list()->setFixedHeight(100);
    parameters->addRow(list_);
    listSection_ = sectionWidget(parameters);

    connect(list_, &DefinitionListView::addRequested, this, &ObservationDefinitionsView::add);
    connect(list_, &DefinitionListView::removeRequested, this, &ObservationDefinitionsView::remove);
    connect(list_, &DefinitionListView::editRequested, this, [this](std::optional<Support::UUID> uuid) { edit(uuid); });
    // A change of the parameters rebuilds the rows, while a new remembered parameter or another
    // spectrometer just moves the selection. The switches and pickers share refresh(), since
    // needsSpiceData also decides which sections are shown.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        switch (field) {
        case Field::orbitObservables:
            return reloadRows();
        case Field::orbitObservableID:
        case Field::spectrometerID:
            return takeOverSelection();
        case Field::needsLabData:
        case Field::needsSpiceData:
        case Field::spiceSC:
        case Field::spiceOrigin:
            return refresh();
        default:
            return;
        }
    });
    // The rows go in first because the selection refers to one of them by id. These calls need the
    // widgets made above.
    reloadRows();
    takeOverSelection();
    refresh();
}

// As a child the dialog would be deleted by the base class, after editDefinition_, which its
// binding reads, is already gone. Deleting it here ends it while the page's members still exist;
// with no dialog open the pointer is null and nothing happens.
ObservationDefinitionsView::~ObservationDefinitionsView() { delete editor_; }

// isHidden() reports the section's own state, so the answer is right even while the page itself is
// not on screen.
bool ObservationDefinitionsView::showsSpiceSections() const { return !spiceSection_->isHidden(); }

std::optional<Support::UUID> ObservationDefinitionsView::selectedRowID() const { return list_->selectedRowID(); }

void ObservationDefinitionsView::showEvent(QShowEvent* event) {
    ViewKit::SettingsForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They do not count as the list coming into view, so the user's selection stays.
    if (event->spontaneous()) return;
    // Forgetting the earlier showing makes refresh() reload the rows and take over the remembered
    // parameter again.
    listShown_ = false;
    refresh();
}

void ObservationDefinitionsView::refresh() {
    needsLabData_->setChecked(model_.needsLabData());
    needsSpiceData_->setChecked(model_.needsSpiceData());
    showBody(spacecraft_, model_.spiceSC());
    showBody(frameOrigin_, model_.spiceOrigin());
    const bool spice = model_.needsSpiceData();
    spiceSection_->setHidden(!spice);
    listSection_->setHidden(!spice);
    // The list comes into view: it takes over the remembered parameter.
    if (spice && !listShown_ && isVisible()) {
        // Runs on the change from not shown to shown. Switching on Spice data on a visible page
        // finds listShown_ false and gets here; picking another spacecraft afterwards finds it
        // true and leaves the selection alone.
        reloadRows();
        takeOverSelection();
    }
    // Must come after the test above, which needs the previous state. Switching Spice data off
    // sets it to false, so the next switching on takes over the selection again.
    listShown_ = spice && isVisible();
}

void ObservationDefinitionsView::reloadRows() {
    std::vector<DefinitionListView::Row> rows;
    for (const auto& row : model_.orbitObservables())
        rows.emplace_back(row->id(), QString::fromStdString(row->item().name + ": " + row->item().observableName()));
    // Read before setRows() replaces the rows and set again afterwards, so the selection follows
    // the parameter's id and not its position.
    const auto selected = list_->selectedRowID();
    list_->setRows(rows);
    list_->setSelectedRowID(selected);
}

void ObservationDefinitionsView::takeOverSelection() { list_->setSelectedRowID(model_.orbitObservableID()); }

// No rows are touched here: reloadRows() rebuilds them on the model's signal, and this selects the
// id that the model returns. remove() works the same way.
void ObservationDefinitionsView::add() { list_->setSelectedRowID(model_.addOrbitObservable()); }

void ObservationDefinitionsView::remove() { list_->setSelectedRowID(model_.removeOrbitObservable(selectedRowID())); }

void ObservationDefinitionsView::edit(const std::optional<Support::UUID>& uuid) {
    // One dialog at a time: a request while an editor is open is ignored, so editor_ is not
    // overwritten.
    if (editor_ || !uuid) return;
    for (const auto& row : model_.orbitObservables())
        if (row->id() == *uuid) return setEditDefinition(row->item());
}

// The one place that opens and closes the dialog. A value opens it; an empty one, which also
// arrives from the dialog through the binding below, closes it.
void ObservationDefinitionsView::setEditDefinition(std::optional<Spice::SpiceItem> item) {
    editDefinition_ = std::move(item);
    // editor_ becomes null before the sheet is closed, so edit() can open a new one and the
    // destructor does not delete this one again.
    if (!editDefinition_) return closeSheet(std::exchange(editor_, nullptr));
    ViewKit::Binding<std::optional<Spice::SpiceItem>> isItemPresented(
        [this] { return editDefinition_; },
        [this](const std::optional<Spice::SpiceItem>& value) { setEditDefinition(value); });
    // Turns null when the model is destroyed, and the action then drops the edited item instead of
    // calling into a dead object.
    QPointer<InstrumentViewModel> model(&model_);
    editor_ = new ObservationDefinitionEditorView(
        *editDefinition_, model_.spiceSC(), model_.spiceOrigin(), std::nullopt, isItemPresented.guarded(this),
        [model](const Spice::SpiceItem& edited) {
            if (model) model->updateOrbitObservable(edited);
        },
        this);
    // open() returns at once, without waiting for the user, so the result arrives later through
    // the binding and the action.
    editor_->open();
}

} // namespace InstrumentsUI
