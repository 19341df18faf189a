#pragma once
// The menu of a viewer table's header in which the user shows and hides
// columns: one checkable entry per column, titled by the model's header,
// checked while the column is shown, opened by the header's context menu.
// `changed` runs after each change (the view stores its column state).

#include <QString>

#include <functional>

class QMenu;
class QTableView;

namespace Corvale {

QMenu* addTableColumnsMenu(QTableView* table, const QString& objectName, std::function<void()> changed);

} // namespace Corvale
