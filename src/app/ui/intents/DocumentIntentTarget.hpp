#pragma once
// What a document window does with the intents it takes, until its view
// model presents the dialogs itself: it announces each dialog (logged as
// "presenting <dialog> for project <id>") and opens viewer windows through
// the window registry (logged as "opening viewer <window> for project <id>").

#include <QObject>

#include "app/intents/IntentTarget.hpp"

namespace Corvale {

class DocumentIntentTarget : public QObject, public IntentTarget {
    Q_OBJECT
  public:
    explicit DocumentIntentTarget(QObject* parent = nullptr) : QObject(parent) {}

    void presentDialog(PresentedDialog dialog) override;
    void requestOpenWindow(const AnyWindowLocator& locator) override;

  signals:
    void dialogRequested(Corvale::PresentedDialog dialog);
};

} // namespace Corvale
