#include "app/ui/events/ViewerTableColumns.hpp"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>

#include <memory>

#include "app/ui/application/QSettingsStore.hpp"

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

void ViewerTableColumns::attach(QTableView* table, const QString& key, const QString& settingsFile,
                                const std::set<int>& unsortable) {
    auto* header = table->horizontalHeader();
    header->setSectionsMovable(true);
    {
        QSettings settings(fileOrDefault(settingsFile), QSettings::IniFormat);
        const auto state = settings.value(key).toByteArray();
        if (!state.isEmpty()) header->restoreState(state);
    }
    const auto sorted = std::make_shared<std::pair<int, Qt::SortOrder>>(header->sortIndicatorSection(),
                                                                         header->sortIndicatorOrder());
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, table,
                     [header, sorted, unsortable](int section, Qt::SortOrder order) {
                         if (unsortable.count(section)) {
                             QSignalBlocker block(header);
                             header->setSortIndicator(sorted->first, sorted->second);
                             return;
                         }
                         *sorted = {section, order};
                     });
    auto* menu = new QMenu(table);
    menu->setObjectName("columnsMenu");
    const auto* model = table->model();
    for (int i = 0; i < model->columnCount(); ++i) {
        auto* action = menu->addAction(model->headerData(i, Qt::Horizontal).toString());
        action->setCheckable(true);
        QObject::connect(action, &QAction::toggled, table, [table, key, settingsFile, i](bool visible) {
            table->horizontalHeader()->setSectionHidden(i, !visible);
            save(table, key, settingsFile);
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, table, [menu, header] {
        const auto actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QSignalBlocker block(actions[i]);
            actions[i]->setChecked(!header->isSectionHidden(i));
        }
    });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QHeaderView::customContextMenuRequested, table,
                     [menu, header](const QPoint& at) { menu->popup(header->mapToGlobal(at)); });
    QObject::connect(header, &QHeaderView::sectionMoved, table,
                     [table, key, settingsFile] { save(table, key, settingsFile); });
}

} // namespace Corvale
