#pragma once
// The navigation model of a window with a page sidebar (the settings window,
// the instrument editor): whether its back button is shown, whether its page
// is scrolled to the top, and the window's key-down monitor. The monitor is an application-wide event filter that hands every
// key press of the application to the handler, which passes the event on
// or consumes it (both windows use it to show and hide their developer page
// with F12). monitorWhileShown() keeps the monitor installed
// exactly while a window is shown. GUI thread only.
//
//   model.monitorWhileShown(window, [](QKeyEvent& key) { return key.key() != Qt::Key_F12; });

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class QStackedWidget;
class QWidget;

namespace ViewKit {

class SettingsForm;

class NavigationViewModel : public QObject {
    Q_OBJECT
  public:
    // True passes the key press on, false consumes it.
    using KeyDownHandler = std::function<bool(QKeyEvent&)>;

    explicit NavigationViewModel(QObject* parent = nullptr);
    ~NavigationViewModel() override;

    bool backButtonVisible() const { return backButtonVisible_; }
    void setBackButtonVisible(bool visible);
    bool scrolledToTop() const { return scrolledToTop_; }
    void setScrolledToTop(bool top);

    // Installs the handler; one installed earlier is replaced, not kept.
    void startKeyDownMonitor(KeyDownHandler handler);
    // Removes the installed monitor; nothing when there is none.
    void stopKeyDownMonitor();
    // The installed monitor, none while stopped.
    QObject* keyDownEventMonitor() const { return monitor_; }

    // Starts the monitor whenever `window` is shown and stops it when it is hidden.
    void monitorWhileShown(QWidget* window, KeyDownHandler handler);

    // Shows `page` alone in `detail` (the page shown before is deleted) and,
    // when it is a settings form, follows its scroll position.
    void replacePage(QStackedWidget& detail, QWidget* page);
    // Takes over the scroll position of `form`, now and on every change.
    void follow(SettingsForm& form);

  signals:
    void backButtonVisibleChanged(bool visible);
    void scrolledToTopChanged(bool top);

  private:
    bool backButtonVisible_ = false;
    bool scrolledToTop_ = false;
    QPointer<QObject> monitor_;
    QPointer<QObject> windowWatch_;
};

} // namespace ViewKit
