#pragma once
// What the query and upload sheets share: following a model whose changes
// come from any thread, and the divider with the row of the sheet's two
// buttons (the action on the left, Cancel on the right).

#include <QString>

#include <functional>
#include <variant>

#include "Support/core/concurrency/Subject.hpp"

class QObject;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Corvale {

// `refresh` on `receiver`'s thread after changes, once for a burst of them;
// never after `receiver` has gone.
Support::Cancellable refreshOnChanges(QObject* receiver, Support::Subject<std::monostate>& changes,
                                      std::function<void()> refresh);

struct SheetButtons {
    QPushButton* action = nullptr;
    QPushButton* cancel = nullptr;
};
// Adds the divider and the button row to `column`.
SheetButtons addSheetButtons(QVBoxLayout* column, QWidget* parent, const QString& action);

} // namespace Corvale
