#pragma once
// The observable part shared by every row of the instrument editor's
// definition tables: a change of the wrapped definition is announced before
// (willChange) and after (definitionChanged) it is stored, and the row keeps
// an action of its owner (`refresh`), which the row itself never calls.
// Main thread only; rows are held by std::shared_ptr and have no parent.

#include <QObject>

#include <functional>

namespace InstrumentsUI {

class TableRow : public QObject {
    Q_OBJECT

  public:
    explicit TableRow(std::function<void()> refresh) : refresh(std::move(refresh)) {}

    // Given by the row's creator (the view model's mark-changed action); may be empty.
    std::function<void()> refresh;

  signals:
    void willChange();
    void definitionChanged();
};

} // namespace InstrumentsUI
