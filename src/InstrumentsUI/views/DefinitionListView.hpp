#pragma once
// The list of one kind of definition on an instrument editor page, with its
// button bar (ListButtonBar) below: one text row per definition, identified
// by the definition's uuid, single selection, and a centred grey text laid
// over an empty list. A double click edits its row; the rows' context menu
// with its one item "Edit", the Delete key, and the remove and edit buttons
// disabled (their symbols dimmed) while nothing is selected are there where
// the page's options ask for them. The list only reports what the user asks
// for; the page changes the definitions and hands the rows back.
//
//   auto* list = new DefinitionListView("No Gain Stage defined yet", {.helpTexts = {"Adds a gain stage.", ...}});
//   connect(list, &DefinitionListView::editRequested, page, [](auto id) { ... });
//   list->setRows({{stage.uuid(), "1: 10.0 High Gain Waveform"}});

#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "InstrumentsUI/views/ListButtonBar.hpp"
#include "Support/core/values/UUID.hpp"

class QLabel;

namespace InstrumentsUI {

class DefinitionListView : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        // The bar's buttons: "plus" adds, "minus" removes, "pencil" edits the selection; others are the page's.
        std::vector<QString> symbols{"plus", "minus", "pencil"};
        // The tooltips of the buttons, in their order.
        std::vector<QString> helpTexts;
        bool contextMenuEdit = true;
        // The context menu opens over empty space too, its "Edit" then concerning no row.
        bool menuOverEmptySpace = false;
        bool deleteKey = true;
        // Remove and edit are disabled while nothing is selected.
        bool needsSelection = true;
        int listHeight = 96;
    };
    using Row = std::pair<Support::UUID, QString>;

    DefinitionListView(const QString& emptyText, Options options, QWidget* parent = nullptr);

    // Shows `rows`, keeping the selection where its uuid is still listed.
    void setRows(const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return rows_; }
    std::optional<Support::UUID> selectedRowID() const { return selected_; }
    // Selects the row of `uuid`; none, or a uuid no row has, selects nothing. Tells nobody.
    void setSelectedRowID(const std::optional<Support::UUID>& uuid);
    // Selects as setSelectedRowID does and tells selectionChanged.
    void select(const std::optional<Support::UUID>& uuid);
    std::optional<Support::UUID> idAt(int row) const;

    QListWidget* list() const { return list_; }
    ListButtonBar* bar() const { return bar_; }
    QLabel* emptyLabel() const { return empty_; }
    // The buttons of these symbols, none where the bar has no such button.
    ViewKit::IconButton* addButton() const;
    ViewKit::IconButton* removeButton() const;
    ViewKit::IconButton* editButton() const;

    // The context menu of a row: "Edit", which edits it. The caller owns it.
    QMenu* makeRowMenu(const std::optional<Support::UUID>& uuid, QWidget* parent = nullptr);
    // Opens the context menu for what lies under `point` (viewport coordinates), as a right click does.
    void openContextMenu(const QPoint& point);
    // The open context menu, none while closed.
    QMenu* contextMenu() const { return menu_; }

  signals:
    void addRequested();
    // The remove button or the Delete key.
    void removeRequested();
    // The edit button asks for the selection, a double click and "Edit" for their row (none for empty space).
    void editRequested(std::optional<Support::UUID> uuid);
    // The user selected a row, or none.
    void selectionChanged(std::optional<Support::UUID> uuid);
    // The list came into view (not again when its window is restored from minimised).
    void appeared();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ViewKit::IconButton* buttonOf(const std::vector<QString>& symbols) const;
    void showSelection();
    void updateButtons();

    Options options_;
    QListWidget* list_;
    ListButtonBar* bar_;
    QLabel* empty_;
    QPointer<QMenu> menu_;
    std::vector<Row> rows_;
    std::optional<Support::UUID> selected_;
};

} // namespace InstrumentsUI
