/*
 * Builds the ion sensor page and keeps it in step with the instrument model. The constructor binds
 * each row's control to one model field, and a single handler on the model's field notices
 * refreshes row visibility, the stage rows or the selection. Requests from the stage list take two
 * paths: adding and editing go through the sheet helper, whose dialog calls back into the model,
 * while removal goes to the model directly. The list is refilled from the model's stages, so stage
 * edits go to the model and not to the list.
 */
#include "InstrumentsUI/sensor/SensorDefinitionsView.hpp"

#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "InstrumentsUI/sensor/GainStageDefinitionEditorDialog.hpp"
#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

namespace InstrumentsUI {

namespace {
using Field = InstrumentViewModel::Field;
}

// The namespace qualifier is needed: inside this member the bare name would find the member
// itself, which takes no argument, and the call would not compile.
std::vector<std::string> SensorDefinitionsView::searchKeywords() {
    return InstrumentsUI::searchKeywords(SettingsPage::Name::ionSensor);
}

// The sheet helper gets two callbacks into this page, one that makes the stage a new sheet starts
// from and one that builds the dialog. The rows are built first, then the list and the model are
// connected, and the current state is applied last.
SensorDefinitionsView::SensorDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                                             QWidget* parent)
    : QWidget(parent), model_(model), sheets_(
                                          this, [this] { return model_.newGainStageDefinition(); },
                                          [this](const auto& definition, auto presented, bool adding) {
                                              return makeSheet(definition, presented, adding);
                                          }) {
    setObjectName("SensorDefinitionsView");
    form_ = pageForm(this, navigation);
    auto& m = model_;
    // A reference to the page's own member, so a build function that captures it by reference
    // still refers to a live formatter after the constructor has returned.
    const auto& f = formatter_;

    sensor_ = form_->addSection();
    // The row text is also the control's object name, by which updateVisibility finds some of the
    // rows; change both places together. The second text inside undoable names the undo step and
    // may differ from the row's.
    addRow(sensor_, "Ion Sensor Type",
           undoable(fieldBinding(m, m.sensorType, Field::sensorType), "Ion Sensor Type",
                    [](auto b) { return picker(b, enumerationItems<Instruments::SensorType>()); }),
           "Type of the spectrometer's ion sensor.");
    addRow(sensor_, "Brand", textField(fieldBinding(m, m.sensorIdentifier, Field::sensorIdentifier)),
           "The ion sensor brand.");
    addRow(sensor_, "Response Time",
           undoable(fieldBinding(m, m.sensorResponseTime, Field::sensorResponseTime), "Response Time",
                    [&f](auto b) { return numberField<float>(b, f.nsFormatter); }),
           "The ion sensor's finite response time.");
    addRow(sensor_, "Dynodes #",
           undoable(fieldBinding(m, m.dynodesNumber, Field::dynodesNumber), "Dynodes #",
                    [](auto b) { return numberField<int64_t>(b, plainNumberFormatter(true)); }),
           "The number of dynodes stacked in the multiplier.");

    gainStage_ = form_->addSection();
    // The help argument is empty here because the explanation stands in the label widget. The
    // first text still names the control, though the form shows the widget instead.
    addRow(gainStage_, "Uses Gain Stage",
           undoable(fieldBinding(m, m.isGainStage, Field::isGainStage), "Uses Gain Stage",
                    [](auto b) { return toggle(b); }),
           {},
           twoTextLabel("Uses Gain Stage",
                        "The ion sensor waveform can be recorded at multiple gains. In that case, the TOF waveform "
                        "will be a High Dynamic Range (HDR) waveform composed of the individual gain stage "
                        "waveforms."));
    addRow(gainStage_, "Raw Gain Stage Signal",
           undoable(fieldBinding(m, m.rawGainStageDataSource, Field::rawGainStageDataSource), "Raw Gain Stage Signal",
                    [](auto b) { return picker(b, enumerationItems<Waveforms::RawDataSource>()); }),
           "The source of the waveform's raw data.",
           twoTextLabel("Raw Gain Stage Signal", "Waveforms recorded with a scope are typically provided in volts, "
                                                 "while waveforms extracted from packets are provided as DN values."));
    addRow(gainStage_, "Maximum DN Value",
           undoable(fieldBinding(m, m.rawGainMaximumDN, Field::rawGainMaximumDN), "Maximum DN",
                    [](auto b) { return numberField<float>(b, plainNumberFormatter()); }),
           "The largest DN value of the waveform.",
           twoTextLabel("Maximum DN Value", "This is the largest DN value that a gain stage waveform can take. This "
                                            "value corresponds to an amplitude of 1 V."));

    auto* listForm = form_->addSection();
    // Climbs two widgets up from the section's form layout so that hiding it takes the whole
    // section away, not just the rows. This relies on how SettingsForm nests a section's widgets
    // and must follow any change there.
    listSection_ = listForm->parentWidget()->parentWidget();
    list_ = new DefinitionListView("No Gain Stage defined yet",
                                   {.helpTexts = {"Adds a gain stage.", "Removes the selected gain stage.",
                                                  "Opens the gain stage editor for the selected gain stage."}});
    listForm->addRow(list_);
    connect(list_, &DefinitionListView::addRequested, this, &SensorDefinitionsView::add);
    connect(list_, &DefinitionListView::removeRequested, this, &SensorDefinitionsView::remove);
    connect(list_, &DefinitionListView::editRequested, this, &SensorDefinitionsView::edit);
    // The constructor fills the rows but sets no selection; that is done when the list reports
    // that it has appeared.
    connect(list_, &DefinitionListView::appeared, this, &SensorDefinitionsView::takeSelection);

    // Passing this page as the context ends the connection with the page. Fields not named in the
    // switch need nothing here, because their controls follow the model through their own
    // bindings.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        switch (field) {
        case Field::sensorType:
        case Field::isGainStage:
        case Field::rawGainStageDataSource:
            updateVisibility();
            break;
        case Field::gainStageDefinitions:
            showRows();
            break;
        case Field::gainStageDefinitionID:
        case Field::spectrometerID:
            list_->setSelectedRowID(model_.gainStageDefinitionID());
            break;
        default:
            break;
        }
    });
    // The connection above reports later changes only, so the rows and the visibility for the
    // values already in the model are set once by hand.
    showRows();
    updateVisibility();
}

std::optional<Support::UUID> SensorDefinitionsView::selectedRowID() const { return list_->selectedRowID(); }

// Works out every conditional row anew from the model, so it can run after any change and in any
// order. The largest DN value needs two conditions: with gain stages on and a signal other than
// DN, the raw signal row and the list show while the DN row stays hidden; with gain stages off,
// all three are hidden.
void SensorDefinitionsView::updateVisibility() {
    const bool multiplier = model_.sensorType() == Instruments::SensorType::multiplier;
    setRowShown(this, "Brand", multiplier);
    setRowShown(this, "Dynodes #", multiplier);
    const bool gainStages = model_.isGainStage();
    setRowShown(this, "Raw Gain Stage Signal", gainStages);
    setRowShown(this, "Maximum DN Value",
                gainStages && model_.rawGainStageDataSource() == Waveforms::RawDataSource::dnSignal);
    listSection_->setVisible(gainStages);
}

// Announces a change on the model although no field is written here, then refills the rows before
// it selects the model's current stage, so the selection is applied to up-to-date rows.
void SensorDefinitionsView::takeSelection() {
    emit model_.willChange();
    showRows();
    list_->setSelectedRowID(model_.gainStageDefinitionID());
}

void SensorDefinitionsView::showRows() { list_->setRows(listRows(model_.gainStageDefinitions())); }

void SensorDefinitionsView::add() { sheets_.setAddDefinition(true); }

// Looks the stage up in the model at the moment of the request, so the sheet starts from the
// stored values and not from the texts of the row.
void SensorDefinitionsView::edit(const std::optional<Support::UUID>& id) {
    sheets_.setEditDefinition(definitionOf(model_.gainStageDefinitions(), id));
}

// The selected ID is read before the model removes the stage, and the ID the model returns becomes
// the selection once the removal is done.
void SensorDefinitionsView::remove() { list_->setSelectedRowID(model_.removeGainStageDefinition(selectedRowID())); }

// Called back by the sheet helper to build the dialog. The flag decides what the dialog's action
// does with the finished stage: add it as a new one or update an existing one. The action holds
// the page through a guarded pointer, so a dialog that outlives the page does nothing instead of
// reaching into a deleted object.
GainStageDefinitionEditorDialog* SensorDefinitionsView::makeSheet(const Instruments::GainStageDefinition& definition,
                                                                  ViewKit::Binding<bool> isPresented, bool adding) {
    QPointer<SensorDefinitionsView> self(this);
    GainStageDefinitionEditorDialog::Action action;
    if (adding)
        action = [self](const Instruments::GainStageDefinition& stage) {
            if (!self) return;
            // The selection moves to the new stage only if the model returns an ID for it;
            // otherwise it stays where it was.
            if (const auto id = self->model_.addGainStageDefinition(stage)) self->list_->setSelectedRowID(id);
        };
    else
        action = [self](const Instruments::GainStageDefinition& stage) {
            if (self) self->model_.updateGainStageDefinition(stage);
        };
    // Opened from this page the merge and dynode rows stay off.
    return new GainStageDefinitionEditorDialog(definition, isPresented, false, false, action);
}

} // namespace InstrumentsUI
