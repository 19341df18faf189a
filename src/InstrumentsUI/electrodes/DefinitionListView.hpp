#pragma once
// The list of a definition page of the instrument editor: one text per
// definition, single selection by the definition's uuid, the bar with add,
// remove and edit below it (remove and edit disabled, their symbols dimmed,
// while nothing is selected) and a centred secondary text over an empty
// list. Double-clicking a row asks to open it; the context menu's "Edit" and
// the Delete key are offered only where the page asks for them.
//
//   auto* list = new DefinitionListView("No Electrodes defined yet", {.contextMenuEdit = true, .deleteCommand = true});
//   list->setRows({{uuid, "0: Target (Acceleration voltage)"}});
//   connect(list, &DefinitionListView::openRequested, ...);

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "Support/core/values/UUID.hpp"

class QLabel;
class QListWidget;
class QMenu;

namespace ViewKit {
class IconButton;
}

namespace InstrumentsUI {

class ListButtonBar;

class DefinitionListView : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        bool contextMenuEdit = false;
        bool deleteCommand = false;
        int listHeight = 96;
        // The tooltips of add, remove and edit.
        QString addHelp, removeHelp, editHelp;
    };
    using Row = std::pair<Support::UUID, QString>;

    DefinitionListView(const QString& emptyText, Options options, QWidget* parent = nullptr);

    // Shows `rows`, keeping the selection where its uuid is still listed.
    void setRows(const std::vector<Row>& rows);
    std::optional<Support::UUID> selectedRowID() const { return selected_; }
    // Selects the row of `uuid`; none, or a uuid that no row has, selects nothing.
    void setSelectedRowID(const std::optional<Support::UUID>& uuid);

    QListWidget* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    ViewKit::IconButton* addButton() const;
    ViewKit::IconButton* removeButton() const;
    ViewKit::IconButton* editButton() const;
    // The context menu of a row: "Edit", which opens it.
    QMenu* makeRowMenu(const Support::UUID& uuid, QWidget* parent = nullptr);
    // The rows of the list in their order.
    const std::vector<Row>& rows() const { return rows_; }

  signals:
    void addRequested();
    void removeRequested();
    void editRequested();
    // A row was double-clicked or its context menu's "Edit" chosen.
    void openRequested(const Support::UUID& uuid);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showSelection();
    void updateButtons();

    Options options_;
    QListWidget* list_;
    QLabel* empty_;
    ListButtonBar* bar_;
    std::vector<Row> rows_;
    std::optional<Support::UUID> selected_;
};

} // namespace InstrumentsUI
