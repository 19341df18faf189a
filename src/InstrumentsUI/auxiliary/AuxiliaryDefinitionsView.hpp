#pragma once
// The Auxiliary Data page of the instrument editor: the auxiliary waveforms
// the instrument records besides its time-of-flight waveform, listed by
// name, with "plus" (add), "minus" (remove, also the Delete key) and
// "pencil" (edit, also a double click and the context menu's "Edit"). Adding
// and editing open the auxiliary waveform editor; what it hands back on OK
// goes to the view model's add or update operation, Cancel changes nothing.
// The selection follows the view model's current auxiliary definition.
//
//   auto* page = new AuxiliaryDefinitionsView(model, navigation);

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorView.hpp"
#include "Support/core/values/UUID.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

class QAbstractButton;

namespace ViewKit {
class SettingsForm;
}

namespace InstrumentsUI {

class DefinitionListView;
class InstrumentViewModel;

class AuxiliaryDefinitionsView : public QWidget {
    Q_OBJECT
  public:
    // The page's 23 search keywords.
    static std::vector<std::string> searchKeywords();

    AuxiliaryDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                             QWidget* parent = nullptr);

    ViewKit::SettingsForm* form() const { return form_; }
    DefinitionListView* list() const { return list_; }
    QAbstractButton* addButton() const;
    QAbstractButton* removeButton() const;
    QAbstractButton* editButton() const;
    std::optional<Support::UUID> selectedRowID() const;
    // The open add or edit editor, none while closed (also while a closed one waits to be deleted).
    AuxiliaryDefinitionEditorView* editor() const { return editor_ && editor_->isVisible() ? editor_.data() : nullptr; }

    void add();
    void remove();
    // Opens the editor for the definition of that id; nothing for none or an unknown one.
    void edit(const std::optional<Support::UUID>& id);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reloadRows();
    void select(const std::optional<Support::UUID>& id);

    InstrumentViewModel& model_;
    ViewKit::SettingsForm* form_;
    DefinitionListView* list_;
    QPointer<AuxiliaryDefinitionEditorView> editor_;
};

} // namespace InstrumentsUI
