#pragma once
// The Spectrum Data page of the instrument editor: the raw spectrum signal
// (DN or V), its conversion (none, a factor per µA, or a named conversion
// table), whether the waveform comes preprocessed, the ADC noise pattern,
// the instrument's time range (µs) and the reference time; below them the
// list of artefact regions, added and changed in the artefact dialog and
// removed at once. The raw-signal rows are hidden while the ion sensor
// records gain stages. "Factor", "Conversion Table" and "ADC Noise Pattern"
// write straight through; the other controls are undoable under their own
// names.
//
// The conversion tables offered are the project's table files as found each
// time the page is shown, so a table added meanwhile can be chosen; a stored
// table name that no file has is offered as one more item.
//
//   auto* page = new InstrumentsUI::SpectrumDefinitionsView(model, navigation);

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/spectrum/ArtefactDefinitionEditor.hpp"
#include "InstrumentsUI/views/DefinitionSheets.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"

class QComboBox;
class QFormLayout;

namespace ViewKit {
class NavigationViewModel;
class SettingsForm;
} // namespace ViewKit

namespace InstrumentsUI {

class DefinitionListView;
class InstrumentViewModel;

class SpectrumDefinitionsView : public QWidget {
    Q_OBJECT
  public:
    using Artefact = std::shared_ptr<Waveforms::ArtefactDefinition>;

    // The nine setting names the editor's search offers for the page.
    static std::vector<std::string> searchKeywords();

    SpectrumDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                            QWidget* parent = nullptr);

    ViewKit::SettingsForm* form() const { return form_; }
    QComboBox* conversionTablePicker() const { return tables_; }
    DefinitionListView* list() const { return list_; }

    std::optional<Support::UUID> selectedRowID() const;
    bool addDefinition() const { return sheets_.addDefinition(); }
    const std::optional<Artefact>& editDefinition() const { return sheets_.editDefinition(); }
    // The open sheet, none while closed.
    ArtefactDefinitionEditor* sheet() const { return sheets_.sheet(); }

    void add();
    void edit(const std::optional<Support::UUID>& id);
    void remove();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void updateVisibility();
    void reloadConversionTables();
    void showConversionTable();
    void takeSelection();
    void showRows();
    ArtefactDefinitionEditor* makeSheet(const Artefact& definition, ViewKit::Binding<bool> isPresented, bool adding);

    InstrumentViewModel& model_;
    InstrumentFormatter formatter_;
    ViewKit::SettingsForm* form_;
    QComboBox* tables_;
    DefinitionListView* list_;
    DefinitionSheets<Artefact, ArtefactDefinitionEditor> sheets_;
};

} // namespace InstrumentsUI
