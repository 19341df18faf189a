/*
 * Changes the flag in memory at once and lets a single-shot timer collect quick changes into one
 * write.
 */
#include "app/ui/events/ViewerFilterSetting.hpp"

#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

ViewerFilterSetting::ViewerFilterSetting(PreferenceManager* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences ? *preferences : PreferenceManager::shared()) {
    value_ = preferences_.get(Preferences::instrumentEventsViewerIsFiltering);
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, &ViewerFilterSetting::write);
    debounce_.start();
}

bool ViewerFilterSetting::set(bool value) {
    if (value == value_) return false;
    value_ = value;
    // Starting a running timer begins its interval again: changes at 0 and 30 ms give one write,
    // at about 80 ms.
    debounce_.start();
    return true;
}

void ViewerFilterSetting::write() {
    // written_ starts empty and so differs from either value, which lets the first write through.
    if (written_ != value_) {
        written_ = value_;
        preferences_.set(Preferences::instrumentEventsViewerIsFiltering, value_);
    }
    emit settled();
}

} // namespace Corvale
