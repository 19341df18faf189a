/*
 * Builds the page's rows on bindings to the instrument view model and follows that model's
 * fieldChanged signal for the rest: which rows show, which conversion table is chosen, the
 * artefact list and its selection. The list's requests to add or edit open a sheet, whose action
 * writes the region to the model, and a change of the artefact field rebuilds the list. Each real
 * showing also rereads the table names and takes over the model's selection.
 */
#include "InstrumentsUI/spectrum/SpectrumDefinitionsView.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditor.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "Waveforms/processing/ConversionTable.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

namespace InstrumentsUI {

namespace {
using Field = InstrumentViewModel::Field;
using Waveforms::RawDataConversionMethod;
} // namespace

std::vector<std::string> SpectrumDefinitionsView::searchKeywords() {
    return InstrumentsUI::searchKeywords(SettingsPage::Name::spectrumData);
}

// sheets_ gets two callbacks: one makes the region that a sheet for adding starts from, the other
// builds the dialog for a region, new or existing.
SpectrumDefinitionsView::SpectrumDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                                                 QWidget* parent)
    : QWidget(parent), model_(model), sheets_(
                                          this, [this] { return model_.newArtefactDefinition(); },
                                          [this](const auto& definition, auto presented, bool adding) {
                                              return makeSheet(definition, presented, adding);
                                          }) {
    setObjectName("SpectrumDefinitionsView");
    form_ = pageForm(this, navigation);
    auto& m = model_;
    // f refers to the member, not to a local copy, so lambdas that capture it by reference stay
    // valid after the constructor returns.
    const auto& f = formatter_;

    auto* settings = form_->addSection();
    addRow(settings, "Raw Signal",
           undoable(fieldBinding(m, m.rawSpectrumDataSource, Field::rawSpectrumDataSource), "Raw Spectrum Signal",
                    [](auto b) { return picker(b, enumerationItems<Waveforms::RawDataSource>()); }));
    addRow(settings, "Conversion Method",
           undoable(fieldBinding(m, m.rawSpectrumDataConversionMethod, Field::rawSpectrumDataConversionMethod),
                    "Raw Spectrum Conversion",
                    [](auto b) { return picker(b, enumerationItems<RawDataConversionMethod>()); }));
    // The factor is edited as text that the model composes and parses, so its binding is put
    // together by hand. With the model gone it reads as empty text, ignores writes and observes
    // nothing.
    QPointer<InstrumentViewModel> guard(&model_);
    const auto factor = ViewKit::Binding<std::string>(
        [guard] { return guard ? guard->spectrumConversionText() : std::string(); },
        [guard](const std::string& text) {
            if (guard) guard->setSpectrumConversionText(text);
        },
        [guard](std::function<void()> changed) {
            if (!guard) return ViewKit::Observation();
            auto connection = QObject::connect(
                guard.data(), &InstrumentViewModel::fieldChanged, [changed = std::move(changed)](Field field) {
                    // Either field counts as a change of the text, so choosing another raw signal
                    // refreshes the factor too.
                    if (field == Field::spectrumConversion || field == Field::rawSpectrumDataSource) changed();
                });
            // The connection has no receiver object that would end it, so the observation carries
            // the disconnect.
            return ViewKit::Observation([connection] { QObject::disconnect(connection); });
        });
    addRow(settings, "Factor", textField(factor, false));
    tables_ = new QComboBox;
    addRow(settings, "Conversion Table", tables_);
    // activated is sent for a choice by the user, not for an index set in code, so refilling the
    // picker does not write to the model.
    connect(tables_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) model_.rawSpectrumConversionTable.set(tables_->itemText(index).toStdString());
    });
    addRow(settings, "Waveform is preprocessed",
           undoable(fieldBinding(m, m.hasPreprocessedData, Field::hasPreprocessedData), "Preprocessed Waveform",
                    [](auto b) { return toggle(b); }));
    addRow(
        settings, "Affected by ADC Noise",
        undoable(fieldBinding(m, m.hasAdcNoise, Field::hasAdcNoise), "Has ADC Noise", [](auto b) { return toggle(b); }),
        {},
        twoTextLabel("Affected by ADC Noise", "Instruments that use multiple ADCs to digitize waveforms are "
                                              "affected by a deterministic noise pattern in the time domain."));
    addRow(settings, "ADC Noise Pattern", textField(fieldBinding(m, m.adcNoiseString, Field::adcNoiseString)));
    addRow(settings, "Instrument Time Range",
           undoable(fieldBinding(m, m.hasTimeRange, Field::hasTimeRange), "Has Time Range",
                    [](auto b) { return toggle(b); }));
    // The two ends are separate model fields, but both edits carry the same undo name.
    addRow(settings, "Time range",
           rangeRow(undoable(fieldBinding(m, m.timeRangeStart, Field::timeRangeStart), "Time range",
                             [&f](auto b) { return numberField<double>(b, f.musFormatter); }),
                    undoable(fieldBinding(m, m.timeRangeEnd, Field::timeRangeEnd), "Time range",
                             [&f](auto b) { return numberField<double>(b, f.musFormatter); })));
    addRow(settings, "Reference Time",
           undoable(fieldBinding(m, m.referenceTime, Field::referenceTime), "Reference Time",
                    [](auto b) { return picker(b, enumerationItems<Instruments::ReferenceTime>()); }));

    auto* artefacts = form_->addSection();
    auto* header =
        twoTextLabel("Spectrum Artefact Regions", "Time intervals that are excluded from automatic data processing.");
    header->setObjectName("artefactHeader");
    artefacts->addRow(header);
    list_ = new DefinitionListView(
        "No Artefacts defined yet",
        {.helpTexts = {"Adds an artefact region.", "Removes the currently selected artefact region.",
                       "Opens the artefact editor for the selected artefact region."}});
    artefacts->addRow(list_);
    connect(list_, &DefinitionListView::addRequested, this, &SpectrumDefinitionsView::add);
    connect(list_, &DefinitionListView::removeRequested, this, &SpectrumDefinitionsView::remove);
    connect(list_, &DefinitionListView::editRequested, this, &SpectrumDefinitionsView::edit);

    // Only what this page must redraw by itself is handled here; the bound controls follow their
    // fields through their bindings.
    connect(&model_, &InstrumentViewModel::fieldChanged, this, [this](Field field) {
        switch (field) {
        case Field::isGainStage:
        case Field::rawSpectrumDataConversionMethod:
        case Field::hasAdcNoise:
        case Field::hasTimeRange:
            updateVisibility();
            break;
        case Field::rawSpectrumConversionTable:
            showConversionTable();
            break;
        case Field::artefactsDefinitions:
            showRows();
            break;
        // A change of spectrometerID also takes the selection from the model again, not just a
        // change of the selection itself.
        case Field::artefactsDefinitionID:
        case Field::spectrometerID:
            list_->setSelectedRowID(model_.artefactsDefinitionID());
            break;
        default:
            break;
        }
    });
    // The connection above reports later changes only, so the state already in the model is shown
    // by hand. The list's selection waits for showEvent().
    reloadConversionTables();
    showRows();
    updateVisibility();
}

void SpectrumDefinitionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Tables and selection are then left as they are.
    if (event->spontaneous()) return;
    reloadConversionTables();
    takeSelection();
}

std::optional<Support::UUID> SpectrumDefinitionsView::selectedRowID() const { return list_->selectedRowID(); }

// Rows are addressed by their label text, so these strings must match the ones given to addRow().
// With isGainStage false and the method factor, "Factor" shows and "Conversion Table" is hidden;
// any method other than factor and table hides both. With isGainStage true all five raw rows are
// hidden, while the noise pattern and the time range still follow their own flags.
void SpectrumDefinitionsView::updateVisibility() {
    const bool raw = !model_.isGainStage();
    const auto method = model_.rawSpectrumDataConversionMethod();
    setRowShown(this, "Raw Signal", raw);
    setRowShown(this, "Conversion Method", raw);
    setRowShown(this, "Factor", raw && method == RawDataConversionMethod::factor);
    setRowShown(this, "Conversion Table", raw && method == RawDataConversionMethod::table);
    setRowShown(this, "Waveform is preprocessed", raw);
    setRowShown(this, "ADC Noise Pattern", model_.hasAdcNoise());
    setRowShown(this, "Time range", model_.hasTimeRange());
}

// If no table names can be had the list becomes empty, and the picker then offers at most the
// stored name.
void SpectrumDefinitionsView::reloadConversionTables() {
    // The folder is read anew: tables added while the window is open can be chosen.
    model_.conversionTables = Waveforms::ConversionTable::tableNames().value_or(std::vector<std::string>{});
    showConversionTable();
}

void SpectrumDefinitionsView::showConversionTable() {
    // Signals are off until the function returns, so the passing states of clearing and refilling
    // reach no listener.
    const QSignalBlocker blocker(tables_);
    tables_->clear();
    for (const auto& name : model_.conversionTables)
        tables_->addItem(QString::fromStdString(name));
    const auto& stored = model_.rawSpectrumConversionTable();
    // A stored name that no file has stays visible rather than leaving the picker blank.
    if (!stored.empty() && std::find(model_.conversionTables.begin(), model_.conversionTables.end(), stored) ==
                               model_.conversionTables.end())
        tables_->addItem(QString::fromStdString(stored));
    // With the tables "A" and "B" and "C" stored, the items are "A", "B", "C" and index 2 is
    // chosen. An empty stored name that matches no item gives -1, which leaves the picker without
    // a choice.
    tables_->setCurrentIndex(tables_->findText(QString::fromStdString(stored), Qt::MatchExactly));
}

void SpectrumDefinitionsView::takeSelection() {
    emit model_.willChange();
    // The rows go in before the selection, so that the selected id can match a row that is already
    // there.
    showRows();
    list_->setSelectedRowID(model_.artefactsDefinitionID());
}

void SpectrumDefinitionsView::showRows() { list_->setRows(listRows(model_.artefactsDefinitions())); }

// Only the flag is set here; the region comes from the first callback given to sheets_ in the
// constructor.
void SpectrumDefinitionsView::add() { sheets_.setAddDefinition(true); }

// The id is resolved against the model's present regions, so the sheet starts from the model's
// data and not from what the list displays.
void SpectrumDefinitionsView::edit(const std::optional<Support::UUID>& id) {
    sheets_.setEditDefinition(definitionOf(model_.artefactsDefinitions(), id));
}

// The selection is read before the removal, and the model's answer decides which row is selected
// afterwards.
void SpectrumDefinitionsView::remove() { list_->setSelectedRowID(model_.removeArtefactDefinition(selectedRowID())); }

// The dialog clears its flag before it runs the action, so the action must not rely on the dialog
// still existing. It uses only the region it is handed and a guarded pointer to the page, and does
// nothing once the page is gone.
ArtefactDefinitionEditor* SpectrumDefinitionsView::makeSheet(const Artefact& definition,
                                                             ViewKit::Binding<bool> isPresented, bool adding) {
    QPointer<SpectrumDefinitionsView> self(this);
    ArtefactDefinitionEditor::Action action;
    if (adding)
        action = [self](const Artefact& region) {
            if (!self) return;
            // The view model keeps its remembered selection; the page selects the new region.
            if (const auto id = self->model_.addArtefactDefinition(region)) self->list_->setSelectedRowID(id);
        };
    else
        action = [self](const Artefact& region) {
            // The dialog edited a copy with the same uuid, so the model learns of the edit through
            // this call alone.
            if (self) self->model_.updateArtefactDefinition(region);
        };
    // The dialog is created without a parent, which leaves its ownership to the caller.
    return new ArtefactDefinitionEditor(isPresented, action, InstrumentFormatter(), definition);
}

} // namespace InstrumentsUI
