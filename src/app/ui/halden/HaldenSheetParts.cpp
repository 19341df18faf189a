/*
 * Supplies two helpers for the sheets: one turns bursts of model changes into single queued
 * refreshes, the other lays out the buttons and leaves connecting them to the caller.
 */
#include "app/ui/halden/HaldenSheetParts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace Corvale {

Support::Cancellable refreshOnChanges(QObject* receiver, Support::Subject<std::monostate>& changes,
                                      std::function<void()> refresh) {
    // Shared, because the subscription's callback and the queued call both use the flag after this
    // function has returned.
    auto scheduled = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> guard(receiver);
    return changes.sink([guard, scheduled, refresh = std::move(refresh)](const std::monostate&) {
        if (scheduled->exchange(true)) return;
        QMetaObject::invokeMethod(
            guard.data(),
            [scheduled, refresh] {
                *scheduled = false;
                // The flag is cleared before this call, so a change that arrives during the
                // refresh queues another one instead of being lost.
                refresh();
            },
            Qt::QueuedConnection);
    });
}

SheetButtons addSheetButtons(QVBoxLayout* column, QWidget* parent, const QString& action) {
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* row = new QHBoxLayout;
    SheetButtons buttons{new QPushButton(action, parent), new QPushButton(QObject::tr("Cancel"), parent)};
    buttons.action->setMinimumWidth(56);
    // As the default button, the action also answers the Enter key.
    buttons.action->setDefault(true);
    buttons.cancel->setMinimumWidth(56);
    row->addWidget(buttons.action);
    row->addStretch(1);
    row->addWidget(buttons.cancel);
    column->addLayout(row);
    return buttons;
}

} // namespace Corvale
