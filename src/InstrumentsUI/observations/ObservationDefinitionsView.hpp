#pragma once
// The Observations page of the instrument editor: whether the instrument
// needs accelerator and SPICE data, and with SPICE data its spacecraft, the
// origin of its frames and its observation parameters (SpiceItems). The two
// switches and two pickers are undoable under their labels. The list adds a
// copy of the last parameter at once (no dialog), removes the selected one
// and changes one in the observation editor, shown as a window-modal sheet
// (the edit button or a double click). It has no context menu and no Delete
// command. The page keeps only its selection and the item being edited; it
// takes over the view model's remembered parameter when the list comes into
// view, when that changes and when another instrument is opened.
//
//   auto* page = new ObservationDefinitionsView(model);

#include <optional>

#include "spice/SpiceItem.hpp"
#include "viewkit/forms/SettingsForm.hpp"

class QCheckBox;
class QComboBox;
class QFormLayout;

namespace InstrumentsUI {

class DefinitionListView;
class InstrumentViewModel;
class ObservationDefinitionEditorView;

class ObservationDefinitionsView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    explicit ObservationDefinitionsView(InstrumentViewModel& model, QWidget* parent = nullptr);
    ~ObservationDefinitionsView() override;

    QCheckBox* needsLabDataSwitch() const { return needsLabData_; }
    QCheckBox* needsSpiceDataSwitch() const { return needsSpiceData_; }
    QComboBox* spacecraftPicker() const { return spacecraft_; }
    QComboBox* frameOriginPicker() const { return frameOrigin_; }
    DefinitionListView* list() const { return list_; }
    // Whether the spacecraft section and the list are shown.
    bool showsSpiceSections() const;
    std::optional<Support::UUID> selectedRowID() const;
    ObservationDefinitionEditorView* editor() const { return editor_; }
    const std::optional<Spice::SpiceItem>& editDefinition() const { return editDefinition_; }

    void add();
    void remove();
    // Opens the editor on the row of `uuid`; nothing for a uuid without row.
    void edit(const std::optional<Support::UUID>& uuid);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void reloadRows();
    void takeOverSelection();
    void setEditDefinition(std::optional<Spice::SpiceItem> item);

    InstrumentViewModel& model_;
    QCheckBox* needsLabData_ = nullptr;
    QCheckBox* needsSpiceData_ = nullptr;
    QComboBox* spacecraft_ = nullptr;
    QComboBox* frameOrigin_ = nullptr;
    QWidget* spiceSection_ = nullptr;
    QWidget* listSection_ = nullptr;
    DefinitionListView* list_ = nullptr;
    std::optional<Spice::SpiceItem> editDefinition_;
    ObservationDefinitionEditorView* editor_ = nullptr;
    bool listShown_ = false;
};

} // namespace InstrumentsUI
