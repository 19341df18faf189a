/*
 * Ties checkable menu entries to the header's sections by column index. Toggling an entry shows or
 * hides its section and reports the change; before each opening the entries are read back from the
 * table, since the header holds the actual state.
 */
#include "app/ui/viewers/TableColumnsMenu.hpp"

#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>

namespace Corvale {

QMenu* addTableColumnsMenu(QTableView* table, const QString& objectName, std::function<void()> changed) {
    auto* menu = new QMenu(table);
    menu->setObjectName(objectName);
    auto* header = table->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Entries are made once, from the columns present now, so the model must be set before this
    // call; without one the menu stays empty.
    const int columns = table->model() ? table->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) {
        auto* action = menu->addAction(table->model()->headerData(i, Qt::Horizontal).toString());
        action->setCheckable(true);
        QObject::connect(action, &QAction::toggled, table, [table, i, changed](bool visible) {
            table->horizontalHeader()->setSectionHidden(i, !visible);
            if (changed) changed();
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, table, [table, menu] {
        const auto actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            // Unblocked, setting the check mark would emit `toggled` and run `changed` although
            // the user changed nothing; at the first opening that would happen for each visible
            // column.
            const QSignalBlocker block(actions[i]);
            actions[i]->setText(table->model()->headerData(i, Qt::Horizontal).toString());
            actions[i]->setChecked(!table->horizontalHeader()->isSectionHidden(i));
        }
    });
    QObject::connect(header, &QHeaderView::customContextMenuRequested, table,
                     [header, menu](const QPoint& at) { menu->popup(header->mapToGlobal(at)); });
    return menu;
}

} // namespace Corvale
