#pragma once
// The columns of a viewer window's table as the user arranges them: the
// header's context menu shows and hides each column, columns are dragged to
// new places, and the header's state (order, visibility, widths) is kept in
// the application's settings under the viewer's own key, so that two kinds
// of viewer never share one. Columns named unsortable keep the sort
// indicator where it was when their header is clicked. GUI thread only.
//
//   ViewerTableColumns::attach(table, "InstrumentEventsTableConfig", settingsFile, {3});

#include <QString>

#include <set>

class QTableView;

namespace Corvale {

struct ViewerTableColumns {
    // `settingsFile` is the INI file of the state (the application's when empty).
    static void attach(QTableView* table, const QString& key, const QString& settingsFile,
                       const std::set<int>& unsortable);
    static void save(const QTableView* table, const QString& key, const QString& settingsFile);
    // The header's state kept under `key`, when there is one.
    static void restore(QTableView* table, const QString& key, const QString& settingsFile);
};

} // namespace Corvale
