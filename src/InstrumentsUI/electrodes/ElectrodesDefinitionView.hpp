#pragma once
// The Electrodes page of the instrument editor: the electrode definitions of
// the open instrument as a list ("index: name (type)"), added and changed
// through the electrode editor shown as a window-modal sheet, removed at once
// by the bar's "minus" or the Delete key. The page keeps only its selection
// and its sheets; the rows and their operations are the view model's. It
// takes over the view model's remembered electrode when it is shown, when
// that changes and when another instrument is opened.
//
//   auto* page = new ElectrodesDefinitionView(model);

#include <optional>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "InstrumentsUI/electrodes/ElectrodeDefinitionEditor.hpp"
#include "InstrumentsUI/views/DefinitionSheets.hpp"
#include "viewkit/forms/SettingsForm.hpp"

namespace InstrumentsUI {

class DefinitionListView;
class InstrumentViewModel;

class ElectrodesDefinitionView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit ElectrodesDefinitionView(InstrumentViewModel& model, QWidget* parent = nullptr);
    ~ElectrodesDefinitionView() override;

    DefinitionListView* list() const { return list_; }
    std::optional<Support::UUID> selectedRowID() const;
    // The sheet shown now (adding or editing), if any.
    ElectrodeDefinitionEditor* editor() const { return sheets_.sheet(); }
    bool addDefinition() const { return sheets_.addDefinition(); }
    const std::optional<Instruments::ElectrodeDefinition>& editDefinition() const { return sheets_.editDefinition(); }

    void add();
    void remove();
    // Opens the editor on the row of `uuid`; nothing for a uuid without row.
    void edit(const std::optional<Support::UUID>& uuid);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reloadRows();
    void takeOverSelection();

    InstrumentViewModel& model_;
    DefinitionListView* list_;
    DefinitionSheets<Instruments::ElectrodeDefinition, ElectrodeDefinitionEditor> sheets_;
};

} // namespace InstrumentsUI
