#pragma once
// The list of one kind of definition on an instrument editor page: one text
// row per definition, single selection (`selectedRowID`, a definition's
// uuid), the bar of "plus", "minus" and "pencil" buttons below it (remove and
// edit disabled while nothing is selected), a centred grey text over an empty
// list, and "Edit" in the rows' context menu, a double click and the Delete
// key. The list only reports what the user asks for; the page changes the
// definitions and hands the rows back.
//
//   auto* list = new DefinitionList("No Gain Stage defined yet", {"Adds a gain stage.", ...});
//   connect(list, &DefinitionList::editRequested, page, [](auto id) { ... });
//   list->setRows({{stage.uuid(), "1: 10.0 High Gain Waveform"}});

#include <QWidget>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "Support/core/values/UUID.hpp"

class QLabel;
class QListWidget;
class QMenu;

namespace InstrumentsUI {

class ListButtonBar;

class DefinitionList : public QWidget {
    Q_OBJECT
  public:
    using Row = std::pair<Support::UUID, QString>;

    // The help texts of the add, remove and edit buttons.
    DefinitionList(const QString& emptyText, const std::array<QString, 3>& helpTexts, QWidget* parent = nullptr);

    void setRows(const std::vector<Row>& rows);
    std::optional<Support::UUID> selectedRowID() const { return selectedRowID_; }
    // Marks the row of this uuid (none when no row has it).
    void setSelectedRowID(const std::optional<Support::UUID>& id);

    QListWidget* list() const { return list_; }
    ListButtonBar* bar() const { return bar_; }
    QLabel* emptyLabel() const { return empty_; }
    // The context menu of the rows, with its one item "Edit"; made for `row`.
    QMenu* contextMenu(int row);

  signals:
    void addRequested();
    void removeRequested();
    // The edit button asks for the selection, "Edit" and a double click for their row.
    void editRequested(std::optional<Support::UUID> id);
    // The list came into view.
    void appeared();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<Support::UUID> rowID(int row) const;
    void updateButtons();

    QListWidget* list_;
    ListButtonBar* bar_;
    QLabel* empty_;
    std::optional<Support::UUID> selectedRowID_;
};

} // namespace InstrumentsUI
