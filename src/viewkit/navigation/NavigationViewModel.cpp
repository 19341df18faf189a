#include "viewkit/navigation/NavigationViewModel.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QWidget>

#include "viewkit/forms/SettingsForm.hpp"

namespace ViewKit {

namespace {

// Hands each key press of the application to the handler.
class KeyDownMonitor : public QObject {
  public:
    explicit KeyDownMonitor(NavigationViewModel::KeyDownHandler handler) : handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !handler_) return false;
        // Qt offers a key press to its window and then to the focus widget
        // and its parents in turn: the handler sees it once, at the widget
        // that takes it first.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        auto* focus = QApplication::focusWidget();
        if (focus ? widget != focus : !widget->isWindow()) return false;
        return !handler_(*static_cast<QKeyEvent*>(event));
    }

  private:
    NavigationViewModel::KeyDownHandler handler_;
};

// Starts and stops the monitor with the window's showing and hiding.
class ShowWatch : public QObject {
  public:
    ShowWatch(NavigationViewModel& model, NavigationViewModel::KeyDownHandler handler, QObject* parent)
        : QObject(parent), model_(model), handler_(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) model_.startKeyDownMonitor(handler_);
        if (event->type() == QEvent::Hide) model_.stopKeyDownMonitor();
        return false;
    }

  private:
    NavigationViewModel& model_;
    NavigationViewModel::KeyDownHandler handler_;
};

} // namespace

NavigationViewModel::NavigationViewModel(QObject* parent) : QObject(parent) {}

NavigationViewModel::~NavigationViewModel() {
    stopKeyDownMonitor();
    delete windowWatch_;
}

void NavigationViewModel::setBackButtonVisible(bool visible) {
    if (backButtonVisible_ == visible) return;
    backButtonVisible_ = visible;
    emit backButtonVisibleChanged(visible);
}

void NavigationViewModel::setScrolledToTop(bool top) {
    if (scrolledToTop_ == top) return;
    scrolledToTop_ = top;
    emit scrolledToTopChanged(top);
}

void NavigationViewModel::startKeyDownMonitor(KeyDownHandler handler) {
    // A second start would otherwise leave the first monitor installed for good.
    stopKeyDownMonitor();
    auto* monitor = new KeyDownMonitor(std::move(handler));
    QApplication::instance()->installEventFilter(monitor);
    monitor_ = monitor;
}

void NavigationViewModel::stopKeyDownMonitor() {
    if (!monitor_) return;
    QApplication::instance()->removeEventFilter(monitor_);
    delete monitor_;
    monitor_ = nullptr;
}

void NavigationViewModel::monitorWhileShown(QWidget* window, KeyDownHandler handler) {
    delete windowWatch_;
    auto* watch = new ShowWatch(*this, handler, window);
    window->installEventFilter(watch);
    windowWatch_ = watch;
    if (window->isVisible()) startKeyDownMonitor(std::move(handler));
}

void NavigationViewModel::replacePage(QStackedWidget& detail, QWidget* page) {
    while (detail.count() > 0) {
        QWidget* old = detail.widget(0);
        detail.removeWidget(old);
        old->deleteLater();
    }
    if (auto* form = qobject_cast<SettingsForm*>(page)) follow(*form);
    detail.addWidget(page);
    detail.setCurrentWidget(page);
}

void NavigationViewModel::follow(SettingsForm& form) {
    setScrolledToTop(form.scrolledToTop());
    connect(&form, &SettingsForm::scrolledToTopChanged, this, &NavigationViewModel::setScrolledToTop);
}

} // namespace ViewKit
