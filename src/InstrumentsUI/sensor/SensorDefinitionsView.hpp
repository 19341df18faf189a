#pragma once
// The Ion Sensor page of the instrument editor: the sensor type, with a
// multiplier its brand and number of dynodes, the response time (ns), and
// whether the sensor records at several gains; then the raw gain-stage
// signal, its largest DN value (for DN signals) and the list of gain stages,
// which are added and changed in the gain-stage dialog (opened with its merge
// and dynode rows off) and removed at once. Rows shown only for some values
// keep their values while hidden. Every control but "Brand" is undoable
// under its own name; adding, changing and removing stages is not.
//
//   auto* page = new InstrumentsUI::SensorDefinitionsView(model, navigation);

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"
#include "InstrumentsUI/sensor/GainStageDefinitionEditorDialog.hpp"
#include "InstrumentsUI/views/DefinitionSheets.hpp"
#include "Support/core/values/UUID.hpp"

class QFormLayout;

namespace ViewKit {
class NavigationViewModel;
class SettingsForm;
} // namespace ViewKit

namespace InstrumentsUI {

class DefinitionListView;
class InstrumentViewModel;

class SensorDefinitionsView : public QWidget {
    Q_OBJECT
  public:
    // The fourteen setting names the editor's search offers for the page.
    static std::vector<std::string> searchKeywords();

    SensorDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                          QWidget* parent = nullptr);

    ViewKit::SettingsForm* form() const { return form_; }
    QFormLayout* sensorSection() const { return sensor_; }
    QFormLayout* gainStageSection() const { return gainStage_; }
    // The section of the gain-stage list.
    QWidget* listSection() const { return listSection_; }
    DefinitionListView* list() const { return list_; }

    std::optional<Support::UUID> selectedRowID() const;
    bool addDefinition() const { return sheets_.addDefinition(); }
    const std::optional<Instruments::GainStageDefinition>& editDefinition() const { return sheets_.editDefinition(); }
    // The open sheet, none while closed.
    GainStageDefinitionEditorDialog* sheet() const { return sheets_.sheet(); }

    void add();
    void edit(const std::optional<Support::UUID>& id);
    void remove();

  private:
    void updateVisibility();
    void takeSelection();
    void showRows();
    GainStageDefinitionEditorDialog* makeSheet(const Instruments::GainStageDefinition& definition,
                                               ViewKit::Binding<bool> isPresented, bool adding);

    InstrumentViewModel& model_;
    InstrumentFormatter formatter_;
    ViewKit::SettingsForm* form_;
    QFormLayout* sensor_;
    QFormLayout* gainStage_;
    QWidget* listSection_;
    DefinitionListView* list_;
    DefinitionSheets<Instruments::GainStageDefinition, GainStageDefinitionEditorDialog> sheets_;
};

} // namespace InstrumentsUI
