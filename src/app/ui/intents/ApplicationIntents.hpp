#pragma once
// The application's part in the intent hand-off: it opens the single window
// an open-window intent names and empties the service; every other intent
// stays for the document windows. Installed once by the application, it
// also gives each document window of the controller its dispatcher.

#include <QObject>

#include "app/intents/AppIntent.hpp"

namespace Corvale {

class AppIntentService;
class DocumentController;
class DocumentWindow;

class ApplicationIntents : public QObject {
    Q_OBJECT
  public:
    explicit ApplicationIntents(AppIntentService& service, QObject* parent = nullptr);

    // Every window the controller has or opens receives its dispatcher.
    void attach(DocumentController& documents);
    // The window's dispatcher, made once; it tries again when the window's
    // project has loaded.
    static void attach(DocumentWindow& window, AppIntentService& service);

  private:
    AppIntentService& service_;
};

} // namespace Corvale
