#pragma once
// The list of definitions on an instrument editor page, with its button bar
// (ListButtonBar): one row per definition, identified by the definition's
// uuid, single selection, a placeholder laid over the empty list, a double
// click and the context menu's "Edit" that edit the rows they concern (none
// on an empty part of the list), and the Delete key that removes. The page
// owning the list says what each action does; the list keeps no definitions.
//
//   auto* list = new DefinitionListView("No Auxiliary Waveforms", {"plus", "minus", "pencil"});
//   list->onEdit = [this](std::optional<Support::UUID> id) { openEditor(id); };
//   list->setRows({{uuid, "Ion Grid"}});

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "Support/core/values/UUID.hpp"

class QLabel;
class QListView;
class QStandardItemModel;

namespace InstrumentsUI {

class DefinitionListView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int minimumListHeight = 96;
    using Row = std::pair<Support::UUID, QString>;

    DefinitionListView(const QString& placeholder, const std::vector<QString>& symbols, QWidget* parent = nullptr);

    // Keeps the selection when its row is still listed.
    void setRows(const std::vector<Row>& rows);
    std::optional<Support::UUID> selectedID() const { return selected_; }
    // Selects the row of that uuid, none when absent or not listed; tells onSelect.
    void select(const std::optional<Support::UUID>& id);
    std::optional<Support::UUID> idAt(int row) const;
    int rowOf(const Support::UUID& id) const;

    QListView* list() const { return list_; }
    ListButtonBar* bar() const { return bar_; }
    QLabel* placeholder() const { return placeholder_; }
    // The open context menu, none while closed.
    QMenu* contextMenu() const { return menu_; }
    // Opens the context menu for the row under `point` (viewport coordinates).
    void openContextMenu(const QPoint& point);

    // The user selected a row (or none).
    std::function<void(std::optional<Support::UUID>)> onSelect;
    // A double click on a row, or "Edit" of the context menu: the first id concerned, none for empty space.
    std::function<void(std::optional<Support::UUID>)> onEdit;
    // The Delete key while the list has the focus.
    std::function<void()> onDelete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutPlaceholder();

    QStandardItemModel* model_;
    QListView* list_;
    ListButtonBar* bar_;
    QLabel* placeholder_;
    QPointer<QMenu> menu_;
    std::vector<Support::UUID> ids_;
    std::optional<Support::UUID> selected_;
    bool selecting_ = false;
};

} // namespace InstrumentsUI
