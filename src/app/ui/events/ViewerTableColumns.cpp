/*
 * Saves and restores a table header's state in an INI file, and attach ties this to the user's
 * actions. It restores first and connects afterwards, so the restoring itself triggers no save.
 * The columns menu's callback and each moved column then store the whole state again.
 */
#include "app/ui/events/ViewerTableColumns.hpp"

#include <QHeaderView>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>

#include <memory>

#include "app/ui/application/QSettingsStore.hpp"
#include "app/ui/viewers/TableColumnsMenu.hpp"

namespace Corvale {

namespace {

QString fileOrDefault(const QString& settingsFile) {
    return settingsFile.isEmpty() ? QSettingsStore::defaultFileName() : settingsFile;
}

} // namespace

void ViewerTableColumns::save(const QTableView* table, const QString& key, const QString& settingsFile) {
    QSettings settings(fileOrDefault(settingsFile), QSettings::IniFormat);
    settings.setValue(key, table->horizontalHeader()->saveState());
}

void ViewerTableColumns::restore(QTableView* table, const QString& key, const QString& settingsFile) {
    QSettings settings(fileOrDefault(settingsFile), QSettings::IniFormat);
    const auto state = settings.value(key).toByteArray();
    if (!state.isEmpty()) table->horizontalHeader()->restoreState(state);
}

void ViewerTableColumns::attach(QTableView* table, const QString& key, const QString& settingsFile,
                                const std::set<int>& unsortable) {
    auto* header = table->horizontalHeader();
    header->setSectionsMovable(true);
    restore(table, key, settingsFile);
    // Read after restore, which can change the indicator too. The pair is shared because the
    // handler below outlives this call and must remember the last accepted sort.
    const auto sorted = std::make_shared<std::pair<int, Qt::SortOrder>>(header->sortIndicatorSection(),
                                                                         header->sortIndicatorOrder());
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, table,
                     [header, sorted, unsortable](int section, Qt::SortOrder order) {
                         // If the table is sorted by column 0 and the unsortable column 3 is
                         // clicked, the indicator goes back to 0 with its old direction and sorted
                         // stays as it was. The blocker keeps that reset from emitting
                         // sortIndicatorChanged again.
                         if (unsortable.count(section)) {
                             QSignalBlocker block(header);
                             header->setSortIndicator(sorted->first, sorted->second);
                             return;
                         }
                         *sorted = {section, order};
                     });
    addTableColumnsMenu(table, "columnsMenu", [table, key, settingsFile] { save(table, key, settingsFile); });
    QObject::connect(header, &QHeaderView::sectionMoved, table,
                     [table, key, settingsFile] { save(table, key, settingsFile); });
}

} // namespace Corvale
